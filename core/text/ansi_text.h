// A wide text converted to the ANSI code page, in a buffer of its own.
#pragma once

#include <corvane/platform/types.h>

#include <cstddef>
#include <string_view>

namespace corvane::core {

class AnsiText {
public:
    AnsiText() noexcept = default;
    AnsiText(const AnsiText&) = delete;
    AnsiText& operator=(const AnsiText&) = delete;
    ~AnsiText();

    // Converts the zero-terminated `text` (null reads as empty); characters
    // the code page lacks become its default character. E_OUTOFMEMORY or
    // E_FAIL when the conversion cannot be made.
    HRESULT Convert(const OLECHAR* text) noexcept;

    // The converted bytes with their terminator.
    const char* c_str() const noexcept { return bytes_ ? bytes_ : ""; }
    std::string_view view() const noexcept { return {c_str(), size_}; }

private:
    char* bytes_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace corvane::core
