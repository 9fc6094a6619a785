// A value of a key read by path, for the platform's own lookups.
#pragma once

#include <corvane/platform/registry.h>

namespace corvane::registry {

// What RegOpenKeyExW of `subKey` below `key` for KEY_QUERY_VALUE and then
// RegQueryValueExW of `name` on that handle answer, with one look at the
// store and no handle made: activation reads one value of a key it opens
// for nothing else.
LONG QueryKeyValue(HKEY key, LPCWSTR subKey, LPCWSTR name, DWORD* type, BYTE* data, DWORD* size) noexcept;

} // namespace corvane::registry
