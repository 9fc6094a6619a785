// Module resources, read from a module file as data (the module is never run).
#pragma once

#include <corvane/platform/hresult_codes.h>
#include <corvane/platform/types.h>

inline constexpr INT CORVANE_ANY_LANGUAGE = -1;

// Win32 codes of the resource lookup, carried in HRESULTs.
inline constexpr LONG ERROR_BAD_EXE_FORMAT = 193;
inline constexpr LONG ERROR_RESOURCE_DATA_NOT_FOUND = 1812;
inline constexpr LONG ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;
inline constexpr LONG ERROR_RESOURCE_NAME_NOT_FOUND = 1814;
inline constexpr LONG ERROR_RESOURCE_LANG_NOT_FOUND = 1815;

// Finds the resource of `type` ("REGISTRY", "TYPELIB", "#16", ...) and
// numeric `id` in the `.rsrc` section of the module file at `modulePath`,
// with `language` or any language for CORVANE_ANY_LANGUAGE. On success
// `*data` receives a copy of its bytes from CorvaneAlloc (free it with
// CorvaneFree) and `*size` its size. A missing resource gives
// HRESULT_FROM_WIN32(ERROR_RESOURCE_TYPE_NOT_FOUND or ..._NAME_NOT_FOUND),
// a module without a `.rsrc` section ERROR_RESOURCE_DATA_NOT_FOUND, a
// resource only in other languages ERROR_RESOURCE_LANG_NOT_FOUND; a file that
// is no ELF file or has malformed headers gives ERROR_BAD_EXE_FORMAT, a
// malformed section ERROR_INVALID_DATA; never an over-read.
CORVANE_API HRESULT CorvaneReadResource(LPCWSTR modulePath, LPCSTR type, UINT id, INT language, BYTE** data,
                                        DWORD* size);
