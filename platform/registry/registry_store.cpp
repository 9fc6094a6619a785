#include "registry_store.h"

#include "registry_text.h"

#include <new>

namespace corvane::registry {

Store& Store::Instance() noexcept
{
    // Never destroyed: handles and batches may still be in use while the
    // process exits. Built in static storage, so making it cannot fail.
    alignas(Store) static unsigned char storage[sizeof(Store)];
    static Store* store = new (storage) Store;
    return *store;
}

void Store::Forget() noexcept
{
    ++trees_;
    valid_ = false;
    malformed_ = false;
    tree_ = Tree{};
}

LONG Store::Refresh(bool force)
{
    std::string path;
    if (!RegistryFilePath(&path)) {
        Forget();
        return ERROR_PATH_NOT_FOUND;
    }
    if (!force && valid_ && path == path_) {
        FileSignature now;
        if (StatFile(path, &now) && now == signature_) {
            return malformed_ ? ERROR_BADDB : ERROR_SUCCESS;
        }
    }
    // The storage of the tree dropped here holds the file read next: a
    // reload of a large registry then maps and touches no new pages.
    std::unique_ptr<Source> storage = std::move(tree_.source);
    Forget();
    if (!storage) {
        storage = std::make_unique<Source>();
    }
    storage->sections.clear();
    FileSignature signature;
    const LONG read = ReadFileText(path, &storage->text, &signature);
    if (read != ERROR_SUCCESS) {
        return read;
    }
    fileLoads.fetch_add(1, std::memory_order_relaxed);
    Tree fresh;
    std::string problem;
    // Running out of memory here leaves nothing loaded: the next use reads the file again.
    const bool wellFormed = LoadRegistryText(std::move(storage), &fresh, &problem);
    std::string refused = wellFormed ? std::string() : path + ": " + problem;
    path_ = path;
    signature_ = signature;
    valid_ = true;
    malformed_ = !wellFormed;
    problem_ = std::move(refused);
    if (!wellFormed) {
        return ERROR_BADDB;
    }
    tree_ = std::move(fresh);
    return ERROR_SUCCESS;
}

LONG Store::Begin(bool savepoint) noexcept
{
    mutex_.lock();
    try {
        if (depth_ == 0) {
            std::string path;
            LONG result = RegistryFilePath(&path) ? lock_.Acquire(path) : ERROR_PATH_NOT_FOUND;
            if (result == ERROR_SUCCESS) {
                // Another process may have written since we last looked;
                // signatures can repeat, so read again under the lock.
                result = Refresh(true);
            }
            if (result != ERROR_SUCCESS) {
                lock_.Release();
                mutex_.unlock();
                return result;
            }
            dirty_ = false;
        }
        // The outermost batch rolls back by reading the untouched file again.
        const bool nested = savepoint && depth_ > 0;
        savepoints_.push_back(Savepoint{nested, journal_.Mark(), dirty_});
        if (nested) {
            ++nested_;
            journal_.Record(true);
        }
    } catch (const std::bad_alloc&) {
        if (depth_ == 0) {
            lock_.Release();
        }
        mutex_.unlock();
        return ERROR_OUTOFMEMORY;
    }
    ++depth_;
    return ERROR_SUCCESS;
}

LONG Store::EndBatch(bool commit) noexcept
{
    std::lock_guard guard(mutex_);
    if (depth_ == 0) {
        return ERROR_INVALID_PARAMETER;
    }
    const Savepoint savepoint = savepoints_.back();
    if (!commit) {
        if (savepoint.nested) {
            journal_.UndoTo(savepoint.mark);
            dirty_ = savepoint.dirty;
        } else if (depth_ == 1) {
            Forget();
            dirty_ = false;
        } else {
            // A single failed change inside a batch may have changed part of
            // the tree; keep the file in step with memory.
            dirty_ = true;
        }
    }
    if (savepoint.nested && --nested_ == 0) {
        journal_.Record(false);
        journal_.Discard();
    }
    savepoints_.pop_back();
    --depth_;
    LONG result = ERROR_SUCCESS;
    if (depth_ == 0) {
        if (dirty_) {
            try {
                result = ReplaceFileText(path_, FormatRegistryText(tree_), signature_);
            } catch (const std::bad_alloc&) {
                result = ERROR_OUTOFMEMORY;
            }
            if (result == ERROR_SUCCESS) {
                // Counted before returning: from then on every process sees the write.
                lock_.CountChange();
                fileWrites.fetch_add(1, std::memory_order_relaxed);
                StatFile(path_, &signature_);
            } else {
                Forget();
            }
        }
        dirty_ = false;
        lock_.Release();
    }
    // The lock taken by the matching BeginBatch.
    mutex_.unlock();
    return result;
}

std::string Store::Problem()
{
    std::lock_guard guard(mutex_);
    if (depth_ == 0) {
        Refresh(false);
    }
    return malformed_ ? problem_ : std::string();
}

} // namespace corvane::registry
