// Modules: loading by path or by the platform's own system library names,
// exported symbols, and module file names.
#pragma once

#include <corvane/platform/hresult_codes.h>
#include <corvane/platform/types.h>

// The platform's system library names ("oleaut32.dll", "ole32.dll",
// "kernel32.dll", "advapi32.dll", "ws2_32.dll", "user32.dll", with or
// without ".dll", compared folding A-Z) load the platform library itself;
// any other name must be a path (a bare name gives null, ERROR_MOD_NOT_FOUND).
CORVANE_API HMODULE LoadLibraryW(LPCWSTR name);
CORVANE_API FARPROC GetProcAddress(HMODULE module, LPCSTR name);
CORVANE_API BOOL FreeLibrary(HMODULE module);
// The full path of a loaded module ('/'-separated), the executable's for
// null. Too small a buffer gets the truncated, terminated path, the result
// `capacity` and ERROR_INSUFFICIENT_BUFFER.
CORVANE_API DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD capacity);
// File names have no short form here: the answer is the long path itself
// (0 and ERROR_FILE_NOT_FOUND for a path that does not exist).
CORVANE_API DWORD GetShortPathNameW(LPCWSTR longPath, LPWSTR buffer, DWORD capacity);
// Thread notifications are never delivered; TRUE for any module handle.
CORVANE_API BOOL DisableThreadLibraryCalls(HMODULE module);
// The module that holds `address` (a function or datum inside it); null when
// the address lies in no loaded module. The handle stays valid while the
// module is loaded and needs no FreeLibrary.
CORVANE_API HMODULE CorvaneModuleFromAddress(const void* address);
CORVANE_API DWORD GetLastError();
CORVANE_API void SetLastError(DWORD code);
