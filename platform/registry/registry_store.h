// The process's view of the registry file. Readers see the file's latest
// version (it is parsed again only when its signature changes). Writers hold
// the process's mutex and the file lock of all processes, re-read the file
// under that lock, change the tree and replace the file once when the
// outermost batch ends; a failed batch leaves memory as it was before it.
#pragma once

#include "registry_file.h"
#include "registry_journal.h"
#include "registry_tree.h"

#include <corvane/platform/hresult_codes.h>

#include <atomic>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace corvane::registry {

class Store {
public:
    static Store& Instance() noexcept;

    // fn(const Tree&) -> LONG, on the current contents.
    template <typename Fn> LONG Read(Fn&& fn) noexcept
    {
        std::lock_guard guard(mutex_);
        try {
            if (depth_ == 0) {
                const LONG loaded = Refresh(false);
                if (loaded != ERROR_SUCCESS) {
                    return loaded;
                }
            }
            return fn(static_cast<const Tree&>(tree_));
        } catch (const std::bad_alloc&) {
            return ERROR_OUTOFMEMORY;
        }
    }

    // fn(Tree&, Journal&, bool* changed) -> LONG, inside a batch of its own
    // or the caller's; every change goes through the journal. Outside a
    // batch a failure leaves the file as it was; inside one, undoing is the
    // batch's business.
    template <typename Fn> LONG Write(Fn&& fn) noexcept
    {
        const LONG begun = Begin(false);
        if (begun != ERROR_SUCCESS) {
            return begun;
        }
        LONG result = ERROR_SUCCESS;
        try {
            bool changed = false;
            result = fn(tree_, journal_, &changed);
            if (result == ERROR_SUCCESS && changed) {
                dirty_ = true;
            }
        } catch (const std::bad_alloc&) {
            result = ERROR_OUTOFMEMORY;
        }
        const LONG ended = EndBatch(result == ERROR_SUCCESS);
        return result != ERROR_SUCCESS ? result : ended;
    }

    // A batch of the caller's; a nested one marks the journal to roll back to.
    LONG BeginBatch() noexcept { return Begin(true); }
    LONG EndBatch(bool commit) noexcept;

    // Changes whenever a key may have left the tree: a new tree, a key
    // removed, a change undone. Read under Mutex().
    std::uint64_t KeysGeneration() const noexcept { return trees_ + journal_.Removals(); }

    // Why the file was refused ("<path>: line N: ..."), empty when it was not.
    std::string Problem();
    std::recursive_mutex& Mutex() noexcept { return mutex_; }

    std::atomic<std::uint64_t> fileLoads{0};
    std::atomic<std::uint64_t> fileWrites{0};

private:
    struct Savepoint {
        bool nested;
        std::size_t mark;
        bool dirty;
    };

    LONG Begin(bool savepoint) noexcept;
    LONG Refresh(bool force);
    void Forget() noexcept;

    std::recursive_mutex mutex_;
    Tree tree_;
    std::uint64_t trees_ = 0; // trees dropped
    bool valid_ = false;
    bool malformed_ = false;
    std::string path_;
    FileSignature signature_;
    std::string problem_;
    int depth_ = 0;
    bool dirty_ = false;
    WriterLock lock_;
    std::vector<Savepoint> savepoints_;
    std::size_t nested_ = 0; // nested batches open: the journal records while any is
    Journal journal_;
};

} // namespace corvane::registry
