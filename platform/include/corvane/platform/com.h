// GUID texts, ProgIDs and activation of in-process servers.
#pragma once

#include <corvane/platform/hresult_codes.h>
#include <corvane/platform/types.h>
#include <corvane/platform/unknown.h>

enum CLSCTX : DWORD {
    CLSCTX_INPROC_SERVER = 0x1,
    CLSCTX_INPROC_HANDLER = 0x2,
    CLSCTX_LOCAL_SERVER = 0x4,
    CLSCTX_REMOTE_SERVER = 0x10,
    CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER,
    CLSCTX_ALL = CLSCTX_SERVER | CLSCTX_INPROC_HANDLER,
};

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" or a registered ProgID.
CORVANE_API HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid);
CORVANE_API HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid);
CORVANE_API HRESULT IIDFromString(LPCOLESTR text, IID* iid);
// Upper-case braced form; returns the characters written with the
// terminator (39), or 0 when `capacity` is too small.
CORVANE_API INT StringFromGUID2(REFGUID guid, LPOLESTR buffer, INT capacity);

CORVANE_API HRESULT CoInitialize(LPVOID reserved);
CORVANE_API HRESULT CoInitializeEx(LPVOID reserved, DWORD flags);
CORVANE_API void CoUninitialize();
CORVANE_API HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, LPVOID* out);
CORVANE_API HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, LPVOID serverInfo, REFIID iid, LPVOID* out);
CORVANE_API void CoFreeUnusedLibraries();

// The four exports of an in-process server.
using DllGetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, LPVOID*);
using DllCanUnloadNowFn = HRESULT (*)();
using DllRegisterServerFn = HRESULT (*)();
using DllUnregisterServerFn = HRESULT (*)();

namespace corvane {

// QueryInterface's answer for an object that offers `self` when `offered`:
// E_POINTER for a null out pointer; else `self` AddRef'd with S_OK, or null
// with E_NOINTERFACE.
template <typename Interface> HRESULT AnswerQueryInterface(Interface* self, bool offered, void** out) noexcept
{
    if (!out) {
        return E_POINTER;
    }
    *out = nullptr;
    if (!offered) {
        return E_NOINTERFACE;
    }
    self->AddRef();
    *out = self;
    return S_OK;
}

} // namespace corvane
