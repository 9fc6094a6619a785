// Text helpers of the command-line tools: UTF-8 arguments and output on one
// side, the platform's UTF-16 on the other.
#pragma once

#include <corvane/platform/types.h>

#include <string>
#include <string_view>

namespace corvane::tools {

std::u16string Utf16(std::string_view text);
std::string Utf8(std::u16string_view text);
// The HRESULT as 0x%08X with its symbolic name when it has one.
std::string FormatHresult(HRESULT hr);

} // namespace corvane::tools
