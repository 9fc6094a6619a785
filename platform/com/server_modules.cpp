#include "server_modules.h"

#include "environment_watch.h"
#include "registry/change_counter.h"
#include "registry/registry_file.h"

#include <corvane/platform/com.h>
#include <corvane/platform/com_ptr.h>
#include <corvane/platform/hresult.h>
#include <corvane/platform/split_count.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace corvane::detail {
namespace {

using Clock = std::chrono::steady_clock;

// A module with the one loader reference activation holds on it, or a
// record left by a module that was unloaded (null handle), kept to serve
// the next module loaded: a thread's memo (below) may still name it, and
// such a thread touches `busy` before it learns that its memo is stale.
struct Server {
    void* handle = nullptr;
    DllGetClassObjectFn getClassObject = nullptr;
    DllCanUnloadNowFn canUnloadNow = nullptr;
    // Activations and unload checks in flight; exact only in a freeze.
    SplitCount busy;
    // Set by every activation, taken by every unload check.
    std::atomic<bool> activated{false};
    // The module agreed at every check since `agreedAt` with no activation
    // in between (guarded by the mutex).
    bool agreed = false;
    Clock::time_point agreedAt{};
};

std::mutex g_mutex;

// Counts the times that cached classes were dropped, because what they were
// looked up in changed or because a module was unloaded: a lookup made
// under one generation is never used under another. Starts at 1, so that a
// memo never filled (generation 0) matches none.
std::atomic<std::uint64_t> g_generation{1};

// Built in static storage on first use and never destroyed: modules may
// still be in use while the process exits, and making it cannot fail.
template <typename T> T& Lasting() noexcept
{
    alignas(T) static unsigned char storage[sizeof(T)];
    static auto* object = new (storage) T;
    return *object;
}

// Every server record made; guarded by the mutex.
std::vector<std::unique_ptr<Server>>& Servers() noexcept
{
    return Lasting<std::vector<std::unique_ptr<Server>>>();
}

// The second of the clock in which something was last examined.
std::time_t CurrentSecond() noexcept
{
    return std::time(nullptr);
}

// Whether the registry may have changed since it was captured: which file
// it is, any write by the platform in any process, and a hand edit of the
// file, noticed within a second, and the module search path that a bare
// name is resolved through. Guarded by the mutex.
class LookupValidity {
public:
    bool Unchanged() noexcept
    {
        if (!Rememberable() || !environment_.Unchanged() || counter_.Load() != count_) {
            return false;
        }
        // The file is examined once in each second of the clock.
        const std::time_t now = CurrentSecond();
        if (now == checkedAt_) {
            return true;
        }
        registry::FileSignature signature;
        if (!registry::StatFile(path_, &signature) || !(signature == signature_)) {
            return false;
        }
        checkedAt_ = now;
        return true;
    }

    // Captures the state that lookups made from now on depend on.
    HRESULT Capture() noexcept
    {
        valid_ = false;
        // Only a later activation can use what the first one finds, so the
        // first capture keeps nothing: a process that activates once never
        // opens the lock file nor examines the registry file for it.
        if (!capturedBefore_) {
            capturedBefore_ = true;
            return S_OK;
        }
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
        checkedAt_ = CurrentSecond();
        return S_OK;
    }

    // Whether lookups made now may be kept at all.
    bool Rememberable() const noexcept { return valid_ && counter_.mapped(); }

    const EnvironmentWatch& environment() const noexcept { return environment_; }
    const std::uint64_t* counterAddress() const noexcept { return counter_.address(); }
    std::uint64_t count() const noexcept { return count_; }
    std::time_t checkedAt() const noexcept { return checkedAt_; }

private:
    bool valid_ = false;
    bool capturedBefore_ = false;
    EnvironmentWatch environment_;
    std::string path_;
    registry::ChangeCounter counter_;
    std::uint64_t count_ = 0;
    registry::FileSignature signature_;
    std::time_t checkedAt_ = 0;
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

    // The cached server of `clsid`, or null with room made for adding it.
    HRESULT Find(REFCLSID clsid, Server** server) noexcept
    {
        *server = nullptr;
        if (!validity.Unchanged()) {
            entries.clear();
            g_generation.fetch_add(1);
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

    // Adds what a lookup begun under `generation` found; false when the
    // entries were dropped since.
    bool Add(REFCLSID clsid, Server* server, std::uint64_t generation) noexcept
    {
        if (generation != g_generation.load()) {
            return false;
        }
        const auto it = std::lower_bound(entries.begin(), entries.end(), clsid, ClsidLess);
        if (it != entries.end() && IsEqualCLSID(it->clsid, clsid)) {
            it->server = server;
            return true;
        }
        try {
            entries.insert(it, CachedClass{clsid, server});
        } catch (const std::bad_alloc&) {
            // Another thread took the room made: the next activation looks it up again.
            return false;
        }
        return true;
    }

    void Forget(const Server* server) noexcept
    {
        std::erase_if(entries, [server](const CachedClass& entry) { return entry.server == server; });
    }
};

ClassCache& Cache() noexcept
{
    return Lasting<ClassCache>();
}

// The classes this thread activated last, so that activating one of them
// again takes no lock and reads nothing shared but a few words: the
// generation, the registry's change counter and the environment's entries.
// It holds while all three are as they were when the memo was filled and
// the clock is still in the second in which the registry file was last
// examined (which keeps a hand edit noticed within a second).
struct alignas(64) ThreadMemo {
    static constexpr std::size_t kEntries = 8;

    struct Entry {
        CLSID clsid;
        Server* server;
    };

    std::uint64_t generation = 0;
    // The server that an activation through the memo marks busy by this
    // word alone (see UseRemembered); null between them.
    std::atomic<Server*> activating{nullptr};
    // Every thread's memo, for an unload to read the words of (guarded by the mutex).
    ThreadMemo* next = nullptr;
    const std::uint64_t* counter = nullptr;
    std::uint64_t count = 0;
    std::time_t second = 0;
    EnvironmentWatch environment;
    std::array<Entry, kEntries> entries{};

    static std::size_t SlotOf(REFCLSID clsid) noexcept { return GuidSlot<3>(clsid); }
    static_assert(kEntries == 8, "SlotOf takes three bits");
};

// This thread's memo, made at its first filling and freed as the thread
// ends; null before, or when there was no memory for it. Of the
// initial-exec kind, reached without a call: finding a general
// thread-local takes a call on every use, a large part of a remembered
// activation's cost. The memo itself is not thread-local storage, which
// would then have to fit the static block kept for libraries loaded later.
constinit thread_local ThreadMemo* t_memo __attribute__((tls_model("initial-exec"))) = nullptr;
// Set once the thread's memo is freed: the thread is ending.
constinit thread_local bool t_memoFreed = false;

// Every thread's memo; guarded by the mutex.
constinit ThreadMemo* g_memos = nullptr;

// Frees the thread's memo as the thread ends.
struct MemoOwner {
    MemoOwner() = default;
    MemoOwner(const MemoOwner&) = delete;
    MemoOwner& operator=(const MemoOwner&) = delete;
    ~MemoOwner()
    {
        t_memoFreed = true;
        ThreadMemo* const memo = std::exchange(t_memo, nullptr);
        if (memo) {
            std::lock_guard guard(g_mutex);
            ThreadMemo** link = &g_memos;
            while (*link != memo) {
                link = &(*link)->next;
            }
            *link = memo->next;
        }
        delete memo;
    }
};

// This thread's memo, made on first use; null without memory. The mutex is held.
ThreadMemo* ThisThreadsMemo() noexcept
{
    if (!t_memo && !t_memoFreed) {
        thread_local MemoOwner owner;
        t_memo = new (std::nothrow) ThreadMemo;
        if (t_memo) {
            t_memo->next = g_memos;
            g_memos = t_memo;
        }
    }
    return t_memo;
}

// Whether a thread's memo marks `server` busy; the mutex is held.
bool MarkedByAMemo(const Server* server) noexcept
{
    for (const ThreadMemo* memo = g_memos; memo; memo = memo->next) {
        // Sequentially consistent, as the word's store under the thread sanitizer.
        if (memo->activating.load(std::memory_order_seq_cst) == server) {
            return true;
        }
    }
    return false;
}

// Marks a server busy for one activation.
Server* Use(Server* server) noexcept
{
    // Objects may be made and released through it before the next check.
    // Stored before the mark, so that an unload check that sees the mark's
    // Add over sees this too.
    server->activated.store(true, std::memory_order_relaxed);
    server->busy.Add(1);
    return server;
}

void Unuse(Server* server) noexcept
{
    server->busy.Add(-1);
}

// Whether `memo` still holds; part of the fast path.
[[gnu::always_inline]] inline bool Holds(const ThreadMemo& memo) noexcept
{
    return memo.generation == g_generation.load(std::memory_order_acquire) && memo.environment.Unchanged() &&
           registry::ChangeCounter::Read(memo.counter) == memo.count && CurrentSecond() == memo.second;
}

// A server marked busy for one activation, by the word of `memo`, or by
// `busy` when `memo` is null.
struct ServerUse {
    Server* server = nullptr;
    ThreadMemo* memo = nullptr;
};

void Unuse(const ServerUse& use) noexcept
{
    if (use.memo) {
        // Release: an unload that reads the word cleared sees the calls into the module over.
        use.memo->activating.store(nullptr, std::memory_order_release);
    } else {
        Unuse(use.server);
    }
}

// The server of `clsid` from this thread's memo, marked busy; a null server
// when the memo cannot answer. The fast path of activation, inlined in both
// callers.
[[gnu::always_inline]] inline ServerUse UseRemembered(REFCLSID clsid) noexcept
{
    ThreadMemo* const memo = t_memo;
    if (!memo || !Holds(*memo)) {
        return {};
    }
    const ThreadMemo::Entry& entry = memo->entries[ThreadMemo::SlotOf(clsid)];
    if (!entry.server || !IsEqualCLSID(entry.clsid, clsid)) {
        return {};
    }
    ServerUse use{entry.server, nullptr};
    // The memo's word marks the server when no activation that this one
    // runs within holds it, and when an unload's freeze fences this thread:
    // a plain store then stands in for an Add of `busy`, for the same
    // reason as below. Otherwise `busy` counts the activation.
    if (memo->activating.load(std::memory_order_relaxed) == nullptr) {
        // Stored before the mark, as in Use.
        use.server->activated.store(true, std::memory_order_relaxed);
        memo->activating.store(use.server, split_count_detail::kHandshake);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        if (FreezeFencesThisThread()) {
            use.memo = memo;
        } else {
            memo->activating.store(nullptr, std::memory_order_relaxed);
        }
    }
    if (!use.memo) {
        Use(use.server);
    }
    // An unload makes the generation new before the freeze in which it
    // reads the memos' words, `busy` and `activated`. The freeze's barrier
    // comes between the mark and this read on this thread too (the
    // compiler keeps them in order), so either the unload sees this
    // activation, or this sees the new generation.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (g_generation.load(std::memory_order_seq_cst) != memo->generation) {
        Unuse(use);
        return {};
    }
    return use;
}

// Puts what the cache answers for `clsid` under `generation` into this
// thread's memo; the mutex is held.
void Remember(REFCLSID clsid, Server* server, std::uint64_t generation) noexcept
{
    const LookupValidity& validity = Cache().validity;
    if (!validity.Rememberable() || generation != g_generation.load()) {
        return;
    }
    ThreadMemo* const made = ThisThreadsMemo();
    if (!made) {
        return;
    }
    ThreadMemo& memo = *made;
    if (memo.generation != generation) {
        memo.generation = generation;
        memo.counter = validity.counterAddress();
        memo.count = validity.count();
        memo.environment = validity.environment();
        memo.entries = {};
    }
    memo.second = validity.checkedAt();
    memo.entries[ThreadMemo::SlotOf(clsid)] = ThreadMemo::Entry{clsid, server};
}

template <typename Fn> Fn Export(void* handle, const char* name)
{
    return reinterpret_cast<Fn>(::dlsym(handle, name));
}

// A new record in the list; null without memory. The mutex is held.
Server* MakeServer() noexcept
{
    std::unique_ptr<Server> server(new (std::nothrow) Server);
    if (!server) {
        return nullptr;
    }
    try {
        Servers().push_back(std::move(server));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return Servers().back().get();
}

// Loads `path` (or finds it loaded already) and marks it busy.
HRESULT AcquireServer(const std::string& path, Server** out)
{
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        return CO_E_ERRORINDLL;
    }
    std::lock_guard guard(g_mutex);
    Server* unused = nullptr;
    for (const auto& server : Servers()) {
        if (server->handle == handle) {
            // Activation already holds its reference; drop the one just taken.
            ::dlclose(handle);
            *out = Use(server.get());
            return S_OK;
        }
        if (!server->handle && !unused) {
            unused = server.get();
        }
    }
    const auto getClassObject = Export<DllGetClassObjectFn>(handle, "DllGetClassObject");
    if (!getClassObject) {
        // Not recorded, so nothing would ever drop this loader reference.
        ::dlclose(handle);
        return CO_E_ERRORINDLL;
    }
    Server* server = unused ? unused : MakeServer();
    if (!server) {
        ::dlclose(handle);
        return E_OUTOFMEMORY;
    }
    server->handle = handle;
    server->getClassObject = getClassObject;
    server->canUnloadNow = Export<DllCanUnloadNowFn>(handle, "DllCanUnloadNow");
    server->agreed = false;
    *out = Use(server);
    return S_OK;
}

// The server of `clsid` through the cache, or through the registry and the
// loader, marked busy. The general path of activation.
HRESULT UseServer(REFCLSID clsid, ModulePathFn modulePath, Server** out) noexcept
{
    Server* server = nullptr;
    std::uint64_t generation = 0;
    {
        std::lock_guard guard(g_mutex);
        CORVANE_RETURN_IF_FAILED(Cache().Find(clsid, &server));
        generation = g_generation.load();
        if (server) {
            Remember(clsid, Use(server), generation);
            *out = server;
            return S_OK;
        }
    }
    try {
        std::string path;
        CORVANE_RETURN_IF_FAILED(modulePath(clsid, &path));
        CORVANE_RETURN_IF_FAILED(AcquireServer(path, &server));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    std::lock_guard guard(g_mutex);
    if (Cache().Add(clsid, server, generation)) {
        Remember(clsid, server, generation);
    }
    *out = server;
    return S_OK;
}

// Takes a module that agreed to be unloaded out of activation's reach and
// answers its handle, or null while an activation through it is under way.
// The caller holds the mutex and one mark of `busy`.
void* Retire(Server* server) noexcept
{
    // Every memo is made stale first: an activation through a memo either
    // marked the server before this and shows below (in `busy` or in its
    // memo's word), or sees the new generation and takes the general path.
    // One that marked it, and finished, since the caller took `activated`
    // may have left an object the module's answer did not know of: the next
    // check asks again.
    g_generation.fetch_add(1, std::memory_order_seq_cst);
    {
        const CountFreeze freeze;
        if (server->busy.Total() != 1 || server->activated.load(std::memory_order_acquire) || MarkedByAMemo(server)) {
            return nullptr;
        }
    }
    Cache().Forget(server);
    return std::exchange(server->handle, nullptr);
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
    ServerUse use = UseRemembered(clsid);
    if (!use.server) {
        CORVANE_RETURN_IF_FAILED(UseServer(clsid, modulePath, &use.server));
    }
    // Called without the lock: the server may activate classes itself.
    const HRESULT hr = use.server->getClassObject(clsid, iid, out);
    Unuse(use);
    return hr;
}

HRESULT CreateServerInstance(REFCLSID clsid, IUnknown* outer, REFIID iid, void** out,
                             ClassObjectFn classObject) noexcept
{
    const ServerUse use = UseRemembered(clsid);
    ComPtr<IClassFactory> factory;
    const HRESULT found = use.server ? use.server->getClassObject(clsid, IID_IClassFactory, factory.OutVoid())
                                     : classObject(clsid, IID_IClassFactory, factory.OutVoid());
    HRESULT hr = found;
    if (Succeeded(found)) {
        // Aggregation rules are the class factory's to enforce.
        hr = factory ? factory->CreateInstance(outer, iid, out) : E_NOINTERFACE;
    }
    factory.Reset();
    if (use.server) {
        Unuse(use);
    }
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
                // Not exact: a server found idle is checked again before it is unloaded.
                if (server->handle && server->canUnloadNow && server->busy.Total() == 0) {
                    candidates.push_back(server.get());
                    server->busy.Add(1);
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
            if (candidate->activated.exchange(false, std::memory_order_relaxed)) {
                candidate->agreed = false;
            }
            const Clock::time_point now = Clock::now();
            if (!agrees) {
                candidate->agreed = false;
            } else if (!candidate->agreed) {
                candidate->agreed = true;
                candidate->agreedAt = now;
            } else if (now - candidate->agreedAt >= delay) {
                unload = Retire(candidate);
            }
            Unuse(candidate);
        }
        // The module's own teardown runs without the lock as well.
        if (unload) {
            ::dlclose(unload);
        }
    }
}

} // namespace corvane::detail
