// The in-memory model of the registry: a tree of keys per predefined root,
// each key with its values. Key and value names compare folding A-Z only.
// Member functions may throw std::bad_alloc; the API boundary catches it.
#pragma once

#include "registry_file.h"

#include <corvane/platform/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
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

// One section of a loaded file not yet read into the tree: byte offsets into
// the file's text. A key's sections form a list in file order, so that a
// section's values arrive in the order the file sets them. A file holds one
// for every header, so each byte saved here is a page of memory fewer to
// touch for every 4,096 headers.
struct Section {
    std::size_t path;     // the names below the key that holds the section, up to pathEnd
    std::size_t pathEnd;  // the header's closing ']'
    std::size_t bodyEnd;  // where the next section begins
    std::uint32_t next;   // the key's next section
    std::uint16_t level;  // how many names below its root the key that holds it is
    std::uint16_t shared; // leading names, the root's included, the same bytes as the header before
};
inline constexpr std::uint32_t kNoSection = 0xFFFFFFFFu;

// Where the section's first line after its header begins in the file's
// `text`: a checked header's line holds nothing after the ']' but blanks
// and a CR, so its body follows the first line break from there.
inline std::size_t SectionBody(const Section& section, std::string_view text) noexcept
{
    const std::size_t lineBreak = text.find('\n', section.pathEnd);
    return lineBreak == std::string_view::npos ? text.size() : lineBreak + 1;
}

// A checked file and the sections the tree has not read yet. Keys read their
// sections on first use, so a load costs one pass over the text and only
// the keys a process looks at are ever built.
struct Source {
    FileBytes text;
    std::vector<Section> sections;
};

struct Key;
// Children by name: lookup and insertion stay logarithmic whatever order
// the keys arrive in, and a node keeps its address while it lives, which
// the undo log of a batch relies on.
using Children = std::map<std::u16string, Key, FoldLess>;

struct Key {
    Key() = default;
    Key(Key&& other) noexcept;
    Key& operator=(Key&& other) noexcept;
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;

    // The values in the order they were first set, and the children; the
    // key's sections of the file are read first. May throw std::bad_alloc.
    std::vector<Value>& values()
    {
        Expand();
        return values_;
    }
    const std::vector<Value>& values() const
    {
        Expand();
        return values_;
    }
    Children& children()
    {
        Expand();
        return children_;
    }
    const Children& children() const
    {
        Expand();
        return children_;
    }

    Key* FindChild(std::u16string_view childName);
    const Key* FindChild(std::u16string_view childName) const;
    // The child named `childName`, created when missing; `created` tells which.
    Key& Child(std::u16string_view childName, bool* created);
    // The child's node taken out of the tree, empty when there is none.
    Children::node_type ExtractChild(std::u16string_view childName);
    // The children and values, moved out.
    void TakeAll(Children* children, std::vector<Value>* values);

    // The name of the child at `index` in enumeration order, or null. Walking
    // the indexes in order costs constant time per step.
    const std::u16string* ChildName(std::size_t index) const;

    Value* FindValue(std::u16string_view valueName);
    const Value* FindValue(std::u16string_view valueName) const;
    void SetValue(std::u16string_view valueName, DWORD type, const BYTE* data, std::size_t size);
    void SetValue(std::u16string&& valueName, DWORD type, std::vector<BYTE>&& data);
    bool RemoveValue(std::u16string_view valueName);

    // Adds a section of `source` to those the key reads on first use.
    void Defer(Source* source, std::uint32_t section) noexcept;
    // The same for the sections from `first` to `last`, which the list
    // already links one to the next.
    void DeferRun(Source* source, std::uint32_t first, std::uint32_t last) noexcept;

private:
    // Undoing a batch touches only keys its changes already read, and must
    // not allocate: the journal reaches the members directly.
    friend class Journal;

    void Touched() const noexcept { cursorValid_ = false; }
    void Expand() const
    {
        if (pending_ != kNoSection) {
            ExpandPending();
        }
    }
    void ExpandPending() const;
    // The child `childName` of a key not read yet, made from its sections
    // alone; null when the file has none.
    Key* PullChild(std::u16string_view childName) const;
    Key* Lookup(std::u16string_view childName) const;
    // Child without reading the key's sections first.
    Key& ChildOf(std::u16string_view childName, bool* created);

    // Filled from the file on first use, under the store's mutex.
    mutable std::vector<Value> values_;
    mutable Children children_;
    mutable Source* source_ = nullptr;
    mutable std::uint32_t pending_ = kNoSection; // the first section still to read
    mutable std::uint32_t last_ = kNoSection;
    // Lookups answered from the sections alone; a few, then the key is read
    // whole, so that lookups stay linear in all.
    mutable std::uint32_t pulls_ = 0;

    // Where the last ChildName call stood; reads run under the store's mutex.
    mutable Children::const_iterator cursor_;
    mutable std::size_t cursorIndex_ = 0;
    mutable bool cursorValid_ = false;
};

// Called for each section of a file as it loads.
inline void Key::Defer(Source* source, std::uint32_t section) noexcept
{
    DeferRun(source, section, section);
}

inline void Key::DeferRun(Source* source, std::uint32_t first, std::uint32_t last) noexcept
{
    source_ = source;
    source->sections[last].next = kNoSection;
    if (pending_ == kNoSection) {
        pending_ = first;
    } else {
        source->sections[last_].next = first;
    }
    last_ = last;
}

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
    std::unique_ptr<Source> source; // what the roots have not read yet
};

} // namespace corvane::registry
