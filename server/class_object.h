// The class object of one class: IClassFactory over the class's create
// function. The module caches one per class; only the references clients
// hold keep the module loaded.
#pragma once

#include "server/class_table.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <new>

namespace corvane::server {

class ClassObject final : public IClassFactory {
public:
    // A new class object for `row`, returned through `*out` with the one
    // reference the module's cache holds.
    static HRESULT Create(const ClassRow& row, IUnknown** out) noexcept;

    ClassObject(const ClassObject&) = delete;
    ClassObject& operator=(const ClassObject&) = delete;

    HRESULT QueryInterface(REFIID iid, void** out) noexcept override;
    // Raising the count to 2 locks the module, lowering it to 1 unlocks it.
    ULONG AddRef() noexcept override;
    ULONG Release() noexcept override;

    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) noexcept override;
    HRESULT LockServer(BOOL lock) noexcept override;

private:
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* block) noexcept;

    explicit ClassObject(const ClassRow& row) noexcept : row_(row) {}
    ~ClassObject() = default;

    // The lock makes each change and its module-lock transition one step;
    // the count itself still changes atomically.
    std::mutex countLock_;
    std::atomic<ULONG> references_{0};
    const ClassRow& row_;
};

} // namespace corvane::server
