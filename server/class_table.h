// The class table of a module build: which classes it serves, in the order
// of the build's identities, and how each is constructed. Each build defines
// its table once (class_table_v2.cpp) with one `Row<Class, identity>()` per
// class.
#pragma once

#include "server/class_identity.h"
#include "server/class_index.h"
#include "server/instance_creation.h"

#include <atomic>
#include <cstddef>
#include <iterator>
#include <new>
#include <span>
#include <string_view>
#include <type_traits>

namespace corvane::server {

// Creates one property object of a class (see CreateClassInstance).
using CreateFunction = HRESULT (*)(const ClassIdentity& identity, IUnknown* outer, REFIID iid, void** out) noexcept;

struct ClassRow {
    const ClassIdentity* identity;
    CreateFunction create;
};

// True when a catalogue row's key name and an identity's are the same text.
constexpr bool SameKeyName(const OLECHAR* rowKey, std::string_view identityKey) noexcept
{
    std::size_t i = 0;
    for (; rowKey[i] != 0; ++i) {
        if (i == identityKey.size() || rowKey[i] != static_cast<unsigned char>(identityKey[i])) {
            return false;
        }
    }
    return i == identityKey.size();
}

// A row serving class T under `identity`, unchecked: for test classes that
// stand in for every identity.
template <typename T> constexpr ClassRow RowFor(const ClassIdentity& identity) noexcept
{
    return ClassRow{&identity, &CreateClassInstance<T>};
}

// The row of catalogue class T under `Identity`. The class's catalogue row
// and its identity are two tables; this is where they meet, and they must
// name the same key.
template <typename T, const ClassIdentity& Identity> constexpr ClassRow Row() noexcept
{
    static_assert(SameKeyName(T::kCatalogueRow.keyName, Identity.keyName),
                  "the class's catalogue row and its identity name different keys");
    return RowFor<T>(Identity);
}

// True when every row names a class of `library` and the rows follow the
// catalogue's order (a table may leave classes out, never reorder them).
constexpr bool FollowsCatalogueOrder(std::span<const ClassRow> rows, const LibraryIdentity& library) noexcept
{
    std::size_t next = 0;
    for (const ClassRow& row : rows) {
        // Compared by CLSID: addresses of distinct objects are not constant
        // under every compiler setting.
        while (next < library.classes.size() && !IsEqualCLSID(library.classes[next]->clsid, row.identity->clsid)) {
            ++next;
        }
        if (next == library.classes.size()) {
            return false;
        }
        ++next;
    }
    return true;
}

// What one module build serves and how it registers.
struct ModuleDefinition {
    const LibraryIdentity* library;
    std::span<const ClassRow> rows;
    // The rows by CLSID.
    const ClassIndex* index;
    // One slot per row: the cached class object (the module's reference).
    std::span<std::atomic<IUnknown*>> classObjects;
    // Version 2 registers the bare file name as every class's server path.
    bool rewriteServerPath;
    // Version 1 registers the short form of the module path (on this
    // platform the path itself) and hands it to the registrar.
    bool shortModulePath;
};

// One cached-class-object slot per row of `Rows`.
template <const auto& Rows> std::atomic<IUnknown*> ClassObjectSlots[std::size(Rows)];

// The CLSID index of `Rows`.
template <const auto& Rows> inline constexpr ClassIndex kClassIndexOf = MakeClassIndex(Rows);

// The definition of a module serving `Rows`, with its index and a
// class-object slot per row.
template <const auto& Rows>
constexpr ModuleDefinition DefineModule(const LibraryIdentity& library, bool rewriteServerPath,
                                        bool shortModulePath = false) noexcept
{
    return ModuleDefinition{
        .library = &library,
        .rows = Rows,
        .index = &kClassIndexOf<Rows>,
        .classObjects = ClassObjectSlots<Rows>,
        .rewriteServerPath = rewriteServerPath,
        .shortModulePath = shortModulePath,
    };
}

// The definition of the module being built; each module build supplies it.
const ModuleDefinition& ThisModule() noexcept;

} // namespace corvane::server
