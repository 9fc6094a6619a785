// The class object of one class: IClassFactory over the class's create
// function. The module caches one per class; only the references clients
// hold keep the module loaded.
#pragma once

#include "core/object/module_lock.h"
#include "server/class_table.h"

#include <corvane/platform/com_object.h>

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

    // The module lock follows the 1 <-> 2 boundary of the count without a
    // lock of its own: every reference a client holds was counted past 1
    // before it was handed out, so the lock can fall short only while a
    // DllGetClassObject of the cached reference is still in flight, while
    // its caller keeps the module loaded anyway.
    void CountRaisedTo(ULONG count) noexcept
    {
        if (count == 2) {
            core::LockModule();
        }
    }
    void CountLoweredTo(ULONG count) noexcept
    {
        if (count == 1) {
            core::UnlockModule();
        }
    }

    const ClassRow& row_;
};

} // namespace corvane::server
