// DllRegisterServer and DllUnregisterServer: the class scripts of the
// module's resources run through the platform's registrar, the embedded type
// library, and (version 2) the bare file name as every class's server path.
#pragma once

#include <corvane/platform/types.h>

namespace corvane::server {

HRESULT RegisterModule() noexcept;
// Removes what RegisterModule wrote; always S_OK.
HRESULT UnregisterModule() noexcept;

} // namespace corvane::server
