#include "registry_tree.h"

#include <algorithm>

namespace corvane::registry {

namespace {

// Names fold onto upper case here, unlike the C library's comparison: the
// fold decides where [\]^_` sort among letters, and keys enumerate in the
// order of their upper-case names.
char16_t Fold(char16_t c) noexcept
{
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

template <typename Children> auto LowerBound(Children& children, std::u16string_view name) noexcept
{
    return std::lower_bound(children.begin(), children.end(), name,
                            [](const Key& key, std::u16string_view n) { return FoldCompare(key.name, n) < 0; });
}

template <typename Values> auto FindValueIn(Values& values, std::u16string_view name) noexcept
{
    return std::find_if(values.begin(), values.end(), [name](const Value& v) { return FoldEqual(v.name, name); });
}

} // namespace

int FoldCompare(std::u16string_view a, std::u16string_view b) noexcept
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const char16_t x = Fold(a[i]);
        const char16_t y = Fold(b[i]);
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    if (a.size() == b.size()) {
        return 0;
    }
    return a.size() < b.size() ? -1 : 1;
}

Key* Key::FindChild(std::u16string_view childName) noexcept
{
    auto it = LowerBound(children, childName);
    return it != children.end() && FoldEqual(it->name, childName) ? &*it : nullptr;
}

const Key* Key::FindChild(std::u16string_view childName) const noexcept
{
    auto it = LowerBound(children, childName);
    return it != children.end() && FoldEqual(it->name, childName) ? &*it : nullptr;
}

Key& Key::Child(std::u16string_view childName, bool* created)
{
    auto it = LowerBound(children, childName);
    if (it != children.end() && FoldEqual(it->name, childName)) {
        *created = false;
        return *it;
    }
    Key fresh;
    fresh.name = childName;
    *created = true;
    return *children.insert(it, std::move(fresh));
}

bool Key::RemoveChild(std::u16string_view childName) noexcept
{
    auto it = LowerBound(children, childName);
    if (it == children.end() || !FoldEqual(it->name, childName)) {
        return false;
    }
    children.erase(it);
    return true;
}

Value* Key::FindValue(std::u16string_view valueName) noexcept
{
    auto it = FindValueIn(values, valueName);
    return it == values.end() ? nullptr : &*it;
}

const Value* Key::FindValue(std::u16string_view valueName) const noexcept
{
    auto it = FindValueIn(values, valueName);
    return it == values.end() ? nullptr : &*it;
}

void Key::SetValue(std::u16string_view valueName, DWORD type, const BYTE* data, std::size_t size)
{
    std::vector<BYTE> bytes(data, data + size);
    if (Value* existing = FindValue(valueName)) {
        existing->type = type;
        existing->data = std::move(bytes);
        return;
    }
    values.push_back(Value{std::u16string(valueName), type, std::move(bytes)});
}

bool Key::RemoveValue(std::u16string_view valueName) noexcept
{
    auto it = FindValueIn(values, valueName);
    if (it == values.end()) {
        return false;
    }
    values.erase(it);
    return true;
}

int FindRoot(std::u16string_view name) noexcept
{
    for (std::size_t i = 0; i < kRoots.size(); ++i) {
        if (FoldEqual(kRoots[i].name, name) || FoldEqual(kRoots[i].shortName, name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace corvane::registry
