// corvane-rsrcpack MANIFEST OUTPUT: packs the resources listed in MANIFEST
// (one "type<TAB>id<TAB>language<TAB>file" line each) into the byte image of
// a module's `.rsrc` section.
#include "platform/resources/rsrc_format.h"
#include "tools/tlbgen/ascii_case.h"
#include "tools/tlbgen/number_text.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Entry {
    std::string type;
    std::uint32_t id = 0;
    std::uint16_t language = 0;
    std::vector<std::uint8_t> data;
};

using corvane::tlb::ParseNumber;

// A numeric type may be given bare ("16") or in its stored form ("#16").
std::string NormalizeType(const std::string& type)
{
    const std::string digits = type.starts_with('#') ? type.substr(1) : type;
    if (const auto number = ParseNumber(digits);
        number && digits.find_first_not_of("0123456789") == std::string::npos) {
        return "#" + std::to_string(*number);
    }
    return type;
}

void PutU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

bool ReadEntries(const char* manifestPath, std::vector<Entry>& entries)
{
    std::ifstream manifest(manifestPath);
    if (!manifest) {
        std::fprintf(stderr, "corvane-rsrcpack: cannot open manifest %s\n", manifestPath);
        return false;
    }
    std::string line;
    int lineNumber = 0;
    while (std::getline(manifest, line)) {
        ++lineNumber;
        if (line.empty()) {
            continue;
        }
        std::istringstream fields(line);
        std::string type, id, language, path;
        if (!std::getline(fields, type, '\t') || !std::getline(fields, id, '\t') ||
            !std::getline(fields, language, '\t') || !std::getline(fields, path)) {
            std::fprintf(stderr, "corvane-rsrcpack: %s:%d: expected type, id, language and file\n", manifestPath,
                         lineNumber);
            return false;
        }
        const auto idValue = ParseNumber(id);
        const auto languageValue = ParseNumber(language);
        if (type.empty() || !idValue || !languageValue || *languageValue > 0xFFFF) {
            std::fprintf(stderr, "corvane-rsrcpack: %s:%d: bad type, id or language\n", manifestPath, lineNumber);
            return false;
        }
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "corvane-rsrcpack: cannot open resource file %s\n", path.c_str());
            return false;
        }
        Entry entry{NormalizeType(type), *idValue, static_cast<std::uint16_t>(*languageValue),
                    std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), {})};
        for (const Entry& other : entries) {
            // The reader compares type names without regard to case.
            if (corvane::tlb::SameName(other.type, entry.type) && other.id == entry.id &&
                other.language == entry.language) {
                std::fprintf(stderr, "corvane-rsrcpack: duplicate resource %s %u language 0x%04X\n", entry.type.c_str(),
                             entry.id, entry.language);
                return false;
            }
        }
        entries.push_back(std::move(entry));
    }
    return true;
}

std::vector<std::uint8_t> Pack(const std::vector<Entry>& entries)
{
    using namespace corvane::rsrc;
    std::vector<std::uint8_t> out(kHeaderSize + entries.size() * kEntrySize, 0);
    std::copy(std::begin(kMagic), std::end(kMagic), out.begin());
    PutU32(out, 4, kFormatVersion);
    PutU32(out, 8, static_cast<std::uint32_t>(entries.size()));

    // Type names once each, then the data blocks, each aligned.
    std::vector<std::pair<std::string, std::uint32_t>> typeOffsets;
    for (const Entry& entry : entries) {
        bool known = false;
        for (const auto& [name, offset] : typeOffsets) {
            known = known || name == entry.type;
        }
        if (!known) {
            typeOffsets.emplace_back(entry.type, static_cast<std::uint32_t>(out.size()));
            out.insert(out.end(), entry.type.begin(), entry.type.end());
            out.push_back(0);
        }
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        out.resize((out.size() + kDataAlignment - 1) / kDataAlignment * kDataAlignment, 0);
        const std::size_t at = kHeaderSize + i * kEntrySize;
        for (const auto& [name, offset] : typeOffsets) {
            if (name == entry.type) {
                PutU32(out, at, offset);
            }
        }
        PutU32(out, at + 4, entry.id);
        PutU32(out, at + 8, entry.language);
        PutU32(out, at + 12, static_cast<std::uint32_t>(out.size()));
        PutU32(out, at + 16, static_cast<std::uint32_t>(entry.data.size()));
        out.insert(out.end(), entry.data.begin(), entry.data.end());
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: corvane-rsrcpack MANIFEST OUTPUT\n");
        return 2;
    }
    std::vector<Entry> entries;
    if (!ReadEntries(argv[1], entries)) {
        return 1;
    }
    const std::vector<std::uint8_t> image = Pack(entries);
    std::ofstream output(argv[2], std::ios::binary | std::ios::trunc);
    output.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    if (!output) {
        std::fprintf(stderr, "corvane-rsrcpack: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
