// Texts derived from the module's path for registration. A path separator
// is '/' on this platform; a backslash is an ordinary file-name character.
#pragma once

#include "server/module_state.h"

#include <corvane/platform/fixed_text.h>

#include <cstddef>
#include <string_view>

namespace corvane::server {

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
