// Activation of in-process servers: HKCR\CLSID\{clsid}\InprocServer32 names
// the module, which stays loaded until CoFreeUnusedLibraries finds its
// DllCanUnloadNow agreeing. Classes of the platform itself need no registry.
#include "module_files.h"
#include "registrar/registrar_class.h"

#include <corvane/platform/com.h>
#include <corvane/platform/com_ptr.h>
#include <corvane/platform/hresult.h>
#include <corvane/platform/registrar.h>
#include <corvane/platform/registry.h>

#include <dlfcn.h>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace {

struct BuiltinClass {
    const CLSID* clsid;
    HRESULT (*getClassObject)(REFIID, void**) noexcept;
};
constexpr BuiltinClass kBuiltinClasses[] = {
    {&CLSID_Registrar, &corvane::detail::GetRegistrarClassObject},
};

// A server module this process loaded for activation, with the one loader
// reference activation holds on it.
struct Server {
    void* handle;
    DllGetClassObjectFn getClassObject;
    DllCanUnloadNowFn canUnloadNow;
    int busy; // activations and unload checks in flight
};

std::mutex g_serversMutex;
// Never destroyed: modules may still be in use while the process exits.
// Built in static storage, so making the list cannot fail (an empty vector
// allocates nothing).
std::vector<Server>& Servers() noexcept
{
    alignas(std::vector<Server>) static unsigned char storage[sizeof(std::vector<Server>)];
    static auto* servers = new (storage) std::vector<Server>;
    return *servers;
}

template <typename Fn> Fn Export(void* handle, const char* name)
{
    return reinterpret_cast<Fn>(::dlsym(handle, name));
}

// The module name registered for `clsid`.
HRESULT RegisteredModule(REFCLSID clsid, std::string* name)
{
    OLECHAR text[40];
    if (StringFromGUID2(clsid, text, 40) == 0) {
        return REGDB_E_CLASSNOTREG;
    }
    const std::u16string path = u"CLSID\\" + std::u16string(text) + u"\\InprocServer32";
    corvane::RegKey key;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_QUERY_VALUE, key.Out()) != ERROR_SUCCESS) {
        return REGDB_E_CLASSNOTREG;
    }
    DWORD size = 0;
    DWORD type = 0;
    if (RegQueryValueExW(key.get(), nullptr, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ)) {
        return REGDB_E_CLASSNOTREG;
    }
    std::u16string value(size / sizeof(char16_t), u'\0');
    if (RegQueryValueExW(key.get(), nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(value.data()), &size) !=
        ERROR_SUCCESS) {
        return REGDB_E_CLASSNOTREG;
    }
    value.resize(size / sizeof(char16_t));
    while (!value.empty() && value.back() == u'\0') {
        value.pop_back();
    }
    if (value.empty()) {
        return REGDB_E_CLASSNOTREG;
    }
    return corvane::detail::PathFromWide(value.c_str(), name) ? S_OK : CO_E_DLLNOTFOUND;
}

// Loads `path` (or finds it loaded already) and marks it busy.
HRESULT AcquireServer(const std::string& path, Server* out)
{
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        return CO_E_ERRORINDLL;
    }
    std::lock_guard guard(g_serversMutex);
    for (Server& server : Servers()) {
        if (server.handle == handle) {
            // Activation already holds its reference; drop the one just taken.
            ::dlclose(handle);
            ++server.busy;
            *out = server;
            return S_OK;
        }
    }
    Server server{handle, Export<DllGetClassObjectFn>(handle, "DllGetClassObject"),
                  Export<DllCanUnloadNowFn>(handle, "DllCanUnloadNow"), 1};
    if (!server.getClassObject) {
        ::dlclose(handle);
        return CO_E_ERRORINDLL;
    }
    try {
        Servers().push_back(server);
    } catch (const std::bad_alloc&) {
        // Not recorded, so nothing would ever drop this loader reference.
        ::dlclose(handle);
        return E_OUTOFMEMORY;
    }
    *out = server;
    return S_OK;
}

void ReleaseServer(void* handle)
{
    std::lock_guard guard(g_serversMutex);
    for (Server& server : Servers()) {
        if (server.handle == handle) {
            --server.busy;
            return;
        }
    }
}

HRESULT GetServerClassObject(REFCLSID clsid, REFIID iid, void** out)
{
    std::string name;
    std::string path;
    HRESULT hr = RegisteredModule(clsid, &name);
    if (Failed(hr)) {
        return hr;
    }
    if (!corvane::detail::ResolveModulePath(name, &path)) {
        return CO_E_DLLNOTFOUND;
    }
    Server server{};
    hr = AcquireServer(path, &server);
    if (Failed(hr)) {
        return hr;
    }
    // Called without the lock: the server may activate classes itself.
    hr = server.getClassObject(clsid, iid, out);
    ReleaseServer(server.handle);
    return hr;
}

} // namespace

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, LPVOID /*serverInfo*/, REFIID iid, LPVOID* out)
{
    if (!out) {
        return E_INVALIDARG;
    }
    *out = nullptr;
    // Only in-process servers exist here; the other context bits find nothing.
    if ((context & CLSCTX_INPROC_SERVER) == 0) {
        return REGDB_E_CLASSNOTREG;
    }
    for (const BuiltinClass& builtin : kBuiltinClasses) {
        if (IsEqualCLSID(*builtin.clsid, clsid)) {
            return builtin.getClassObject(iid, out);
        }
    }
    try {
        return GetServerClassObject(clsid, iid, out);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, LPVOID* out)
{
    if (!out) {
        return E_POINTER;
    }
    *out = nullptr;
    corvane::ComPtr<IClassFactory> factory;
    CORVANE_RETURN_IF_FAILED(CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, factory.OutVoid()));
    if (!factory) {
        return E_NOINTERFACE;
    }
    // Aggregation rules are the class factory's to enforce.
    return factory->CreateInstance(outer, iid, out);
}

void CoFreeUnusedLibraries()
{
    std::vector<Server> candidates;
    {
        std::lock_guard guard(g_serversMutex);
        try {
            for (Server& server : Servers()) {
                if (server.busy == 0 && server.canUnloadNow) {
                    candidates.push_back(server);
                    ++server.busy;
                }
            }
        } catch (const std::bad_alloc&) {
            // Unload what was collected; the rest waits for the next call.
        }
    }
    for (const Server& candidate : candidates) {
        // Asked without the lock, as the server's code may call back into activation.
        const bool agrees = candidate.canUnloadNow() == S_OK;
        bool unload = false;
        {
            std::lock_guard guard(g_serversMutex);
            auto& servers = Servers();
            for (auto it = servers.begin(); it != servers.end(); ++it) {
                if (it->handle == candidate.handle) {
                    unload = agrees && it->busy == 1;
                    if (unload) {
                        servers.erase(it);
                    } else {
                        --it->busy;
                    }
                    break;
                }
            }
        }
        // The module's own teardown runs without the lock as well.
        if (unload) {
            ::dlclose(candidate.handle);
        }
    }
}
