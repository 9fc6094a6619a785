// The class object of one class: IClassFactory over the class's create
// function. The module caches one per class; only the references clients
// hold keep the module loaded.
#pragma once

#include "server/class_table.h"

#include <corvane/platform/com_object.h>

#include <mutex>

namespace corvane::server {

class ClassObject final : public ComObject<ClassObject, IClassFactory> {
public:
    // A new class object for `row`, returned through `*out` with the one
    // reference the module's cache holds.
    static HRESULT Create(const ClassRow& row, IUnknown** out) noexcept;

    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) noexcept override;
    HRESULT LockServer(BOOL lock) noexcept override;

private:
    friend ComObject;

    explicit ClassObject(const ClassRow& row) noexcept : row_(row) {}
    ~ClassObject() = default;

    // The lock makes each change of the count and its module-lock
    // transition one step: raising the count to 2 locks the module,
    // lowering it to 1 unlocks it.
    std::unique_lock<std::mutex> LockReferenceCount() noexcept { return std::unique_lock(countLock_); }
    void CountRaisedTo(ULONG count) noexcept;
    void CountLoweredTo(ULONG count) noexcept;

    std::mutex countLock_;
    const ClassRow& row_;
};

} // namespace corvane::server
