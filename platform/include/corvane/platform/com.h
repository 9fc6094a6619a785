// GUID texts, ProgIDs and activation of in-process servers.
#pragma once

#include <corvane/platform/com_ptr.h>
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

// Apartments do not exist here: the first initialisation of a thread answers
// S_OK, later ones S_FALSE, each undone by one CoUninitialize.
CORVANE_API HRESULT CoInitialize(LPVOID reserved);
CORVANE_API HRESULT CoInitializeEx(LPVOID reserved, DWORD flags);
CORVANE_API void CoUninitialize();
// Activation serves in-process servers only: a context without
// CLSCTX_INPROC_SERVER, or a class without an InprocServer32 module name,
// gives REGDB_E_CLASSNOTREG. The platform's own classes (CLSID_Registrar)
// need no registration. An absolute module path stands for itself; any
// other name is looked for in the folders of CORVANE_MODULE_PATH, then in
// <dir of libcorvane-platform.so>/corvane/v2, never among the modules
// already loaded nor in the working directory; a module this process has
// loaded is reused only for that same file. CO_E_DLLNOTFOUND when no file is found, CO_E_ERRORINDLL when it
// cannot be loaded or lacks DllGetClassObject; otherwise the result of the
// module's DllGetClassObject (and, for CoCreateInstance, of the class
// factory's CreateInstance, which decides about aggregation). A null out
// pointer gives E_POINTER (CoCreateInstance) or E_INVALIDARG
// (CoGetClassObject).
CORVANE_API HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, LPVOID* out);
CORVANE_API HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, LPVOID serverInfo, REFIID iid, LPVOID* out);
// Modules stay loaded until their DllCanUnloadNow has answered S_OK on two
// of these calls `unloadDelay` milliseconds or more apart, with S_OK at every
// call between and no activation through the module since the first: the
// delay lets a thread that released the last object return out of the
// module's code. The first agreeing call only marks the module, so even a
// delay of 0 takes two calls. CoFreeUnusedLibraries waits 10 minutes, as
// does an `unloadDelay` of 0xFFFFFFFF; `reserved` must be 0.
CORVANE_API void CoFreeUnusedLibraries();
CORVANE_API void CoFreeUnusedLibrariesEx(DWORD unloadDelay, DWORD reserved);

// The four exports of an in-process server.
using DllGetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, LPVOID*);
using DllCanUnloadNowFn = HRESULT (*)();
using DllRegisterServerFn = HRESULT (*)();
using DllUnregisterServerFn = HRESULT (*)();

namespace corvane {

// CoCreateInstance and CoGetClassObject for interface T, by T's identifier.
template <typename T> HRESULT CreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, ComPtr<T>* out) noexcept
{
    static_assert(std::is_same_v<T, IUnknown> || !IsEqualIID(T::Iid, IUnknown::Iid),
                  "the interface declares its own Iid");
    return CoCreateInstance(clsid, outer, context, T::Iid, out->OutVoid());
}
template <typename T> HRESULT GetClassObject(REFCLSID clsid, DWORD context, ComPtr<T>* out) noexcept
{
    static_assert(std::is_same_v<T, IUnknown> || !IsEqualIID(T::Iid, IUnknown::Iid),
                  "the interface declares its own Iid");
    return CoGetClassObject(clsid, context, nullptr, T::Iid, out->OutVoid());
}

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
