// Tokens and grammar of registry scripts:
//   script  := { root '{' entries '}' }
//   entry   := [ NoRemove | ForceRemove | Delete | val ] name [ '=' type value ] [ '{' entries '}' ]
//   type    := s | d | b
#include "registry/registry_tree.h"
#include "script_syntax.h"

#include <corvane/platform/fold_case.h>
#include <corvane/platform/hex_digit.h>

#include <cstring>

namespace corvane::registrar {
namespace {

enum class TokenKind { Word, Open, Close, Equals, End };

struct Token {
    TokenKind kind = TokenKind::End;
    std::u16string text;
    bool quoted = false;
};

bool IsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}
bool IsPunctuation(char16_t c)
{
    return c == u'{' || c == u'}' || c == u'=';
}

class Tokenizer {
public:
    explicit Tokenizer(std::u16string_view text) : text_(text) {}

    // False for an unterminated quoted token.
    bool Next(Token* token)
    {
        while (pos_ < text_.size() && IsSpace(text_[pos_])) {
            ++pos_;
        }
        token->text.clear();
        token->quoted = false;
        if (pos_ >= text_.size()) {
            token->kind = TokenKind::End;
            return true;
        }
        const char16_t c = text_[pos_];
        if (c == u'\'') {
            return Quoted(token);
        }
        if (c == u'=' || c == u'}') {
            token->kind = c == u'=' ? TokenKind::Equals : TokenKind::Close;
            ++pos_;
            return true;
        }
        if (c == u'{' && !BracedName(token)) {
            token->kind = TokenKind::Open;
            ++pos_;
            return true;
        }
        if (token->text.empty()) {
            const std::size_t start = pos_;
            while (pos_ < text_.size() && !IsSpace(text_[pos_]) && !IsPunctuation(text_[pos_])) {
                ++pos_;
            }
            token->text = text_.substr(start, pos_ - start);
        }
        token->kind = TokenKind::Word;
        return true;
    }

private:
    // The text up to the closing apostrophe, copied a run at a time; a
    // doubled apostrophe stands for one.
    bool Quoted(Token* token)
    {
        for (std::size_t start = ++pos_;;) {
            const std::size_t quote = text_.find(u'\'', start);
            if (quote == std::u16string_view::npos) {
                return false;
            }
            const bool doubled = quote + 1 < text_.size() && text_[quote + 1] == u'\'';
            token->text.append(text_.substr(start, quote + (doubled ? 1 : 0) - start));
            start = quote + (doubled ? 2 : 1);
            if (!doubled) {
                pos_ = start;
                token->kind = TokenKind::Word;
                token->quoted = true;
                return true;
            }
        }
    }

    // An unquoted name in braces, such as a CLSID: "{" non-blank text "}"
    // followed by a blank, punctuation or the end. Anything else makes the
    // brace a block opener.
    bool BracedName(Token* token)
    {
        std::size_t end = pos_ + 1;
        while (end < text_.size() && !IsSpace(text_[end]) && text_[end] != u'{' && text_[end] != u'=' &&
               text_[end] != u'\'' && text_[end] != u'}') {
            ++end;
        }
        if (end == pos_ + 1 || end >= text_.size() || text_[end] != u'}') {
            return false;
        }
        if (end + 1 < text_.size() && !IsSpace(text_[end + 1]) && !IsPunctuation(text_[end + 1])) {
            return false;
        }
        token->text = text_.substr(pos_, end + 1 - pos_);
        pos_ = end + 1;
        return true;
    }

    std::u16string_view text_;
    std::size_t pos_ = 0;
};

bool IsKeyword(const Token& token, std::u16string_view keyword)
{
    return token.kind == TokenKind::Word && !token.quoted && nls::EqualFoldingCase<char16_t>(token.text, keyword);
}

bool ParseDecimal(std::u16string_view text, std::uint32_t* value)
{
    if (text.empty()) {
        return false;
    }
    std::uint64_t v = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') {
            return false;
        }
        v = v * 10 + static_cast<std::uint64_t>(c - u'0');
        if (v > 0xFFFFFFFFu) {
            return false;
        }
    }
    *value = static_cast<std::uint32_t>(v);
    return true;
}

// The letter of a value's type token; 0 when the token is none.
char16_t TypeLetter(const Token& type)
{
    return type.kind == TokenKind::Word && !type.quoted && type.text.size() == 1 ? type.text[0] : u'\0';
}

bool MakeValue(char16_t type, const Token& text, ScriptValue* value)
{
    if (text.kind != TokenKind::Word) {
        return false;
    }
    switch (type) {
    case u's':
    case u'S': {
        value->type = REG_SZ;
        value->data.resize((text.text.size() + 1) * sizeof(char16_t));
        std::memcpy(value->data.data(), text.text.c_str(), value->data.size());
        return true;
    }
    case u'd':
    case u'D': {
        std::uint32_t number = 0;
        if (!ParseDecimal(text.text, &number)) {
            return false;
        }
        value->type = REG_DWORD;
        value->data.resize(sizeof number);
        std::memcpy(value->data.data(), &number, sizeof number);
        return true;
    }
    case u'b':
    case u'B': {
        if (text.text.size() % 2 != 0) {
            return false;
        }
        value->type = REG_BINARY;
        for (std::size_t i = 0; i < text.text.size(); i += 2) {
            const int high = HexDigitValue(text.text[i]);
            const int low = HexDigitValue(text.text[i + 1]);
            if (high < 0 || low < 0) {
                return false;
            }
            value->data.push_back(static_cast<BYTE>(high * 16 + low));
        }
        return true;
    }
    default:
        return false;
    }
}

// Entries a block is given room for when its first entry is read.
constexpr std::size_t kFewEntries = 4;

class Parser {
public:
    explicit Parser(std::u16string_view text) : tokens_(text) {}

    bool Script(std::vector<RootBlock>* blocks)
    {
        if (!Advance()) {
            return false;
        }
        while (current_.kind != TokenKind::End) {
            if (current_.kind != TokenKind::Word || current_.quoted) {
                return false;
            }
            const int root = registry::FindRoot(current_.text);
            if (root < 0) {
                return false;
            }
            RootBlock block;
            block.root = PredefinedKey(registry::kRoots[static_cast<std::size_t>(root)].bits);
            if (!Advance() || current_.kind != TokenKind::Open || !Advance() || !Entries(&block.entries)) {
                return false;
            }
            blocks->push_back(std::move(block));
        }
        return true;
    }

private:
    bool Advance() { return tokens_.Next(&current_); }

    // The entries of a root block, up to and including its closing brace.
    // Nested blocks are kept on a stack of their own, so that nesting costs
    // heap rather than the thread's stack; they nest no deeper than keys may.
    bool Entries(std::vector<Entry>* entries)
    {
        // Each open block's list; only the innermost grows, so the lists
        // further out (and the entries holding the inner ones) stay put.
        std::vector<std::vector<Entry>*> open{entries};
        while (!open.empty()) {
            if (current_.kind == TokenKind::Close) {
                open.pop_back();
                if (!Advance()) {
                    return false;
                }
                continue;
            }
            Entry entry;
            bool opensBlock = false;
            if (!OneEntry(&entry, &opensBlock)) {
                return false;
            }
            std::vector<Entry>& list = *open.back();
            if (list.empty()) {
                // Blocks mostly hold a few entries: room for them at once
                // rather than growing one at a time.
                list.reserve(kFewEntries);
            }
            list.push_back(std::move(entry));
            if (opensBlock) {
                if (open.size() >= registry::kMaxKeyDepth) {
                    return false;
                }
                open.push_back(&open.back()->back().children);
            }
        }
        return true;
    }

    // One entry; with `opensBlock` set, its '{' has been read and its
    // sub-entries follow.
    bool OneEntry(Entry* entry, bool* opensBlock)
    {
        static constexpr std::pair<std::u16string_view, EntryKind> kKeywords[] = {
            {u"NoRemove", EntryKind::NoRemove},
            {u"ForceRemove", EntryKind::ForceRemove},
            {u"Delete", EntryKind::Delete},
            {u"Val", EntryKind::NamedValue},
        };
        for (const auto& [word, kind] : kKeywords) {
            if (IsKeyword(current_, word)) {
                entry->kind = kind;
                if (!Advance()) {
                    return false;
                }
                break;
            }
        }
        if (current_.kind != TokenKind::Word || current_.text.empty()) {
            return false;
        }
        entry->name = std::move(current_.text);
        if (!Advance()) {
            return false;
        }
        if (current_.kind == TokenKind::Equals) {
            if (!Advance()) {
                return false;
            }
            // Only the letter is kept, so the token's buffer serves the value next.
            const char16_t type = TypeLetter(current_);
            if (!Advance() || !MakeValue(type, current_, &entry->value) || !Advance()) {
                return false;
            }
            entry->hasValue = true;
        }
        if (entry->kind == EntryKind::NamedValue) {
            return entry->hasValue && current_.kind != TokenKind::Open;
        }
        if (current_.kind == TokenKind::Open) {
            *opensBlock = true;
            return Advance();
        }
        return true;
    }

    Tokenizer tokens_;
    Token current_;
};

} // namespace

HRESULT ParseScript(std::u16string_view script, std::vector<RootBlock>* blocks)
{
    blocks->clear();
    if (!Parser(script).Script(blocks)) {
        blocks->clear();
        return DISP_E_EXCEPTION;
    }
    return S_OK;
}

} // namespace corvane::registrar
