#include "tests/platform/resources/elf_image.h"

namespace corvane::test {

void PutU16(Bytes& out, std::size_t at, std::uint16_t value)
{
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void PutU32(Bytes& out, std::size_t at, std::uint32_t value)
{
    PutU16(out, at, static_cast<std::uint16_t>(value));
    PutU16(out, at + 2, static_cast<std::uint16_t>(value >> 16));
}

void PutU64(Bytes& out, std::size_t at, std::uint64_t value)
{
    PutU32(out, at, static_cast<std::uint32_t>(value));
    PutU32(out, at + 4, static_cast<std::uint32_t>(value >> 32));
}

Bytes BuildResourceImage(const std::vector<RawResource>& resources)
{
    Bytes out(12 + 20 * resources.size(), 0);
    out[0] = 'R';
    out[1] = 'S';
    out[2] = 'R';
    out[3] = 'C';
    PutU32(out, 4, 1);
    PutU32(out, 8, static_cast<std::uint32_t>(resources.size()));
    for (std::size_t i = 0; i < resources.size(); ++i) {
        const RawResource& r = resources[i];
        const std::size_t at = 12 + 20 * i;
        PutU32(out, at, static_cast<std::uint32_t>(out.size()));
        out.insert(out.end(), r.type.begin(), r.type.end());
        out.push_back(0);
        while (out.size() % 4 != 0) {
            out.push_back(0);
        }
        PutU32(out, at + 4, r.id);
        PutU16(out, at + 8, r.language);
        PutU32(out, at + 12, static_cast<std::uint32_t>(out.size()));
        PutU32(out, at + 16, static_cast<std::uint32_t>(r.data.size()));
        out.insert(out.end(), r.data.begin(), r.data.end());
    }
    return out;
}

Bytes BuildElf(const std::vector<NamedSection>& sections, bool wide)
{
    const std::size_t headerSize = wide ? 64 : 52;
    const std::size_t entrySize = wide ? 64 : 40;
    Bytes out(headerSize, 0);
    const std::uint8_t ident[] = {0x7F, 'E', 'L', 'F', static_cast<std::uint8_t>(wide ? 2 : 1), 1, 1};
    std::copy(std::begin(ident), std::end(ident), out.begin());

    Bytes names(1, 0);
    std::vector<std::pair<std::size_t, std::size_t>> placed; // offset, name offset
    for (const NamedSection& section : sections) {
        placed.emplace_back(out.size(), names.size());
        names.insert(names.end(), section.name.begin(), section.name.end());
        names.push_back(0);
        out.insert(out.end(), section.data.begin(), section.data.end());
    }
    const std::size_t namesOffset = out.size();
    const std::size_t namesNameOffset = names.size();
    const std::string tableName = ".shstrtab";
    names.insert(names.end(), tableName.begin(), tableName.end());
    names.push_back(0);
    out.insert(out.end(), names.begin(), names.end());
    while (out.size() % 8 != 0) {
        out.push_back(0);
    }

    const std::size_t count = sections.size() + 2;
    const std::size_t tableOffset = out.size();
    out.resize(tableOffset + count * entrySize, 0);
    const auto writeHeader = [&](std::size_t index, std::size_t name, std::uint32_t type, std::size_t offset,
                                 std::size_t size) {
        const std::size_t at = tableOffset + index * entrySize;
        PutU32(out, at, static_cast<std::uint32_t>(name));
        PutU32(out, at + 4, type);
        if (wide) {
            PutU64(out, at + 0x18, offset);
            PutU64(out, at + 0x20, size);
        } else {
            PutU32(out, at + 0x10, static_cast<std::uint32_t>(offset));
            PutU32(out, at + 0x14, static_cast<std::uint32_t>(size));
        }
    };
    for (std::size_t i = 0; i < sections.size(); ++i) {
        writeHeader(i + 1, placed[i].second, sections[i].type, placed[i].first, sections[i].data.size());
    }
    writeHeader(count - 1, namesNameOffset, 3, namesOffset, names.size());

    if (wide) {
        PutU64(out, 0x28, tableOffset);
        PutU16(out, 0x3A, static_cast<std::uint16_t>(entrySize));
        PutU16(out, 0x3C, static_cast<std::uint16_t>(count));
        PutU16(out, 0x3E, static_cast<std::uint16_t>(count - 1));
    } else {
        PutU32(out, 0x20, static_cast<std::uint32_t>(tableOffset));
        PutU16(out, 0x2E, static_cast<std::uint16_t>(entrySize));
        PutU16(out, 0x30, static_cast<std::uint16_t>(count));
        PutU16(out, 0x32, static_cast<std::uint16_t>(count - 1));
    }
    return out;
}

ElfLayoutInfo DescribeElf(const Bytes& elf)
{
    const bool wide = elf[4] == 2;
    std::size_t offset = 0;
    if (wide) {
        for (int i = 7; i >= 0; --i) {
            offset = offset << 8 | elf[0x28 + static_cast<std::size_t>(i)];
        }
    } else {
        for (int i = 3; i >= 0; --i) {
            offset = offset << 8 | elf[0x20 + static_cast<std::size_t>(i)];
        }
    }
    return {offset, wide ? 64u : 40u};
}

} // namespace corvane::test
