#include <corvane/platform/com.h>

// Until the registry exists no ProgID is registered.
HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid)
{
    if (!progId || !clsid) {
        return E_INVALIDARG;
    }
    return CO_E_CLASSSTRING;
}
