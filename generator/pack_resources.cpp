// corvane-rsrcpack MANIFEST OUTPUT [--without TYPE ID]...: packs the
// resources listed in MANIFEST (one "type<TAB>id<TAB>language<TAB>file" line
// each), less those named after --without, into the byte image of a module's
// `.rsrc` section.
#include "formats/rsrc_format.h"
#include "typelib_writer/ascii_case.h"
#include "typelib_writer/byte_writer.h"
#include "typelib_writer/number_text.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Entry {
    std::string type;
    std::uint32_t id = 0;
    std::uint16_t language = 0;
    std::vector<std::uint8_t> data;
};

using corvane::tlb::ByteWriter;
using corvane::tlb::ParseNumber;

constexpr std::uint8_t kTerminator[1] = {0};

// A numeric type may be given bare ("16") or in its stored form ("#16").
std::string NormalizeType(const std::string& type)
{
    const std::string digits = type.starts_with('#') ? type.substr(1) : type;
    if (const auto number = ParseNumber(digits);
        number && digits.find_first_not_of("0123456789") == std::string::npos) {
        // Appended rather than `"#" + text`, which g++ 12 at -O3 takes for an overlapping copy.
        std::string stored = "#";
        stored += std::to_string(*number);
        return stored;
    }
    return type;
}

// A resource left out of the image, by type and id.
struct Omitted {
    std::string type;
    std::uint32_t id;
};

bool IsOmitted(const std::vector<Omitted>& omitted, const std::string& type, std::uint32_t id)
{
    for (const Omitted& entry : omitted) {
        if (corvane::tlb::SameName(entry.type, type) && entry.id == id) {
            return true;
        }
    }
    return false;
}

bool ReadEntries(const char* manifestPath, const std::vector<Omitted>& omitted, std::vector<Entry>& entries)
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
        if (IsOmitted(omitted, NormalizeType(type), *idValue)) {
            continue;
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
    ByteWriter out;
    out.AppendBytes(kMagic, sizeof kMagic);
    out.AppendU32(kFormatVersion);
    out.AppendU32(static_cast<std::uint32_t>(entries.size()));
    out.Pad(0, 1, 0, kHeaderSize + entries.size() * kEntrySize); // the entry table, filled in below

    // Type names once each, then the data blocks, each aligned.
    std::vector<std::pair<std::string, std::uint32_t>> typeOffsets;
    const auto typeOffset = [&](const std::string& type) -> const std::uint32_t* {
        for (const auto& [name, offset] : typeOffsets) {
            if (name == type) {
                return &offset;
            }
        }
        return nullptr;
    };
    for (const Entry& entry : entries) {
        if (!typeOffset(entry.type)) {
            typeOffsets.emplace_back(entry.type, static_cast<std::uint32_t>(out.size()));
            out.AppendText(entry.type);
            out.AppendBytes(kTerminator, sizeof kTerminator);
        }
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        out.Pad(0, kDataAlignment, 0);
        const std::size_t at = kHeaderSize + i * kEntrySize;
        out.PutU32(at, *typeOffset(entry.type));
        out.PutU32(at + 4, entry.id);
        out.PutU32(at + 8, entry.language);
        out.PutU32(at + 12, static_cast<std::uint32_t>(out.size()));
        out.PutU32(at + 16, static_cast<std::uint32_t>(entry.data.size()));
        out.AppendBytes(entry.data.data(), entry.data.size());
    }
    return out.bytes();
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<Omitted> omitted;
    bool usage = argc < 3;
    for (int i = 3; !usage && i < argc; i += 3) {
        const auto id = i + 2 < argc ? ParseNumber(argv[i + 2]) : std::nullopt;
        usage = std::string_view(argv[i]) != "--without" || !id;
        if (!usage) {
            omitted.push_back({NormalizeType(argv[i + 1]), *id});
        }
    }
    if (usage) {
        std::fprintf(stderr, "usage: corvane-rsrcpack MANIFEST OUTPUT [--without TYPE ID]...\n");
        return 2;
    }
    std::vector<Entry> entries;
    if (!ReadEntries(argv[1], omitted, entries)) {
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
