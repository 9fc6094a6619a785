#include "server_modules.h"

#include <corvane/platform/com.h>
#include <corvane/platform/hresult.h>

#include <atomic>
#include <chrono>
#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace corvane::detail {
namespace {

using Clock = std::chrono::steady_clock;

// A module with the one loader reference activation holds on it.
struct Server {
    void* handle = nullptr;
    DllGetClassObjectFn getClassObject = nullptr;
    DllCanUnloadNowFn canUnloadNow = nullptr;
    // Activations and unload checks in flight; raised under the mutex only.
    std::atomic<int> busy{0};
    // The module agreed at every check since `agreedAt` with no activation
    // in between (guarded by the mutex).
    bool agreed = false;
    Clock::time_point agreedAt{};
};

std::mutex g_mutex;

// Never destroyed: modules may still be in use while the process exits.
// Built in static storage, so making the list cannot fail (an empty vector
// allocates nothing).
std::vector<std::unique_ptr<Server>>& Servers() noexcept
{
    using List = std::vector<std::unique_ptr<Server>>;
    alignas(List) static unsigned char storage[sizeof(List)];
    static auto* servers = new (storage) List;
    return *servers;
}

template <typename Fn> Fn Export(void* handle, const char* name)
{
    return reinterpret_cast<Fn>(::dlsym(handle, name));
}

// Marks a server busy for one activation; the mutex is held.
Server* Use(Server* server) noexcept
{
    server->busy.fetch_add(1, std::memory_order_relaxed);
    // Objects may be made and released through it before the next check.
    server->agreed = false;
    return server;
}

void Unuse(Server* server) noexcept
{
    server->busy.fetch_sub(1, std::memory_order_release);
}

// Loads `path` (or finds it loaded already) and marks it busy.
HRESULT AcquireServer(const std::string& path, Server** out)
{
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        return CO_E_ERRORINDLL;
    }
    std::lock_guard guard(g_mutex);
    for (const auto& server : Servers()) {
        if (server->handle == handle) {
            // Activation already holds its reference; drop the one just taken.
            ::dlclose(handle);
            *out = Use(server.get());
            return S_OK;
        }
    }
    auto getClassObject = Export<DllGetClassObjectFn>(handle, "DllGetClassObject");
    auto* server = getClassObject ? new (std::nothrow) Server : nullptr;
    if (server) {
        server->handle = handle;
        server->getClassObject = getClassObject;
        server->canUnloadNow = Export<DllCanUnloadNowFn>(handle, "DllCanUnloadNow");
        try {
            Servers().emplace_back(server);
        } catch (const std::bad_alloc&) {
            delete server;
            ::dlclose(handle);
            return E_OUTOFMEMORY;
        }
        *out = Use(server);
        return S_OK;
    }
    // Not recorded, so nothing would ever drop this loader reference.
    ::dlclose(handle);
    return getClassObject ? E_OUTOFMEMORY : CO_E_ERRORINDLL;
}

Clock::duration DelayOf(DWORD delayMs)
{
    // The documented default, also for "INFINITE".
    constexpr DWORD kDefault = 10 * 60 * 1000;
    return std::chrono::milliseconds(delayMs == 0xFFFFFFFF ? kDefault : delayMs);
}

} // namespace

HRESULT ServerClassObject(REFCLSID clsid, REFIID iid, void** out, ModulePathFn modulePath) noexcept
{
    Server* server = nullptr;
    try {
        std::string path;
        CORVANE_RETURN_IF_FAILED(modulePath(clsid, &path));
        CORVANE_RETURN_IF_FAILED(AcquireServer(path, &server));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    // Called without the lock: the server may activate classes itself.
    const HRESULT hr = server->getClassObject(clsid, iid, out);
    Unuse(server);
    return hr;
}

void FreeUnusedServers(DWORD delayMs) noexcept
{
    const Clock::duration delay = DelayOf(delayMs);
    std::vector<Server*> candidates;
    {
        std::lock_guard guard(g_mutex);
        try {
            for (const auto& server : Servers()) {
                if (server->busy.load(std::memory_order_acquire) == 0 && server->canUnloadNow) {
                    candidates.push_back(server.get());
                    server->busy.fetch_add(1, std::memory_order_relaxed);
                }
            }
        } catch (const std::bad_alloc&) {
            // Ask those collected; the rest waits for the next call.
        }
    }
    for (Server* candidate : candidates) {
        // Asked without the lock, as the server's code may call back into activation.
        const bool agrees = candidate->canUnloadNow() == S_OK;
        void* unload = nullptr;
        {
            std::lock_guard guard(g_mutex);
            const bool idle = candidate->busy.fetch_sub(1, std::memory_order_acq_rel) == 1;
            const Clock::time_point now = Clock::now();
            if (!agrees) {
                candidate->agreed = false;
            } else if (!candidate->agreed) {
                candidate->agreed = true;
                candidate->agreedAt = now;
            } else if (idle && now - candidate->agreedAt >= delay) {
                auto& servers = Servers();
                for (auto it = servers.begin(); it != servers.end(); ++it) {
                    if (it->get() == candidate) {
                        unload = candidate->handle;
                        servers.erase(it);
                        break;
                    }
                }
            }
        }
        // The module's own teardown runs without the lock as well.
        if (unload) {
            ::dlclose(unload);
        }
    }
}

} // namespace corvane::detail
