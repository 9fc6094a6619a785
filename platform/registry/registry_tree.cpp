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

Key::Key(Key&& other) noexcept : values(std::move(other.values)), children(std::move(other.children))
{
    other.Touched();
}

Key& Key::operator=(Key&& other) noexcept
{
    values = std::move(other.values);
    children = std::move(other.children);
    Touched();
    other.Touched();
    return *this;
}

Key* Key::FindChild(std::u16string_view childName) noexcept
{
    auto it = children.find(childName);
    return it == children.end() ? nullptr : &it->second;
}

const Key* Key::FindChild(std::u16string_view childName) const noexcept
{
    auto it = children.find(childName);
    return it == children.end() ? nullptr : &it->second;
}

Key& Key::Child(std::u16string_view childName, bool* created)
{
    // Files list keys in order: a name after the last child goes at the end
    // without a search.
    if (children.empty() || FoldCompare(children.rbegin()->first, childName) < 0) {
        auto added = children.try_emplace(children.end(), std::u16string(childName));
        Touched();
        *created = true;
        return added->second;
    }
    auto it = children.lower_bound(childName);
    if (it != children.end() && FoldEqual(it->first, childName)) {
        *created = false;
        return it->second;
    }
    it = children.try_emplace(it, std::u16string(childName));
    Touched();
    *created = true;
    return it->second;
}

Children::node_type Key::ExtractChild(std::u16string_view childName) noexcept
{
    auto it = children.find(childName);
    if (it == children.end()) {
        return {};
    }
    Touched();
    return children.extract(it);
}

void Key::EraseChild(Children::iterator child) noexcept
{
    Touched();
    children.erase(child);
}

void Key::InsertChild(Children::node_type&& node) noexcept
{
    Touched();
    children.insert(std::move(node));
}

void Key::TakeAll(Children* taken, std::vector<Value>* takenValues) noexcept
{
    Touched();
    *taken = std::move(children);
    *takenValues = std::move(values);
    children.clear();
    values.clear();
}

void Key::PutAll(Children&& restored, std::vector<Value>&& restoredValues) noexcept
{
    Touched();
    children = std::move(restored);
    values = std::move(restoredValues);
}

const std::u16string* Key::ChildName(std::size_t index) const noexcept
{
    if (index >= children.size()) {
        return nullptr;
    }
    if (cursorValid_ && index == cursorIndex_ + 1) {
        ++cursor_;
    } else if (!cursorValid_ || index != cursorIndex_) {
        cursor_ = std::next(children.begin(), static_cast<std::ptrdiff_t>(index));
    }
    cursorIndex_ = index;
    cursorValid_ = true;
    return &cursor_->first;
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

void Key::SetValue(std::u16string&& valueName, DWORD type, std::vector<BYTE>&& data)
{
    if (Value* existing = FindValue(valueName)) {
        existing->type = type;
        existing->data = std::move(data);
        return;
    }
    values.push_back(Value{std::move(valueName), type, std::move(data)});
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
