// The state of the loaded module: its handle, its class table with the
// cached class objects, and the lock that serialises their first creation.
// Constant or zero-initialised, so loading runs no code for it; the cached
// class objects are given up at detach.
#pragma once

#include "server/class_table.h"

#include <corvane/platform/types.h>

namespace corvane::server {

// Longest module path the module reads, terminator included.
inline constexpr DWORD kModulePathCapacity = 260;

// The handle of this module as the platform's loader knows it.
HMODULE ModuleHandle() noexcept;
// The LIBID of the module's type library.
const GUID& ModuleLibraryId() noexcept;

// The module's full path into `buffer` (kModulePathCapacity characters);
// the length without terminator, or 0 when it cannot be read completely.
DWORD ReadModulePath(OLECHAR (&buffer)[kModulePathCapacity]) noexcept;

// The class object of `clsid` for DllGetClassObject.
HRESULT GetModuleClassObject(REFCLSID clsid, REFIID iid, void** out) noexcept;

// For test modules only: the path that ReadModulePath reports instead of the
// loader's (null restores the loader's). The text must outlive its use.
void OverrideModulePath(const OLECHAR* path) noexcept;

} // namespace corvane::server
