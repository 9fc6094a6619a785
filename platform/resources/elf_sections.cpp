// Finds a section of an ELF file by name through its section headers.
#include "formats/rsrc_format.h"
#include "platform/resources/module_file.h"

#include <corvane/platform/hresult.h>
#include <corvane/platform/resource.h>

#include <cstring>

namespace corvane::detail {
namespace {

using rsrc::LoadU16;
using rsrc::LoadU32;

std::uint64_t LoadU64(const BYTE* p) noexcept
{
    return static_cast<std::uint64_t>(LoadU32(p)) | static_cast<std::uint64_t>(LoadU32(p + 4)) << 32;
}

// Where the fields sit in the two classes of the format.
struct ElfLayout {
    std::size_t headerSize;
    std::size_t shoffAt, shentsizeAt, shnumAt, shstrndxAt;
    std::size_t sectionHeaderSize;
    std::size_t nameAt, typeAt, offsetAt, sizeAt, linkAt;
    bool wide; // 64-bit offsets and sizes
};

constexpr ElfLayout kElf64 = {64, 0x28, 0x3A, 0x3C, 0x3E, 64, 0x00, 0x04, 0x18, 0x20, 0x28, true};
constexpr ElfLayout kElf32 = {52, 0x20, 0x2E, 0x30, 0x32, 40, 0x00, 0x04, 0x10, 0x14, 0x18, false};

constexpr std::uint32_t kSectionNoBits = 8;
constexpr std::uint16_t kSectionIndexEscape = 0xFFFF; // the real index is in section 0
// More section headers than any module has; keeps a hostile count from
// asking for an absurd allocation.
constexpr std::uint64_t kMaxSections = 1u << 20;

HRESULT BadFormat() noexcept
{
    return HresultFromWin32(ERROR_BAD_EXE_FORMAT);
}

struct Section {
    std::uint32_t name;
    std::uint32_t type;
    std::uint64_t offset;
    std::uint64_t size;
    std::uint32_t link;
};

Section ParseSection(const ElfLayout& layout, const BYTE* p) noexcept
{
    const auto word = [&](std::size_t at) { return layout.wide ? LoadU64(p + at) : LoadU32(p + at); };
    return {LoadU32(p + layout.nameAt), LoadU32(p + layout.typeAt), word(layout.offsetAt), word(layout.sizeAt),
            LoadU32(p + layout.linkAt)};
}

} // namespace

HRESULT FindElfSection(const ModuleFile& file, const char* name, FileRange& range) noexcept
{
    BYTE header[64] = {};
    if (file.size() < kElf32.headerSize) {
        return BadFormat();
    }
    const std::size_t headerBytes = file.size() < sizeof header ? static_cast<std::size_t>(file.size()) : sizeof header;
    CORVANE_RETURN_IF_FAILED(file.ReadInto(0, headerBytes, header));
    constexpr BYTE kElfMagic[4] = {0x7F, 'E', 'L', 'F'};
    constexpr BYTE kLittleEndian = 1;
    if (std::memcmp(header, kElfMagic, 4) != 0 || header[5] != kLittleEndian || (header[4] != 1 && header[4] != 2)) {
        return BadFormat();
    }
    const ElfLayout& layout = header[4] == 2 ? kElf64 : kElf32;
    if (headerBytes < layout.headerSize) {
        return BadFormat();
    }
    const std::uint64_t shoff = layout.wide ? LoadU64(header + layout.shoffAt) : LoadU32(header + layout.shoffAt);
    const std::uint16_t entsize = LoadU16(header + layout.shentsizeAt);
    std::uint64_t count = LoadU16(header + layout.shnumAt);
    std::uint32_t strndx = LoadU16(header + layout.shstrndxAt);
    if (shoff == 0 || entsize < layout.sectionHeaderSize) {
        return BadFormat();
    }

    // Section 0 carries the real count and string-table index when they do not fit the header.
    BYTE first[64];
    CORVANE_RETURN_IF_FAILED(file.ReadInto(shoff, layout.sectionHeaderSize, first));
    const Section zero = ParseSection(layout, first);
    if (count == 0) {
        count = zero.size;
    }
    if (strndx == kSectionIndexEscape) {
        strndx = zero.link;
    }
    if (count == 0 || count > kMaxSections || strndx >= count) {
        return BadFormat();
    }
    ByteBuffer table;
    CORVANE_RETURN_IF_FAILED(file.Read(shoff, count * entsize, table));
    const auto sectionAt = [&](std::uint64_t index) { return ParseSection(layout, table.data() + index * entsize); };

    const Section strings = sectionAt(strndx);
    if (strings.type == kSectionNoBits) {
        return BadFormat();
    }
    ByteBuffer names;
    CORVANE_RETURN_IF_FAILED(file.Read(strings.offset, strings.size, names));

    const std::size_t nameLength = std::strlen(name);
    bool found = false;
    Section match{};
    for (std::uint64_t i = 1; i < count; ++i) {
        const Section section = sectionAt(i);
        if (section.name >= names.size() || names.size() - section.name <= nameLength) {
            continue;
        }
        const char* candidate = reinterpret_cast<const char*>(names.data() + section.name);
        if (std::memcmp(candidate, name, nameLength + 1) != 0) {
            continue;
        }
        if (found) {
            return BadFormat(); // two sections of that name: which one counts is unclear
        }
        found = true;
        match = section;
    }
    if (!found) {
        return HresultFromWin32(ERROR_RESOURCE_DATA_NOT_FOUND);
    }
    if (match.type == kSectionNoBits || match.offset > file.size() || match.size > file.size() - match.offset) {
        return BadFormat();
    }
    range = {match.offset, match.size};
    return S_OK;
}

} // namespace corvane::detail
