// Where module files are: the platform library itself, the installed
// version-2 module folder, and how a registered module name becomes the
// path of a file to load.
#pragma once

#include <corvane/platform/types.h>

#include <string>

namespace corvane::detail {

// The path of libcorvane-platform.so as the dynamic loader knows it.
const std::string& PlatformLibraryPath();
// <folder of libcorvane-platform.so>/corvane/v2.
std::string VersionTwoModuleFolder();

// UTF-16 path to UTF-8 (false for unpaired surrogates). May throw std::bad_alloc.
bool PathFromWide(LPCWSTR wide, std::string* path);

// The absolute path of the module file that `registered` (an InprocServer32
// value) names. An absolute path stands for itself. Any other name is looked
// for in the absolute folders of CORVANE_MODULE_PATH (colon-separated), then
// in the version-2 module folder; never among the modules already loaded
// (two builds share the file name), in the working directory or in the
// dynamic loader's search path.
// False when no such file exists. May throw std::bad_alloc.
bool ResolveModulePath(const std::string& registered, std::string* path);

} // namespace corvane::detail
