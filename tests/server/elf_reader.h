// Just enough of an ELF64 little-endian reader to list a shared object's
// defined dynamic symbols and its DT_SONAME.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace corvane::server::testing {

class ElfFile {
public:
    explicit ElfFile(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        bytes_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        ok_ = bytes_.size() >= 64 &&
              std::memcmp(bytes_.data(),
                          "\x7f"
                          "ELF",
                          4) == 0 &&
              bytes_[4] == 2 && bytes_[5] == 1;
    }

    bool ok() const noexcept { return ok_; }

    // Names of the global and weak symbols the object defines for others.
    std::set<std::string> DefinedDynamicSymbols() const
    {
        std::set<std::string> names;
        const auto dynsym = FindSection(kDynSym);
        if (!dynsym) {
            return names;
        }
        const Section strings = SectionAt(dynsym->link);
        for (std::uint64_t at = dynsym->offset + kSymbolSize; at + kSymbolSize <= dynsym->offset + dynsym->size;
             at += kSymbolSize) {
            const unsigned binding = Read<std::uint8_t>(at + 4) >> 4;
            const auto sectionIndex = Read<std::uint16_t>(at + 6);
            if (sectionIndex != 0 && (binding == kGlobal || binding == kWeak)) {
                names.insert(StringAt(strings, Read<std::uint32_t>(at)));
            }
        }
        return names;
    }

    std::optional<std::string> SoName() const
    {
        const auto dynamic = FindSection(kDynamic);
        if (!dynamic) {
            return std::nullopt;
        }
        const Section strings = SectionAt(dynamic->link);
        for (std::uint64_t at = dynamic->offset; at + 16 <= dynamic->offset + dynamic->size; at += 16) {
            if (Read<std::int64_t>(at) == kDtSoName) {
                return StringAt(strings, Read<std::uint64_t>(at + 8));
            }
        }
        return std::nullopt;
    }

private:
    static constexpr std::uint32_t kDynamic = 6;
    static constexpr std::uint32_t kDynSym = 11;
    static constexpr std::uint64_t kSymbolSize = 24;
    static constexpr unsigned kGlobal = 1;
    static constexpr unsigned kWeak = 2;
    static constexpr std::int64_t kDtSoName = 14;

    struct Section {
        std::uint32_t type = 0;
        std::uint64_t offset = 0;
        std::uint64_t size = 0;
        std::uint32_t link = 0;
    };

    template <typename T> T Read(std::uint64_t at) const
    {
        T value{};
        if (at + sizeof(T) <= bytes_.size()) {
            std::memcpy(&value, bytes_.data() + at, sizeof(T));
        }
        return value;
    }

    Section SectionAt(std::uint32_t index) const
    {
        const auto headers = Read<std::uint64_t>(0x28);
        const auto entrySize = Read<std::uint16_t>(0x3A);
        const std::uint64_t at = headers + std::uint64_t{index} * entrySize;
        return Section{Read<std::uint32_t>(at + 4), Read<std::uint64_t>(at + 0x18), Read<std::uint64_t>(at + 0x20),
                       Read<std::uint32_t>(at + 0x28)};
    }

    std::optional<Section> FindSection(std::uint32_t type) const
    {
        const auto count = Read<std::uint16_t>(0x3C);
        for (std::uint32_t i = 0; i < count; ++i) {
            if (const Section section = SectionAt(i); section.type == type) {
                return section;
            }
        }
        return std::nullopt;
    }

    std::string StringAt(const Section& strings, std::uint64_t offset) const
    {
        std::string text;
        for (std::uint64_t at = strings.offset + offset; at < bytes_.size() && bytes_[at] != 0; ++at) {
            text += static_cast<char>(bytes_[at]);
        }
        return text;
    }

    std::vector<std::uint8_t> bytes_;
    bool ok_ = false;
};

} // namespace corvane::server::testing
