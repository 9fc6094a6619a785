// The in-process classes of HKEY_CLASSES_ROOT\CLSID, as the tools list them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace corvane::tools {

// The default value of HKEY_CLASSES_ROOT\path; empty when it is missing or
// not a string.
std::u16string ClassesRootDefaultValue(const std::u16string& path);

// Prints "CLSID  ProgID  server" for every class with an in-process server
// (only those whose server is `server` when it is not empty; "-" for a
// missing ProgID), or a line saying there are none. Returns how many.
std::size_t PrintInprocClasses(std::u16string_view server = {});

} // namespace corvane::tools
