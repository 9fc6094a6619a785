// Modules: loading by path or by the platform's own system library names,
// exported symbols, and module file names.
#pragma once

#include <corvane/platform/hresult_codes.h>
#include <corvane/platform/types.h>

CORVANE_API HMODULE LoadLibraryW(LPCWSTR name);
CORVANE_API FARPROC GetProcAddress(HMODULE module, LPCSTR name);
CORVANE_API BOOL FreeLibrary(HMODULE module);
CORVANE_API DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD capacity);
CORVANE_API DWORD GetShortPathNameW(LPCWSTR longPath, LPWSTR buffer, DWORD capacity);
CORVANE_API BOOL DisableThreadLibraryCalls(HMODULE module);
// The module that holds `address` (a function or datum inside it); null when
// the address lies in no loaded module. The handle stays valid while the
// module is loaded and needs no FreeLibrary.
CORVANE_API HMODULE CorvaneModuleFromAddress(const void* address);
CORVANE_API DWORD GetLastError();
CORVANE_API void SetLastError(DWORD code);
