// The in-memory model of the registry: a tree of keys per predefined root,
// each key with its values. Key and value names compare folding A-Z only.
// Member functions may throw std::bad_alloc; the API boundary catches it.
#pragma once

#include <corvane/platform/types.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::registry {

// Orders names as the store keeps them: folding A-Z, then by code unit.
int FoldCompare(std::u16string_view a, std::u16string_view b) noexcept;
inline bool FoldEqual(std::u16string_view a, std::u16string_view b) noexcept
{
    return FoldCompare(a, b) == 0;
}

struct Value {
    std::u16string name; // empty: the key's default value
    DWORD type = 0;
    std::vector<BYTE> data;
};

struct Key {
    std::u16string name;
    std::vector<Value> values; // in the order they were first set
    std::vector<Key> children; // sorted by FoldCompare

    Key* FindChild(std::u16string_view childName) noexcept;
    const Key* FindChild(std::u16string_view childName) const noexcept;
    // The child named `childName`, created when missing; `created` tells which.
    Key& Child(std::u16string_view childName, bool* created);
    bool RemoveChild(std::u16string_view childName) noexcept;

    Value* FindValue(std::u16string_view valueName) noexcept;
    const Value* FindValue(std::u16string_view valueName) const noexcept;
    void SetValue(std::u16string_view valueName, DWORD type, const BYTE* data, std::size_t size);
    bool RemoveValue(std::u16string_view valueName) noexcept;
};

// The predefined roots the store keeps, by their handle bits and file names.
struct RootInfo {
    std::int32_t bits;
    std::u16string_view name;
    std::u16string_view shortName;
};
inline constexpr std::array<RootInfo, 5> kRoots = {{
    {static_cast<std::int32_t>(0x80000000u), u"HKEY_CLASSES_ROOT", u"HKCR"},
    {static_cast<std::int32_t>(0x80000001u), u"HKEY_CURRENT_USER", u"HKCU"},
    {static_cast<std::int32_t>(0x80000002u), u"HKEY_LOCAL_MACHINE", u"HKLM"},
    {static_cast<std::int32_t>(0x80000003u), u"HKEY_USERS", u"HKU"},
    {static_cast<std::int32_t>(0x80000005u), u"HKEY_CURRENT_CONFIG", u"HKCC"},
}};

// Index into kRoots of the root called `name` (long or short form), or -1.
int FindRoot(std::u16string_view name) noexcept;

struct Tree {
    std::array<Key, kRoots.size()> roots;
};

} // namespace corvane::registry
