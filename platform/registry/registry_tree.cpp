#include "registry_tree.h"

#include "nls/unicode.h"
#include "registry_text.h"

#include <algorithm>
#include <cstring>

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

// Whether the section at `at` of a key's list names the same child as
// `previousAt`, the one before it in the list, without reading the text:
// both stand one after the other in the file and the header shares the
// child's name with the one before.
bool SameNameAsBefore(const Section& section, std::uint32_t at, std::uint32_t previousAt) noexcept
{
    return previousAt != kNoSection && at == previousAt + 1 && section.shared >= section.level + 2u;
}

// Moves the section down past the child's name of `length` bytes.
void Descend(Section* section, std::size_t length) noexcept
{
    section->path = length >= section->pathEnd - section->path ? section->pathEnd : section->path + length + 1;
    ++section->level;
}

} // namespace

int FoldCompare(std::u16string_view a, std::u16string_view b) noexcept
{
    const std::size_t common = std::min(a.size(), b.size());
    // Names in one key mostly share long prefixes (GUIDs, dotted ProgIDs):
    // units that are equal need no folding, so pass them four at a time.
    std::size_t i = 0;
    for (std::uint64_t x = 0, y = 0; i + 4 <= common; i += 4) {
        std::memcpy(&x, a.data() + i, sizeof x);
        std::memcpy(&y, b.data() + i, sizeof y);
        if (x != y) {
            break;
        }
    }
    for (; i < common; ++i) {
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

Key::Key(Key&& other) noexcept
    : values_(std::move(other.values_)), children_(std::move(other.children_)), source_(other.source_),
      pending_(other.pending_), last_(other.last_), pulls_(other.pulls_)
{
    other.pending_ = kNoSection;
    other.Touched();
}

Key& Key::operator=(Key&& other) noexcept
{
    values_ = std::move(other.values_);
    children_ = std::move(other.children_);
    source_ = other.source_;
    pending_ = other.pending_;
    last_ = other.last_;
    pulls_ = other.pulls_;
    other.pending_ = kNoSection;
    Touched();
    other.Touched();
    return *this;
}

void Key::ExpandPending() const
{
    // The list is detached while it is read, so that the key's own lookups
    // below do not read it again; what a failure left unread stays for the
    // next use. Reading a section again sets the same values in the same
    // order, and a child once made is found again.
    std::uint32_t at = pending_;
    pending_ = kNoSection;
    auto* self = const_cast<Key*>(this);
    try {
        std::u16string name;
        const std::string_view text = source_->text.view();
        // Sections of one child mostly come one after another.
        std::string_view previousName;
        Key* previousChild = nullptr;
        std::uint32_t previousAt = kNoSection;
        while (at != kNoSection) {
            Section& section = source_->sections[at];
            const std::uint32_t next = section.next;
            if (section.path == section.pathEnd) {
                const std::size_t body = SectionBody(section, text);
                ReadSectionValues(text.substr(body, section.bodyEnd - body), self);
            } else {
                if (!SameNameAsBefore(section, at, previousAt)) {
                    const std::string_view rest = text.substr(section.path, section.pathEnd - section.path);
                    const std::string_view childName = rest.substr(0, rest.find('\\'));
                    if (!previousChild || childName != previousName) {
                        nls::Utf8ToUtf16(childName, &name);
                        bool created = false;
                        previousChild = &self->ChildOf(name, &created);
                        previousName = childName;
                    }
                }
                previousAt = at;
                Descend(&section, previousName.size());
                previousChild->Defer(source_, at);
            }
            at = next;
        }
    } catch (...) {
        pending_ = at;
        throw;
    }
    last_ = kNoSection;
}

namespace {

constexpr std::uint32_t kMaxPulls = 4;

// Whether the file's name `bytes` is `name`, folding A-Z; `ascii` tells
// whether `name` is ASCII only.
bool SameName(std::string_view bytes, std::u16string_view name, bool ascii, std::u16string* scratch)
{
    if (bytes.size() == name.size()) {
        std::size_t i = 0;
        while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80 &&
               Fold(static_cast<char16_t>(bytes[i])) == Fold(name[i])) {
            ++i;
        }
        if (i == bytes.size()) {
            return true;
        }
        if (static_cast<unsigned char>(bytes[i]) < 0x80 && name[i] < 0x80) {
            return false;
        }
    }
    // An ASCII name is only ever the same ASCII bytes.
    if (ascii) {
        return false;
    }
    nls::Utf8ToUtf16(bytes, scratch);
    return FoldEqual(*scratch, name);
}

} // namespace

Key* Key::PullChild(std::u16string_view childName) const
{
    ++pulls_;
    const std::string_view text = source_->text.view();
    std::u16string scratch;
    bool ascii = true;
    for (const char16_t c : childName) {
        ascii = ascii && c < 0x80;
    }
    Key* child = nullptr;
    std::uint32_t before = kNoSection;
    // The section looked at last, whether it was the child's and the length of its name.
    std::uint32_t previousAt = kNoSection;
    bool same = false;
    std::size_t cut = 0;
    for (std::uint32_t at = pending_; at != kNoSection;) {
        Section& section = source_->sections[at];
        const std::uint32_t next = section.next;
        if (section.path != section.pathEnd) {
            const std::string_view rest = text.substr(section.path, section.pathEnd - section.path);
            if (!SameNameAsBefore(section, at, previousAt)) {
                // An ASCII name is as long as its bytes: most sections are told apart without a search.
                const bool fits = rest.size() == childName.size() ||
                                  (rest.size() > childName.size() && rest[childName.size()] == '\\');
                cut = fits ? childName.size() : std::string_view::npos;
                same = fits && SameName(rest.substr(0, cut), childName, ascii, &scratch);
                if (!fits && !ascii) {
                    cut = rest.find('\\');
                    same = SameName(rest.substr(0, cut), childName, ascii, &scratch);
                }
            }
            previousAt = at;
            if (same) {
                if (!child) {
                    // Named as the file spells it.
                    nls::Utf8ToUtf16(rest.substr(0, cut), &scratch);
                    bool created = false;
                    child = &const_cast<Key*>(this)->ChildOf(scratch, &created);
                }
                // The sections that follow it in the list and the file naming
                // the same child go with it, one run moved at once.
                Descend(&section, cut);
                std::uint32_t end = at;
                while (source_->sections[end].next == end + 1 &&
                       source_->sections[end + 1].path != source_->sections[end + 1].pathEnd &&
                       SameNameAsBefore(source_->sections[end + 1], end + 1, end)) {
                    ++end;
                    Descend(&source_->sections[end], cut);
                }
                const std::uint32_t after = source_->sections[end].next;
                // Moved from this key's list to the child's.
                if (before == kNoSection) {
                    pending_ = after;
                } else {
                    source_->sections[before].next = after;
                }
                if (last_ == end) {
                    last_ = before;
                }
                child->DeferRun(source_, at, end);
                previousAt = end;
                at = after;
                continue;
            }
        }
        before = at;
        at = next;
    }
    return child;
}

Key* Key::Lookup(std::u16string_view childName) const
{
    auto it = children_.find(childName);
    if (it != children_.end()) {
        return &it->second;
    }
    if (pending_ == kNoSection) {
        return nullptr;
    }
    if (pulls_ < kMaxPulls) {
        return PullChild(childName);
    }
    Expand();
    it = children_.find(childName);
    return it == children_.end() ? nullptr : &it->second;
}

Key* Key::FindChild(std::u16string_view childName)
{
    return Lookup(childName);
}

const Key* Key::FindChild(std::u16string_view childName) const
{
    return Lookup(childName);
}

Key& Key::Child(std::u16string_view childName, bool* created)
{
    Expand();
    return ChildOf(childName, created);
}

Key& Key::ChildOf(std::u16string_view childName, bool* created)
{
    // Files list keys in order: a name after the last child goes at the end
    // without a search.
    if (children_.empty() || FoldCompare(children_.rbegin()->first, childName) < 0) {
        auto added = children_.try_emplace(children_.end(), std::u16string(childName));
        Touched();
        *created = true;
        return added->second;
    }
    auto it = children_.lower_bound(childName);
    if (it != children_.end() && FoldEqual(it->first, childName)) {
        *created = false;
        return it->second;
    }
    it = children_.try_emplace(it, std::u16string(childName));
    Touched();
    *created = true;
    return it->second;
}

Children::node_type Key::ExtractChild(std::u16string_view childName)
{
    Expand();
    auto it = children_.find(childName);
    if (it == children_.end()) {
        return {};
    }
    Touched();
    return children_.extract(it);
}

void Key::TakeAll(Children* taken, std::vector<Value>* takenValues)
{
    Expand();
    Touched();
    *taken = std::move(children_);
    *takenValues = std::move(values_);
    children_.clear();
    values_.clear();
}

const std::u16string* Key::ChildName(std::size_t index) const
{
    Expand();
    if (index >= children_.size()) {
        return nullptr;
    }
    if (cursorValid_ && index == cursorIndex_ + 1) {
        ++cursor_;
    } else if (!cursorValid_ || index != cursorIndex_) {
        cursor_ = std::next(children_.begin(), static_cast<std::ptrdiff_t>(index));
    }
    cursorIndex_ = index;
    cursorValid_ = true;
    return &cursor_->first;
}

Value* Key::FindValue(std::u16string_view valueName)
{
    Expand();
    auto it = FindValueIn(values_, valueName);
    return it == values_.end() ? nullptr : &*it;
}

const Value* Key::FindValue(std::u16string_view valueName) const
{
    Expand();
    auto it = FindValueIn(values_, valueName);
    return it == values_.end() ? nullptr : &*it;
}

void Key::SetValue(std::u16string_view valueName, DWORD type, const BYTE* data, std::size_t size)
{
    std::vector<BYTE> bytes(data, data + size);
    if (Value* existing = FindValue(valueName)) {
        existing->type = type;
        existing->data = std::move(bytes);
        return;
    }
    values_.push_back(Value{std::u16string(valueName), type, std::move(bytes)});
}

void Key::SetValue(std::u16string&& valueName, DWORD type, std::vector<BYTE>&& data)
{
    if (Value* existing = FindValue(valueName)) {
        existing->type = type;
        existing->data = std::move(data);
        return;
    }
    values_.push_back(Value{std::move(valueName), type, std::move(data)});
}

bool Key::RemoveValue(std::u16string_view valueName)
{
    Expand();
    auto it = FindValueIn(values_, valueName);
    if (it == values_.end()) {
        return false;
    }
    values_.erase(it);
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
