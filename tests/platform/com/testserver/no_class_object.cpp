// A module that looks like a server but lacks DllGetClassObject.
#include <corvane/platform/hresult_codes.h>

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow()
{
    return S_OK;
}
