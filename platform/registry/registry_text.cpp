#include "registry_text.h"

#include "nls/hex_digit.h"
#include "nls/unicode.h"

#include <corvane/platform/registry.h>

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
        const int d = nls::HexDigitValue(c);
        if (d < 0) {
            return false;
        }
        v = v * 16 + static_cast<std::uint32_t>(d);
    }
    *out = v;
    return true;
}

class Parser {
public:
    Parser(std::string_view text, Tree* tree, std::string* problem) : text_(text), tree_(tree), problem_(problem) {}

    bool Run()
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
        return true;
    }

private:
    bool NextLine(std::string_view* line)
    {
        if (pos_ >= text_.size()) {
            return false;
        }
        std::size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos) {
            end = text_.size();
        }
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
        *problem_ = "line " + std::to_string(lineNumber_) + ": " + what;
        return false;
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
        // Sections in a file mostly share their leading keys with the one
        // before: those are found again without a lookup or a conversion.
        // A backslash byte never stands inside a longer UTF-8 sequence.
        std::string_view rest = inner;
        std::size_t offset = 0;
        std::size_t depth = 0;
        bool same = true;
        Key* key = nullptr;
        for (;;) {
            const std::size_t cut = rest.find('\\');
            const std::string_view name = rest.substr(0, cut);
            const std::size_t end = offset + name.size();
            same = same && depth < chain_.size() && previous_.size() >= end &&
                   std::string_view(previous_).substr(offset, name.size()) == name &&
                   (previous_.size() == end || previous_[end] == '\\');
            if (same) {
                key = chain_[depth];
            } else {
                chain_.resize(depth);
                if (!nls::Utf8ToUtf16(name, &name_)) {
                    return Fail("the key path is not valid UTF-8");
                }
                key = depth == 0 ? Root(name_) : Below(key, name_, depth);
                if (!key) {
                    return false;
                }
                chain_.push_back(key);
            }
            ++depth;
            if (cut == std::string_view::npos) {
                break;
            }
            rest.remove_prefix(cut + 1);
            offset = end + 1;
        }
        chain_.resize(depth);
        previous_.assign(inner);
        current_ = key;
        return true;
    }

    Key* Root(std::u16string_view name)
    {
        const int root = FindRoot(name);
        if (root < 0 || FoldCompare(name, kRoots[static_cast<std::size_t>(root)].name) != 0) {
            Fail("unknown root key");
            return nullptr;
        }
        return &tree_->roots[static_cast<std::size_t>(root)];
    }

    // The key `name` below `parent`, `depth` levels below the root.
    Key* Below(Key* parent, std::u16string_view name, std::size_t depth)
    {
        if (name.empty() || !IsStorableName(name)) {
            Fail("the key path has an empty or unusable component");
            return nullptr;
        }
        if (name.size() > kMaxKeyNameLength) {
            Fail("a key name is longer than " + std::to_string(kMaxKeyNameLength) + " characters");
            return nullptr;
        }
        if (depth > kMaxKeyDepth) {
            Fail("the key path is deeper than " + std::to_string(kMaxKeyDepth) + " levels");
            return nullptr;
        }
        bool created = false;
        return &parent->Child(name, &created);
    }

    // A quoted text starting at s[0] == '"'; `s` is left after the closing quote.
    bool Quoted(std::string_view* s, std::u16string* out)
    {
        bool escaped = false;
        std::size_t i = 1;
        for (;; ++i) {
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
                escaped = true;
                ++i;
            }
        }
        std::string_view body = s->substr(1, i - 1);
        s->remove_prefix(i + 1);
        if (escaped) {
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

    bool HexBytes(std::string_view list, std::vector<BYTE>* bytes)
    {
        std::string joined;
        std::string_view part = Trim(list);
        while (!part.empty() && part.back() == '\\') {
            joined.append(part.substr(0, part.size() - 1));
            std::string_view next;
            if (!NextLine(&next)) {
                return Fail("a continued hex list ends the file");
            }
            part = Trim(next);
        }
        joined.append(part);
        std::string_view rest = Trim(joined);
        while (!rest.empty()) {
            const std::size_t comma = rest.find(',');
            std::uint32_t byte = 0;
            if (!ParseHex(Trim(rest.substr(0, comma)), 2, &byte)) {
                return Fail("a hex list holds something other than hex byte pairs");
            }
            bytes->push_back(static_cast<BYTE>(byte));
            if (comma == std::string_view::npos) {
                break;
            }
            rest = Trim(rest.substr(comma + 1));
        }
        return true;
    }

    bool ValueLine(std::string_view line)
    {
        if (!current_) {
            return Fail("a value stands before the first section");
        }
        std::u16string name;
        std::string_view rest = line;
        if (rest.front() == '@') {
            rest.remove_prefix(1);
        } else if (rest.front() == '"') {
            if (!Quoted(&rest, &name)) {
                return false;
            }
            if (name.empty() || !IsStorableName(name)) {
                return Fail("a value name is empty or unusable");
            }
            if (name.size() > kMaxValueNameLength) {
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
            if (!Quoted(&rest, &text)) {
                return false;
            }
            if (!Trim(rest).empty()) {
                return Fail("unexpected text after a quoted value");
            }
            text.push_back(u'\0');
            bytes.resize(text.size() * sizeof(char16_t));
            std::memcpy(bytes.data(), text.data(), bytes.size());
        } else if (rest.substr(0, 6) == "dword:") {
            std::uint32_t v = 0;
            if (!ParseHex(rest.substr(6), 8, &v)) {
                return Fail("a dword value needs 1 to 8 hex digits");
            }
            type = REG_DWORD;
            bytes.resize(sizeof v);
            std::memcpy(bytes.data(), &v, sizeof v);
        } else if (rest.substr(0, 4) == "hex:") {
            type = REG_BINARY;
            if (!HexBytes(rest.substr(4), &bytes)) {
                return false;
            }
        } else if (rest.substr(0, 4) == "hex(") {
            const std::size_t close = rest.find("):");
            if (close == std::string_view::npos || !ParseHex(rest.substr(4, close - 4), 8, &type)) {
                return Fail("a hex(type) value needs a hex type number");
            }
            if (!HexBytes(rest.substr(close + 2), &bytes)) {
                return false;
            }
        } else {
            return Fail("a value must be a quoted text, dword: or hex:");
        }
        current_->SetValue(std::move(name), type, std::move(bytes));
        return true;
    }

    std::string_view text_;
    Tree* tree_;
    std::string* problem_;
    std::size_t pos_ = 0;
    int lineNumber_ = 0;
    Key* current_ = nullptr;
    // Buffers reused from line to line.
    std::u16string name_;
    std::string raw_;
    std::u16string quoted_;
    // The previous section's path and its keys, the root first.
    std::string previous_;
    std::vector<Key*> chain_;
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
    for (const Value& value : key.values) {
        AppendValue(value, out);
    }
    out->push_back('\n');
}

// Every key below `root` in pre-order, each after its parent. The walk keeps
// its own stack, so a deep tree costs heap, not the thread's stack.
void AppendRoot(const Key& root, std::string path, std::string* out)
{
    if (!root.values.empty()) {
        AppendSection(path, root, out);
    }
    struct Level {
        Children::const_iterator next;
        Children::const_iterator end;
        std::size_t pathLength;
    };
    std::vector<Level> levels;
    levels.push_back({root.children.begin(), root.children.end(), path.size()});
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
        if (!child.children.empty()) {
            levels.push_back({child.children.begin(), child.children.end(), path.size()});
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

bool ParseRegistryText(std::string_view text, Tree* tree, std::string* problem)
{
    return Parser(text, tree, problem).Run();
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
