// Texts derived from the module's path for registration. A path separator
// is '/' on this platform; a backslash is an ordinary file-name character.
#pragma once

#include "server/module_state.h"

#include <cstddef>
#include <string_view>

namespace corvane::server {

// A terminated wide text of at most N - 1 characters in a fixed buffer.
template <std::size_t N> struct FixedText {
    OLECHAR text[N] = {};
    std::size_t length = 0;

    // False (text unchanged) when `part` does not fit.
    bool Append(std::u16string_view part) noexcept
    {
        if (part.size() >= N - length) {
            return false;
        }
        for (const OLECHAR c : part) {
            text[length++] = c;
        }
        text[length] = u'\0';
        return true;
    }
    std::u16string_view view() const noexcept { return {text, length}; }
};

// The module path with every apostrophe written twice, as a registry
// script's quoted text needs it.
using ScriptPathText = FixedText<std::size_t{2} * kModulePathCapacity>;
ScriptPathText DoubleApostrophes(std::u16string_view path) noexcept;

// The part after the last separator; empty when there is none or nothing follows it.
std::u16string_view FileNamePart(std::u16string_view path) noexcept;
// The directory with its trailing separator; empty when the path has no separator.
std::u16string_view DirectoryPart(std::u16string_view path) noexcept;

// The file beside the module that may hold its type library: the file
// name's extension replaced by ".tlb", or ".tlb" appended when it has none.
using TypeLibraryPathText = FixedText<kModulePathCapacity + 4>;
TypeLibraryPathText TypeLibraryFilePath(std::u16string_view path) noexcept;

} // namespace corvane::server
