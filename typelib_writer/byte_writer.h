// A growing little-endian byte image with patchable fields.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace corvane::tlb {

class ByteWriter {
public:
    std::size_t size() const noexcept { return bytes_.size(); }
    const std::vector<std::uint8_t>& bytes() const noexcept { return bytes_; }

    std::size_t AppendU32(std::uint32_t value)
    {
        const std::size_t at = bytes_.size();
        bytes_.resize(at + 4);
        PutU32(at, value);
        return at;
    }
    std::size_t AppendU16(std::uint16_t value)
    {
        const std::size_t at = bytes_.size();
        bytes_.resize(at + 2);
        PutU16(at, value);
        return at;
    }
    void AppendBytes(const std::uint8_t* data, std::size_t length) { bytes_.insert(bytes_.end(), data, data + length); }
    void AppendText(std::string_view text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }
    void AppendWriter(const ByteWriter& other) { AppendBytes(other.bytes_.data(), other.bytes_.size()); }
    // Pads with `fill` to a multiple of `alignment`, and to at least `minimum` bytes from `start`.
    void Pad(std::size_t start, std::size_t alignment, std::uint8_t fill, std::size_t minimum = 0)
    {
        while ((bytes_.size() - start) % alignment != 0 || bytes_.size() - start < minimum) {
            bytes_.push_back(fill);
        }
    }

    void PutU32(std::size_t at, std::uint32_t value)
    {
        for (std::size_t i = 0; i < 4; ++i) {
            bytes_[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
        }
    }
    void PutU16(std::size_t at, std::uint16_t value)
    {
        bytes_[at] = static_cast<std::uint8_t>(value);
        bytes_[at + 1] = static_cast<std::uint8_t>(value >> 8);
    }
    std::uint32_t GetU32(std::size_t at) const noexcept
    {
        return static_cast<std::uint32_t>(bytes_[at]) | static_cast<std::uint32_t>(bytes_[at + 1]) << 8 |
               static_cast<std::uint32_t>(bytes_[at + 2]) << 16 | static_cast<std::uint32_t>(bytes_[at + 3]) << 24;
    }

private:
    std::vector<std::uint8_t> bytes_;
};

} // namespace corvane::tlb
