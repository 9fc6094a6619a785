// A block of bytes from the platform allocator, freed on every path.
#pragma once

#include <corvane/platform/alloc.h>

#include <utility>

namespace corvane::detail {

class ByteBuffer {
public:
    ByteBuffer() noexcept = default;
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;
    ByteBuffer(ByteBuffer&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0))
    {
    }
    ByteBuffer& operator=(ByteBuffer&& other) noexcept
    {
        if (this != &other) {
            CorvaneFree(data_);
            data_ = std::exchange(other.data_, nullptr);
            size_ = std::exchange(other.size_, 0);
        }
        return *this;
    }
    ~ByteBuffer() { CorvaneFree(data_); }

    // Replaces the contents by `size` uninitialised bytes; false when out of memory.
    bool Allocate(std::size_t size) noexcept
    {
        CorvaneFree(data_);
        size_ = 0;
        data_ = static_cast<BYTE*>(CorvaneAlloc(size == 0 ? 1 : size));
        if (data_ == nullptr) {
            return false;
        }
        size_ = size;
        return true;
    }
    BYTE* data() const noexcept { return data_; }
    std::size_t size() const noexcept { return size_; }
    BYTE* Detach() noexcept
    {
        size_ = 0;
        return std::exchange(data_, nullptr);
    }

private:
    BYTE* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace corvane::detail
