// Where registry scripts come from: files and module resources, as wide text.
#pragma once

#include <corvane/platform/types.h>

#include <string>

namespace corvane::registrar {

// A script file: UTF-16 or UTF-8 with a byte-order mark, else 8-bit text in
// the ANSI code page. May throw std::bad_alloc.
HRESULT ReadScriptFile(LPCOLESTR path, std::u16string* script);

// The resource of `type` and `id` in the module file at `modulePath`, 8-bit
// text in the ANSI code page. May throw std::bad_alloc.
HRESULT ReadScriptResource(LPCOLESTR modulePath, UINT id, LPCOLESTR type, std::u16string* script);

// A resource id given as text: "#102" is the number 102. Names are not
// numbers and no resource of this platform carries one:
// HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND).
HRESULT ParseResourceId(LPCOLESTR text, UINT* id);

} // namespace corvane::registrar
