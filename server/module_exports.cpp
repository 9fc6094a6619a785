// The four exports of the module: the only symbols it makes visible.
#include "core/object/module_lock.h"
#include "server/module_state.h"
#include "server/registration.h"

#include <corvane/platform/com.h>

CORVANE_API HRESULT DllCanUnloadNow()
{
    return corvane::core::ModuleLockCount() == 0 ? S_OK : S_FALSE;
}

CORVANE_API HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out)
{
    return corvane::server::GetModuleClassObject(clsid, iid, out);
}

CORVANE_API HRESULT DllRegisterServer()
{
    return corvane::server::RegisterModule();
}

CORVANE_API HRESULT DllUnregisterServer()
{
    return corvane::server::UnregisterModule();
}
