// A module whose registration entry points fail, so the register tool's
// failure path can be seen.
#include <corvane/platform/hresult_codes.h>

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    return E_FAIL;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    return E_ACCESSDENIED;
}
