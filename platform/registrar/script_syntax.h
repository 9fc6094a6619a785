// Registry scripts: replacing %NAME% tokens and reading the script into
// blocks of entries, before anything touches the registry.
#pragma once

#include <corvane/platform/registry.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane::registrar {

// Replacement names compare folding A-Z; a name added again takes the new value.
class Replacements {
public:
    void Add(std::u16string_view name, std::u16string_view value);
    void Clear() noexcept { items_.clear(); }
    const std::u16string* Find(std::u16string_view name) const noexcept;

private:
    std::vector<std::pair<std::u16string, std::u16string>> items_;
};

// `script` with every %NAME% replaced and every %% made one %; DISP_E_EXCEPTION
// for an unknown name or an unterminated %. May throw std::bad_alloc.
HRESULT ExpandReplacements(std::u16string_view script, const Replacements& replacements, std::u16string* out);

enum class EntryKind { Key, NoRemove, ForceRemove, Delete, NamedValue };

struct ScriptValue {
    DWORD type = REG_SZ;
    std::vector<BYTE> data;
};

struct Entry {
    EntryKind kind = EntryKind::Key;
    std::u16string name;
    bool hasValue = false;
    ScriptValue value;
    std::vector<Entry> children;
};

struct RootBlock {
    HKEY root = nullptr;
    std::vector<Entry> entries;
};

// The blocks of an expanded script; DISP_E_EXCEPTION when it does not follow
// the grammar. May throw std::bad_alloc.
HRESULT ParseScript(std::u16string_view script, std::vector<RootBlock>* blocks);

} // namespace corvane::registrar
