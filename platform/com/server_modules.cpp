#include "server_modules.h"

#include "environment_watch.h"
#include "registry/change_counter.h"
#include "registry/registry_file.h"

#include <corvane/platform/com.h>
#include <corvane/platform/hresult.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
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

// Whether the registry may have changed since it was captured: which file
// it is, any write by the platform in any process, and a hand edit of the
// file, noticed within a second, and the module search path that a bare
// name is resolved through. Guarded by the mutex.
class LookupValidity {
public:
    bool Unchanged() noexcept
    {
        if (!valid_ || !counter_.mapped() || !environment_.Unchanged() || counter_.Load() != count_) {
            return false;
        }
        const std::int64_t now = NowMs();
        if (now - checkedAtMs_ < kHandEditCheckMs) {
            return true;
        }
        registry::FileSignature signature;
        if (!registry::StatFile(path_, &signature) || !(signature == signature_)) {
            return false;
        }
        checkedAtMs_ = now;
        return true;
    }

    // Captures the state that lookups made from now on depend on.
    HRESULT Capture() noexcept
    {
        valid_ = false;
        environment_.Capture({"CORVANE_REGISTRY", "XDG_CONFIG_HOME", "HOME", "CORVANE_MODULE_PATH"});
        try {
            std::string path;
            if (!registry::RegistryFilePath(&path)) {
                return S_OK;
            }
            if (path != path_ || !counter_.mapped()) {
                path_ = std::move(path);
                counter_.Map(path_);
            }
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        // Counted before the lookups read the registry, so a write between
        // makes the next check fail rather than go unseen.
        count_ = counter_.Load();
        valid_ = registry::StatFile(path_, &signature_);
        checkedAtMs_ = NowMs();
        return S_OK;
    }

private:
    static constexpr std::int64_t kHandEditCheckMs = 1000;

    static std::int64_t NowMs() noexcept
    {
        struct timespec now {};
        ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
        return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    }

    bool valid_ = false;
    EnvironmentWatch environment_;
    std::string path_;
    registry::ChangeCounter counter_;
    std::uint64_t count_ = 0;
    registry::FileSignature signature_;
    std::int64_t checkedAtMs_ = 0;
};

// Classes whose module activation found, while the lookup stays valid: the
// module and its DllGetClassObject, never a counted class object (that
// would hold the module's lock and keep it from ever agreeing to unload).
// Sorted by CLSID; guarded by the mutex.
struct CachedClass {
    CLSID clsid;
    Server* server;
};

bool ClsidLess(const CachedClass& entry, REFCLSID clsid) noexcept
{
    return std::memcmp(&entry.clsid, &clsid, sizeof(CLSID)) < 0;
}

struct ClassCache {
    LookupValidity validity;
    std::vector<CachedClass> entries;
    // Counts the times the entries were dropped, so that a lookup made
    // before is not added after.
    std::uint64_t epoch = 0;

    // The cached server of `clsid`, or null with room made for adding it.
    HRESULT Find(REFCLSID clsid, Server** server) noexcept
    {
        *server = nullptr;
        if (!validity.Unchanged()) {
            entries.clear();
            ++epoch;
            CORVANE_RETURN_IF_FAILED(validity.Capture());
        }
        const auto it = std::lower_bound(entries.begin(), entries.end(), clsid, ClsidLess);
        if (it != entries.end() && IsEqualCLSID(it->clsid, clsid)) {
            *server = it->server;
            return S_OK;
        }
        // Made now, so that adding cannot fail once a module is loaded.
        try {
            if (entries.size() == entries.capacity()) {
                entries.reserve(std::max<std::size_t>(16, 2 * entries.capacity()));
            }
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }

    void Add(REFCLSID clsid, Server* server, std::uint64_t since) noexcept
    {
        if (since != epoch) {
            return;
        }
        const auto it = std::lower_bound(entries.begin(), entries.end(), clsid, ClsidLess);
        if (it != entries.end() && IsEqualCLSID(it->clsid, clsid)) {
            it->server = server;
            return;
        }
        try {
            entries.insert(it, CachedClass{clsid, server});
        } catch (const std::bad_alloc&) {
            // Another thread took the room made: the next activation looks it up again.
        }
    }

    void Forget(const Server* server) noexcept
    {
        std::erase_if(entries, [server](const CachedClass& entry) { return entry.server == server; });
    }
};

// Built in static storage and never destroyed, like the list of servers.
ClassCache& Cache() noexcept
{
    alignas(ClassCache) static unsigned char storage[sizeof(ClassCache)];
    static auto* cache = new (storage) ClassCache;
    return *cache;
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
    std::uint64_t epoch = 0;
    {
        std::lock_guard guard(g_mutex);
        CORVANE_RETURN_IF_FAILED(Cache().Find(clsid, &server));
        if (server) {
            Use(server);
        }
        epoch = Cache().epoch;
    }
    if (!server) {
        try {
            std::string path;
            CORVANE_RETURN_IF_FAILED(modulePath(clsid, &path));
            CORVANE_RETURN_IF_FAILED(AcquireServer(path, &server));
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        std::lock_guard guard(g_mutex);
        Cache().Add(clsid, server, epoch);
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
                        Cache().Forget(candidate);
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
