// The byte layout of a module's `.rsrc` section, shared by the build-time
// packer and the platform's reader. Little-endian; offsets count from the
// section's start.
#pragma once

#include <cstddef>
#include <cstdint>

namespace corvane::rsrc {

inline constexpr std::uint8_t kMagic[4] = {'R', 'S', 'R', 'C'};
inline constexpr std::uint32_t kFormatVersion = 1;
inline constexpr std::size_t kHeaderSize = 12; // magic, version, entry count
inline constexpr std::size_t kEntrySize = 20;  // type offset, id, language, zero, data offset, data size
inline constexpr std::size_t kDataAlignment = 4;

inline std::uint32_t LoadU32(const std::uint8_t* p) noexcept
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

inline std::uint16_t LoadU16(const std::uint8_t* p) noexcept
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

} // namespace corvane::rsrc
