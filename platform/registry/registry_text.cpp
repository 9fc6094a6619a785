#include "registry_text.h"

#include "nls/unicode.h"

#include <corvane/platform/hex_digit.h>
#include <corvane/platform/registry.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <vector>

namespace corvane::registry {

namespace {

constexpr std::size_t kHexLineWidth = 76;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Reads a hexadecimal number of 1 to `maxDigits` digits making up all of `s`.
bool ParseHex(std::string_view s, std::size_t maxDigits, std::uint32_t* out)
{
    if (s.empty() || s.size() > maxDigits) {
        return false;
    }
    std::uint32_t v = 0;
    for (char c : s) {
        const int d = HexDigitValue(c);
        if (d < 0) {
            return false;
        }
        v = v * 16 + static_cast<std::uint32_t>(d);
    }
    *out = v;
    return true;
}

// The number of leading bytes of `s` that are printable ASCII other than
// `stopA` and `stopB`: the bytes a name or a text needs no second look at.
// Sixteen at a time, then eight; of the eight-byte tests below, each may
// also flag a byte above the first flagged one, never one below it, so the
// lowest flag is exact.
template <char stopA, char stopB> std::size_t PlainPrefix(const char* s, std::size_t size) noexcept
{
    using Bytes16 = signed char __attribute__((vector_size(16)));
    std::size_t i = 0;
    if constexpr (std::endian::native != std::endian::little) {
        // The flags are told apart by their place in a little-endian word.
        while (i < size && static_cast<unsigned char>(s[i]) >= 0x20 && static_cast<unsigned char>(s[i]) < 0x80 &&
               s[i] != stopA && s[i] != stopB) {
            ++i;
        }
        return i;
    }
    for (; i + 16 <= size; i += 16) {
        Bytes16 v;
        std::memcpy(&v, s + i, sizeof v);
        // Bytes from 0x80 up are negative here: below 0x20 as well.
        const Bytes16 flags = (v < 0x20) | (v == stopA) | (v == stopB);
        std::uint64_t low = 0;
        std::uint64_t high = 0;
        std::memcpy(&low, &flags, 8);
        std::memcpy(&high, reinterpret_cast<const char*>(&flags) + 8, 8);
        if ((low | high) != 0) {
            return i + static_cast<std::size_t>(low != 0 ? std::countr_zero(low) : 64 + std::countr_zero(high)) / 8;
        }
    }
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHigh = 0x8080808080808080u;
    const auto hasZero = [](std::uint64_t v) { return (v - kOnes) & ~v & kHigh; };
    for (; i < size; i += 8) {
        std::uint64_t w = 0; // a short tail reads as NULs, which stop the scan
        if (size - i >= 8) {
            std::memcpy(&w, s + i, 8);
        } else if (size >= 8) {
            // The last eight bytes, less those already read.
            std::memcpy(&w, s + size - 8, 8);
            w >>= 8 * (8 - (size - i));
        } else {
            for (std::size_t j = 0; j < size - i; ++j) {
                w |= std::uint64_t{static_cast<unsigned char>(s[i + j])} << (8 * j);
            }
        }
        const std::uint64_t special = (w & kHigh) | hasZero(w & ~kHigh & ~(kOnes * 0x1F)) |
                                      hasZero(w ^ (kOnes * static_cast<unsigned char>(stopA))) |
                                      hasZero(w ^ (kOnes * static_cast<unsigned char>(stopB)));
        if (special != 0) {
            return std::min(size, i + static_cast<std::size_t>(std::countr_zero(special)) / 8);
        }
    }
    return size;
}

// The length of the longest common prefix of `a` and `b`.
std::size_t CommonPrefix(std::string_view a, std::string_view b) noexcept
{
    const std::size_t size = std::min(a.size(), b.size());
    std::size_t i = 0;
    for (; std::endian::native == std::endian::little && i + 8 <= size; i += 8) {
        std::uint64_t x = 0;
        std::uint64_t y = 0;
        std::memcpy(&x, a.data() + i, 8);
        std::memcpy(&y, b.data() + i, 8);
        if (x != y) {
            return i + static_cast<std::size_t>(std::countr_zero(x ^ y)) / 8;
        }
    }
    while (i < size && a[i] == b[i]) {
        ++i;
    }
    return i;
}

// The index of the root whose long name `name` is, compared as the store
// compares names, or -1. The long names are upper-case ASCII.
int PlainRoot(std::string_view name) noexcept
{
    for (std::size_t r = 0; r < kRoots.size(); ++r) {
        const std::u16string_view root = kRoots[r].name;
        if (root.size() != name.size()) {
            continue;
        }
        std::size_t i = 0;
        while (i < name.size() && (name[i] >= 'a' && name[i] <= 'z' ? name[i] - 'a' + 'A' : name[i]) == root[i]) {
            ++i;
        }
        if (i == name.size()) {
            return static_cast<int>(r);
        }
    }
    return -1;
}

// Two passes over the same grammar. Checking reads the whole file, refuses
// anything malformed and only notes where each section lies; reading turns
// the value lines of one checked section into values.
class Parser {
public:
    // Checks `text`, deferring each section to its root in `tree`.
    Parser(std::string_view text, Tree* tree, Source* source, std::string* problem)
        : text_(text), origin_(text.data()), tree_(tree), source_(source), problem_(problem)
    {
    }
    // Reads the value lines `text` into `key`.
    Parser(std::string_view text, Key* key) : text_(text), origin_(text.data()), current_(key) {}

    bool Check()
    {
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") {
            text_.remove_prefix(3);
        }
        std::string_view line;
        bool sawHeader = false;
        while (NextLine(&line)) {
            line = Trim(line);
            if (line.empty()) {
                continue;
            }
            if (!sawHeader) {
                if (line != kRegistryHeader) {
                    return Fail("the first line is not \"" + std::string(kRegistryHeader) + "\"");
                }
                sawHeader = true;
                continue;
            }
            if (line.front() == ';') {
                continue;
            }
            if (!(line.front() == '[' ? Section(line) : ValueLine(line))) {
                return false;
            }
        }
        EndSection(text_.size());
        return true;
    }

    void Read()
    {
        std::string_view line;
        while (NextLine(&line)) {
            line = Trim(line);
            if (!line.empty() && line.front() != ';') {
                ValueLine(line);
            }
        }
    }

private:
    bool Checking() const noexcept { return source_ != nullptr; }

    std::size_t Offset(const char* at) const noexcept { return static_cast<std::size_t>(at - origin_); }

    bool NextLine(std::string_view* line)
    {
        if (pos_ >= text_.size()) {
            return false;
        }
        lineStart_ = pos_;
        const void* found = std::memchr(text_.data() + pos_, '\n', text_.size() - pos_);
        const std::size_t end =
            found ? static_cast<std::size_t>(static_cast<const char*>(found) - text_.data()) : text_.size();
        std::string_view l = text_.substr(pos_, end - pos_);
        if (!l.empty() && l.back() == '\r') {
            l.remove_suffix(1);
        }
        pos_ = end + 1;
        ++lineNumber_;
        *line = l;
        return true;
    }

    bool Fail(const std::string& what)
    {
        if (problem_) {
            *problem_ = "line " + std::to_string(lineNumber_) + ": " + what;
        }
        return false;
    }

    // The section before ends where the next one begins.
    void EndSection(std::size_t lineStart)
    {
        if (inSection_) {
            source_->sections.back().bodyEnd = Offset(text_.data() + std::min(lineStart, text_.size()));
        }
    }

    bool Section(std::string_view line)
    {
        if (line.size() < 2 || line.back() != ']') {
            return Fail("a section header must end with ']'");
        }
        std::string_view inner = line.substr(1, line.size() - 2);
        if (!inner.empty() && inner.front() == '-') {
            return Fail("sections that delete keys are not part of a stored registry");
        }
        // The names this header shares with the one before were checked
        // there; the root is that header's root.
        const std::size_t common = CommonPrefix(inner, previous_);
        std::size_t shared = 0;
        while (shared < ends_.size() && ends_[shared] <= common &&
               (ends_[shared] == inner.size() || inner[ends_[shared]] == '\\')) {
            ++shared;
        }
        ends_.resize(shared);
        // A backslash byte never stands inside a longer UTF-8 sequence.
        std::size_t depth = shared;
        int root = shared > 0 ? previousRoot_ : -1;
        std::size_t below =
            shared > 0 ? std::min(ends_[0] + 1, inner.size()) : 0; // where the names below the root begin
        std::size_t start = shared > 0 ? ends_[shared - 1] + 1 : 0;
        bool plain = true; // printable ASCII only
        for (std::size_t i = start; start <= inner.size();) {
            i += PlainPrefix<'\\', '\\'>(inner.data() + i, inner.size() - i);
            if (i < inner.size() && inner[i] != '\\') {
                plain = false;
                ++i;
                continue;
            }
            const std::string_view name = inner.substr(start, i - start);
            if (depth == 0) {
                // Sections mostly name the root the one before named.
                root = name == previousRootName_ ? previousRoot_ : PlainRoot(name);
                if (root < 0 && !SlowRoot(name, &root)) {
                    return false;
                }
                previousRootName_ = name;
                previousRoot_ = root;
                below = std::min(i + 1, inner.size());
            } else if (!plain || name.empty() || name.size() > kMaxKeyNameLength || depth > kMaxKeyDepth) {
                if (!nls::Utf8ToUtf16(name, &name_)) {
                    return Fail("the key path is not valid UTF-8");
                }
                if (!CheckKeyName(name_, depth)) {
                    return false;
                }
            }
            ends_.push_back(i);
            if (i == inner.size()) {
                break;
            }
            ++depth;
            start = ++i;
            plain = true;
        }
        previous_ = inner;
        EndSection(lineStart_);
        if (source_->sections.empty()) {
            // Sections are rarely shorter than this; fewer copies while the list grows.
            source_->sections.reserve(text_.size() / 128 + 16);
        }
        if (source_->sections.size() >= kNoSection) {
            throw std::bad_alloc();
        }
        const std::size_t pathEnd = Offset(inner.data() + inner.size());
        const std::size_t body = Offset(text_.data() + std::min(pos_, text_.size()));
        source_->sections.push_back({Offset(inner.data() + below), pathEnd, body, body, kNoSection});
        tree_->roots[static_cast<std::size_t>(root)].Defer(source_,
                                                           static_cast<std::uint32_t>(source_->sections.size() - 1));
        inSection_ = true;
        return true;
    }

    // The root `name` names when it is not a root's long name in plain ASCII.
    bool SlowRoot(std::string_view name, int* root)
    {
        if (!nls::Utf8ToUtf16(name, &name_)) {
            return Fail("the key path is not valid UTF-8");
        }
        *root = FindRoot(name_);
        if (*root < 0 || FoldCompare(name_, kRoots[static_cast<std::size_t>(*root)].name) != 0) {
            return Fail("unknown root key");
        }
        return true;
    }

    // The limits of the key `name`, `depth` levels below the root.
    bool CheckKeyName(std::u16string_view name, std::size_t depth)
    {
        if (name.empty() || !IsStorableName(name)) {
            return Fail("the key path has an empty or unusable component");
        }
        if (name.size() > kMaxKeyNameLength) {
            return Fail("a key name is longer than " + std::to_string(kMaxKeyNameLength) + " characters");
        }
        if (depth > kMaxKeyDepth) {
            return Fail("the key path is deeper than " + std::to_string(kMaxKeyDepth) + " levels");
        }
        return true;
    }

    // A quoted text starting at s[0] == '"'; `s` is left after the closing
    // quote. `out` receives the text when reading, and when checking a text
    // that is not plain; `plain` tells whether it was (then `units` is its length).
    bool Quoted(std::string_view* s, std::u16string* out, bool* plain, std::size_t* units)
    {
        std::size_t escapes = 0;
        bool simple = true;
        std::size_t i = 1;
        for (;;) {
            i += PlainPrefix<'"', '\\'>(s->data() + i, s->size() - i);
            if (i >= s->size()) {
                return Fail("a quoted text is not closed");
            }
            const char c = (*s)[i];
            if (c == '"') {
                break;
            }
            if (c == '\\') {
                if (i + 1 >= s->size() || ((*s)[i + 1] != '\\' && (*s)[i + 1] != '"')) {
                    return Fail("only \\\\ and \\\" may follow a backslash in a quoted text");
                }
                ++escapes;
                i += 2;
                continue;
            }
            simple = simple && c == '\t';
            ++i;
        }
        std::string_view body = s->substr(1, i - 1);
        s->remove_prefix(i + 1);
        *plain = simple;
        *units = body.size() - escapes;
        if (simple && Checking()) {
            return true;
        }
        if (escapes > 0) {
            raw_.clear();
            for (std::size_t j = 0; j < body.size(); ++j) {
                j += body[j] == '\\' ? 1 : 0;
                raw_.push_back(body[j]);
            }
            body = raw_;
        }
        if (!nls::Utf8ToUtf16(body, out)) {
            return Fail("a quoted text is not valid UTF-8");
        }
        return true;
    }

    // A hex byte list; `bytes` is null when checking.
    bool HexBytes(std::string_view list, std::vector<BYTE>* bytes)
    {
        std::string_view part = Trim(list);
        std::string_view rest = part;
        if (!part.empty() && part.back() == '\\') {
            joined_.clear();
            while (!part.empty() && part.back() == '\\') {
                joined_.append(part.substr(0, part.size() - 1));
                std::string_view next;
                if (!NextLine(&next)) {
                    return Fail("a continued hex list ends the file");
                }
                part = Trim(next);
            }
            joined_.append(part);
            rest = Trim(joined_);
        }
        while (!rest.empty()) {
            const std::size_t comma = rest.find(',');
            std::uint32_t byte = 0;
            if (!ParseHex(Trim(rest.substr(0, comma)), 2, &byte)) {
                return Fail("a hex list holds something other than hex byte pairs");
            }
            if (bytes) {
                bytes->push_back(static_cast<BYTE>(byte));
            }
            if (comma == std::string_view::npos) {
                break;
            }
            rest = Trim(rest.substr(comma + 1));
        }
        return true;
    }

    bool ValueLine(std::string_view line)
    {
        if (Checking() && !inSection_) {
            return Fail("a value stands before the first section");
        }
        std::u16string name;
        std::string_view rest = line;
        bool plain = false;
        std::size_t units = 0;
        if (rest.front() == '@') {
            rest.remove_prefix(1);
        } else if (rest.front() == '"') {
            if (!Quoted(&rest, &name, &plain, &units)) {
                return false;
            }
            if (!plain) {
                units = name.size();
            }
            if (units == 0 || (!plain && !IsStorableName(name))) {
                return Fail("a value name is empty or unusable");
            }
            if (units > kMaxValueNameLength) {
                return Fail("a value name is longer than " + std::to_string(kMaxValueNameLength) + " characters");
            }
        } else {
            return Fail("expected a section, a value or a comment");
        }
        rest = Trim(rest);
        if (rest.empty() || rest.front() != '=') {
            return Fail("expected '=' after the value name");
        }
        rest = Trim(rest.substr(1));
        DWORD type = REG_SZ;
        std::vector<BYTE> bytes;
        if (!rest.empty() && rest.front() == '"') {
            std::u16string& text = quoted_;
            if (!Quoted(&rest, &text, &plain, &units)) {
                return false;
            }
            if (!Trim(rest).empty()) {
                return Fail("unexpected text after a quoted value");
            }
            if (!Checking()) {
                bytes.resize((text.size() + 1) * sizeof(char16_t));
                std::memcpy(bytes.data(), text.data(), text.size() * sizeof(char16_t));
                std::memset(bytes.data() + text.size() * sizeof(char16_t), 0, sizeof(char16_t));
            }
        } else if (rest.substr(0, 6) == "dword:") {
            std::uint32_t v = 0;
            if (!ParseHex(rest.substr(6), 8, &v)) {
                return Fail("a dword value needs 1 to 8 hex digits");
            }
            type = REG_DWORD;
            if (!Checking()) {
                bytes.resize(sizeof v);
                std::memcpy(bytes.data(), &v, sizeof v);
            }
        } else if (rest.substr(0, 4) == "hex:") {
            type = REG_BINARY;
            if (!HexBytes(rest.substr(4), Checking() ? nullptr : &bytes)) {
                return false;
            }
        } else if (rest.substr(0, 4) == "hex(") {
            const std::size_t close = rest.find("):");
            if (close == std::string_view::npos || !ParseHex(rest.substr(4, close - 4), 8, &type)) {
                return Fail("a hex(type) value needs a hex type number");
            }
            if (!HexBytes(rest.substr(close + 2), Checking() ? nullptr : &bytes)) {
                return false;
            }
        } else {
            return Fail("a value must be a quoted text, dword: or hex:");
        }
        if (!Checking()) {
            current_->SetValue(std::move(name), type, std::move(bytes));
        }
        return true;
    }

    std::string_view text_;
    const char* origin_; // offsets count from here
    Tree* tree_ = nullptr;
    Source* source_ = nullptr; // null when reading
    std::string* problem_ = nullptr;
    std::size_t pos_ = 0;
    std::size_t lineStart_ = 0;
    int lineNumber_ = 0;
    bool inSection_ = false;
    std::string_view previousRootName_;
    int previousRoot_ = -1;
    // The previous header's path and where each of its names ends.
    std::string_view previous_;
    std::vector<std::size_t> ends_;
    Key* current_ = nullptr;
    // Buffers reused from line to line.
    std::u16string name_;
    std::string raw_;
    std::u16string quoted_;
    std::string joined_;
};

void AppendQuoted(std::u16string_view text, std::string* out)
{
    std::string utf8;
    nls::Utf16ToUtf8(text, &utf8);
    out->push_back('"');
    for (char c : utf8) {
        if (c == '\\' || c == '"') {
            out->push_back('\\');
        }
        out->push_back(c);
    }
    out->push_back('"');
}

// The text of a REG_SZ value when it can stand between quotes: one
// terminator at the end, nothing unprintable before it.
bool QuotableText(const std::vector<BYTE>& data, std::u16string* text)
{
    if (data.size() < 2 || data.size() % 2 != 0) {
        return false;
    }
    text->resize(data.size() / 2);
    std::memcpy(text->data(), data.data(), data.size());
    if (text->back() != u'\0') {
        return false;
    }
    text->pop_back();
    std::string ignored;
    return IsStorableName(*text) && nls::Utf16ToUtf8(*text, &ignored);
}

void AppendHex(std::string_view prefix, const std::vector<BYTE>& data, std::string* out)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    const std::size_t lastBreak = out->rfind('\n');
    std::size_t lineStart = lastBreak == std::string::npos ? 0 : lastBreak + 1;
    out->append(prefix);
    for (std::size_t i = 0; i < data.size(); ++i) {
        out->push_back(kDigits[data[i] >> 4]);
        out->push_back(kDigits[data[i] & 0xF]);
        if (i + 1 < data.size()) {
            out->push_back(',');
            if (out->size() - lineStart > kHexLineWidth) {
                out->append("\\\n  ");
                lineStart = out->size() - 2;
            }
        }
    }
}

void AppendValue(const Value& value, std::string* out)
{
    if (value.name.empty()) {
        out->push_back('@');
    } else {
        AppendQuoted(value.name, out);
    }
    out->push_back('=');
    std::u16string text;
    if (value.type == REG_SZ && QuotableText(value.data, &text)) {
        AppendQuoted(text, out);
    } else if (value.type == REG_DWORD && value.data.size() == sizeof(std::uint32_t)) {
        std::uint32_t v = 0;
        std::memcpy(&v, value.data.data(), sizeof v);
        char digits[16];
        std::snprintf(digits, sizeof digits, "dword:%08x", v);
        out->append(digits);
    } else if (value.type == REG_BINARY) {
        AppendHex("hex:", value.data, out);
    } else {
        char prefix[24];
        std::snprintf(prefix, sizeof prefix, "hex(%x):", value.type);
        AppendHex(prefix, value.data, out);
    }
    out->push_back('\n');
}

void AppendSection(const std::string& path, const Key& key, std::string* out)
{
    out->append("[").append(path).append("]\n");
    for (const Value& value : key.values()) {
        AppendValue(value, out);
    }
    out->push_back('\n');
}

// Every key below `root` in pre-order, each after its parent. The walk keeps
// its own stack, so a deep tree costs heap, not the thread's stack.
void AppendRoot(const Key& root, std::string path, std::string* out)
{
    if (!root.values().empty()) {
        AppendSection(path, root, out);
    }
    struct Level {
        Children::const_iterator next;
        Children::const_iterator end;
        std::size_t pathLength;
    };
    std::vector<Level> levels;
    levels.push_back({root.children().begin(), root.children().end(), path.size()});
    std::string name;
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.end) {
            levels.pop_back();
            continue;
        }
        const auto& [childName, child] = *level.next++;
        path.resize(level.pathLength);
        nls::Utf16ToUtf8(childName, &name);
        path.append("\\").append(name);
        AppendSection(path, child, out);
        if (!child.children().empty()) {
            levels.push_back({child.children().begin(), child.children().end(), path.size()});
        }
    }
}

} // namespace

bool IsStorableName(std::u16string_view name) noexcept
{
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char16_t c = name[i];
        if (c < 0x20 && c != u'\t') {
            return false;
        }
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= name.size() || name[i + 1] < 0xDC00 || name[i + 1] > 0xDFFF) {
                return false;
            }
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

bool LoadRegistryText(FileBytes&& text, Tree* tree, std::string* problem)
{
    auto source = std::make_unique<Source>();
    source->text = std::move(text);
    if (!Parser(source->text.view(), tree, source.get(), problem).Check()) {
        return false;
    }
    tree->source = std::move(source);
    return true;
}

void ReadSectionValues(std::string_view body, Key* key)
{
    Parser(body, key).Read();
}

std::string FormatRegistryText(const Tree& tree)
{
    std::string out(kRegistryHeader);
    out.append("\n\n");
    for (std::size_t i = 0; i < kRoots.size(); ++i) {
        std::string path;
        nls::Utf16ToUtf8(kRoots[i].name, &path);
        AppendRoot(tree.roots[i], std::move(path), &out);
    }
    return out;
}

} // namespace corvane::registry
