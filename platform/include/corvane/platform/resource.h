// Module resources, read from a module file as data (the module is never run).
#pragma once

#include <corvane/platform/hresult_codes.h>
#include <corvane/platform/types.h>

inline constexpr INT CORVANE_ANY_LANGUAGE = -1;

// Finds the resource of `type` ("REGISTRY", "TYPELIB", "#16", ...) and
// numeric `id` in the `.rsrc` section of the module file at `modulePath`,
// with `language` or any language for CORVANE_ANY_LANGUAGE. On success
// `*data` receives a copy of its bytes from CorvaneAlloc (free it with
// CorvaneFree) and `*size` its size. A missing resource gives
// HRESULT_FROM_WIN32(ERROR_RESOURCE_TYPE_NOT_FOUND or ..._NAME_NOT_FOUND),
// a malformed section E_FAIL-class failures; never an over-read.
CORVANE_API HRESULT CorvaneReadResource(LPCWSTR modulePath, LPCSTR type, UINT id, INT language, BYTE** data,
                                        DWORD* size);
