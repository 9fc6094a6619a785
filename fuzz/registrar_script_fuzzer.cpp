// Registry scripts: whatever parses, printed again in the one canonical
// form (every name quoted, one entry a line), parses into the same blocks.
#include "fuzz/fuzz_support.h"
#include "platform/registrar/script_syntax.h"
#include "platform/registry/registry_tree.h"

#include <cstring>
#include <new>

namespace {

using namespace corvane::registrar;

// A quote inside the text is doubled, so a'b becomes 'a''b' and the parser can tell it from the
// closing quote.
void Quote(std::u16string_view text, std::u16string* out)
{
    out->push_back(u'\'');
    for (char16_t c : text) {
        out->push_back(c);
        if (c == u'\'') {
            out->push_back(u'\'');
        }
    }
    out->push_back(u'\'');
}

void PrintValue(const ScriptValue& value, std::u16string* out)
{
    switch (value.type) {
    case REG_SZ:
        *out += u" = s ";
        // The data holds UTF-16 with its terminator, counted in bytes, so half the size less one
        // is the length: "ab" takes 6 bytes and gives 2. The data must hold at least the
        // terminator, or the subtraction wraps.
        Quote({reinterpret_cast<const char16_t*>(value.data.data()), value.data.size() / 2 - 1}, out);
        return;
    case REG_DWORD: {
        std::uint32_t number = 0;
        std::memcpy(&number, value.data.data(), sizeof number);
        for (char c : " = d " + std::to_string(number)) {
            out->push_back(static_cast<char16_t>(c));
        }
        return;
    }
    // Any type other than REG_SZ and REG_DWORD prints as hex, high digit first: the byte 0x3F
    // gives 3F.
    default: {
        static constexpr char16_t kHex[] = u"0123456789ABCDEF";
        std::u16string hex;
        for (BYTE b : value.data) {
            hex.push_back(kHex[b >> 4]);
            hex.push_back(kHex[b & 15]);
        }
        *out += u" = b ";
        Quote(hex, out);
    }
    }
}

// Children print through the same function between braces, so nesting in the text follows the
// nesting of the blocks. The prefix is picked by the number of the entry's kind, so the table must
// stay in the order of that enumeration.
void PrintEntries(const std::vector<Entry>& entries, std::u16string* out)
{
    for (const Entry& entry : entries) {
        static constexpr const char16_t* kPrefix[] = {u"", u"NoRemove ", u"ForceRemove ", u"Delete ", u"Val "};
        *out += kPrefix[static_cast<int>(entry.kind)];
        Quote(entry.name, out);
        if (entry.hasValue) {
            PrintValue(entry.value, out);
        }
        if (!entry.children.empty()) {
            *out += u"\n{\n";
            PrintEntries(entry.children, out);
            *out += u"}";
        }
        *out += u"\n";
    }
}

std::u16string Print(const std::vector<RootBlock>& blocks)
{
    std::u16string out;
    for (const RootBlock& block : blocks) {
        for (const auto& root : corvane::registry::kRoots) {
            // A block keeps its root as a key, not a name, so each row's bits are turned into a
            // key to find the name to print.
            if (PredefinedKey(root.bits) == block.root) {
                out += root.name;
            }
        }
        out += u"\n{\n";
        PrintEntries(block.entries, &out);
        out += u"}\n";
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        // Scripts are read as text of either width: the first byte chooses.
        if (size == 0) {
            return 0;
        }
        std::u16string script;
        if (data[0] & 1) {
            script = corvane::fuzz::WideText(data + 1, size - 1);
        } else {
            // Each byte becomes one code unit, so this path reaches only U+0000 to U+00FF; the
            // other path reaches every unit.
            for (std::size_t i = 1; i < size; ++i) {
                script.push_back(data[i]);
            }
        }
        std::vector<RootBlock> blocks;
        if (ParseScript(script, &blocks) != S_OK) {
            // A failed parse must hand back no blocks, even when it fails after some were read.
            if (!blocks.empty()) {
                corvane::fuzz::Fail("a refused script left blocks");
            }
            return 0;
        }
        const std::u16string printed = Print(blocks);
        std::vector<RootBlock> again;
        if (ParseScript(printed, &again) != S_OK) {
            corvane::fuzz::Fail("the canonical print does not parse");
        }
        // The prints are compared, not the blocks, so a difference that Print does not show, such
        // as between two types both printed as hex, passes unnoticed.
        if (Print(again) != printed) {
            corvane::fuzz::Fail("the canonical print parses into other blocks");
        }
    } catch (const std::bad_alloc&) {
    }
    return 0;
}
