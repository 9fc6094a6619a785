// Builds small ELF files and `.rsrc` images byte by byte, so tests can
// hand the reader both well-formed and damaged files.
#pragma once

#include "tests/platform/resources/test_files.h"

#include <cstdint>
#include <string>
#include <vector>

namespace corvane::test {

using Bytes = std::vector<std::uint8_t>;

void PutU16(Bytes& out, std::size_t at, std::uint16_t value);
void PutU32(Bytes& out, std::size_t at, std::uint32_t value);
void PutU64(Bytes& out, std::size_t at, std::uint64_t value);

struct RawResource {
    std::string type;
    std::uint32_t id = 0;
    std::uint16_t language = 0;
    Bytes data;
};

// A `.rsrc` image in the layout the packer writes; entry i's fields start at
// 12 + 20 * i.
Bytes BuildResourceImage(const std::vector<RawResource>& resources);

struct NamedSection {
    std::string name;
    Bytes data;
    std::uint32_t type = 1; // PROGBITS
};

// A relocatable-style ELF file (64-bit or 32-bit, little-endian) holding the
// sections and a section-name table; the section headers come last.
Bytes BuildElf(const std::vector<NamedSection>& sections, bool wide = true);

// Offsets into an image made by BuildElf.
struct ElfLayoutInfo {
    std::size_t sectionHeaderOffset;
    std::size_t sectionHeaderSize;
};
ElfLayoutInfo DescribeElf(const Bytes& elf);

} // namespace corvane::test
