// The class table of a module build: which classes it serves, in catalogue
// order, and how each is constructed. Each build defines its table once
// (class_table_v2.cpp) with one `Row<Class>(catalogueRow)` per class.
#pragma once

#include "core/object/property_object.h"
#include "server/class_identity.h"

#include <atomic>
#include <cstddef>
#include <iterator>
#include <new>
#include <span>

namespace corvane::server {

// Constructs one property object with `new (std::nothrow)`; null when out of memory.
using ConstructFunction = core::PropertyObject* (*)() noexcept;

struct ClassRow {
    const ClassIdentity* identity;
    ConstructFunction construct;
};

template <typename T> core::PropertyObject* ConstructProperty() noexcept
{
    return new (std::nothrow) T();
}

template <typename T> constexpr ClassRow Row(const ClassIdentity& identity) noexcept
{
    return ClassRow{&identity, &ConstructProperty<T>};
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
    // One slot per row: the cached class object (the module's reference).
    std::span<std::atomic<IUnknown*>> classObjects;
    // Version 2 registers the bare file name as every class's server path.
    bool rewriteServerPath;
};

// One cached-class-object slot per row of `Rows`.
template <const auto& Rows> std::atomic<IUnknown*> ClassObjectSlots[std::size(Rows)];

// The definition of a module serving `Rows`, with a class-object slot per row.
template <const auto& Rows>
constexpr ModuleDefinition DefineModule(const LibraryIdentity& library, bool rewriteServerPath) noexcept
{
    return ModuleDefinition{
        .library = &library,
        .rows = Rows,
        .classObjects = ClassObjectSlots<Rows>,
        .rewriteServerPath = rewriteServerPath,
    };
}

// The definition of the module being built; each module build supplies it.
const ModuleDefinition& ThisModule() noexcept;

} // namespace corvane::server
