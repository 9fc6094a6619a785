#include "platform/resources/kept_modules.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

namespace corvane::detail {
namespace {

// Module files kept open: a process uses a few.
constexpr std::size_t kKeptModules = 8;

class KeptModules {
public:
    std::shared_ptr<const KeptModule> Find(const char* path) noexcept
    {
        std::lock_guard guard(mutex_);
        const auto it = std::find_if(kept_.begin(), kept_.end(),
                                     [&](const auto& module) { return std::strcmp(module->path.c_str(), path) == 0; });
        if (it == kept_.end()) {
            return nullptr;
        }
        // The most recently used first.
        std::rotate(kept_.begin(), it, it + 1);
        return kept_.front();
    }

    void Forget(const KeptModule* module) noexcept
    {
        std::shared_ptr<const KeptModule> dropped; // closed outside the lock
        std::lock_guard guard(mutex_);
        const auto it =
            std::find_if(kept_.begin(), kept_.end(), [&](const auto& kept) { return kept.get() == module; });
        if (it != kept_.end()) {
            dropped = std::move(*it);
            kept_.erase(it);
        }
    }

    void Keep(std::shared_ptr<const KeptModule> module)
    {
        std::vector<std::shared_ptr<const KeptModule>> dropped; // closed outside the lock
        std::lock_guard guard(mutex_);
        kept_.reserve(kKeptModules + 1);
        dropped.reserve(kKeptModules + 1);
        for (auto it = kept_.begin(); it != kept_.end();) {
            if ((*it)->path == module->path) {
                dropped.push_back(std::move(*it));
                it = kept_.erase(it);
            } else {
                ++it;
            }
        }
        kept_.insert(kept_.begin(), std::move(module));
        if (kept_.size() > kKeptModules) {
            dropped.push_back(std::move(kept_.back()));
            kept_.pop_back();
        }
    }

private:
    std::mutex mutex_;
    std::vector<std::shared_ptr<const KeptModule>> kept_;
};

KeptModules& Kept() noexcept
{
    // Never destroyed: lookups may run while the process exits. Built in
    // static storage, so making it cannot fail.
    alignas(KeptModules) static unsigned char storage[sizeof(KeptModules)];
    static auto* kept = new (storage) KeptModules;
    return *kept;
}

} // namespace

std::shared_ptr<const KeptModule> FindKeptModule(const char* path) noexcept
{
    return Kept().Find(path);
}

void ForgetKeptModule(const KeptModule* module) noexcept
{
    Kept().Forget(module);
}

void KeepModule(std::shared_ptr<const KeptModule> module)
{
    Kept().Keep(std::move(module));
}

} // namespace corvane::detail
