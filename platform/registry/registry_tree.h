// The in-memory model of the registry: a tree of keys per predefined root,
// each key with its values. Key and value names compare folding A-Z only.
// Member functions may throw std::bad_alloc; the API boundary catches it.
#pragma once

#include <corvane/platform/types.h>

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::registry {

// The limits every key and value obeys, whether it comes from a call or
// from the file: levels below a root, and characters of one name.
inline constexpr std::size_t kMaxKeyDepth = 512;
inline constexpr std::size_t kMaxKeyNameLength = 255;
inline constexpr std::size_t kMaxValueNameLength = 16383;

// Orders names as the store keeps them: folding A-Z, then by code unit.
int FoldCompare(std::u16string_view a, std::u16string_view b) noexcept;
inline bool FoldEqual(std::u16string_view a, std::u16string_view b) noexcept
{
    return FoldCompare(a, b) == 0;
}

struct FoldLess {
    using is_transparent = void;
    bool operator()(std::u16string_view a, std::u16string_view b) const noexcept { return FoldCompare(a, b) < 0; }
};

struct Value {
    std::u16string name; // empty: the key's default value
    DWORD type = 0;
    std::vector<BYTE> data;
};

struct Key;
// Children by name: lookup and insertion stay logarithmic whatever order
// the keys arrive in, and a node keeps its address while it lives, which
// the undo log of a batch relies on.
using Children = std::map<std::u16string, Key, FoldLess>;

struct Key {
    std::vector<Value> values; // in the order they were first set
    Children children;

    Key() = default;
    Key(Key&& other) noexcept;
    Key& operator=(Key&& other) noexcept;
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;

    Key* FindChild(std::u16string_view childName) noexcept;
    const Key* FindChild(std::u16string_view childName) const noexcept;
    // The child named `childName`, created when missing; `created` tells which.
    Key& Child(std::u16string_view childName, bool* created);
    // The child's node taken out of the tree, empty when there is none.
    Children::node_type ExtractChild(std::u16string_view childName) noexcept;
    void EraseChild(Children::iterator child) noexcept;
    void InsertChild(Children::node_type&& node) noexcept;
    // The children and values, moved out.
    void TakeAll(Children* children, std::vector<Value>* values) noexcept;
    void PutAll(Children&& children, std::vector<Value>&& values) noexcept;

    // The name of the child at `index` in enumeration order, or null. Walking
    // the indexes in order costs constant time per step.
    const std::u16string* ChildName(std::size_t index) const noexcept;

    Value* FindValue(std::u16string_view valueName) noexcept;
    const Value* FindValue(std::u16string_view valueName) const noexcept;
    void SetValue(std::u16string_view valueName, DWORD type, const BYTE* data, std::size_t size);
    void SetValue(std::u16string&& valueName, DWORD type, std::vector<BYTE>&& data);
    bool RemoveValue(std::u16string_view valueName) noexcept;

private:
    void Touched() const noexcept { cursorValid_ = false; }

    // Where the last ChildName call stood; reads run under the store's mutex.
    mutable Children::const_iterator cursor_;
    mutable std::size_t cursorIndex_ = 0;
    mutable bool cursorValid_ = false;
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
