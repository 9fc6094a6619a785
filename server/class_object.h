// The class object of one class: IClassFactory over the class's create
// function. The module caches one per class, with the one reference of the
// object's own count, until the module is unloaded; only the references
// clients hold keep the module loaded.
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
    // Gives up the cache's reference of a class object made by Create.
    static void Discard(IUnknown* cached) noexcept;
    // The class object that Create answered as `cached`.
    static ClassObject* FromCached(IUnknown* cached) noexcept
    {
        return static_cast<ClassObject*>(static_cast<IClassFactory*>(cached));
    }

    // IClassFactory, the interface activation asks for, answered before the
    // list is searched and counted without a virtual call; the answer is
    // the list's.
    HRESULT QueryInterface(REFIID iid, void** out) noexcept override
    {
        if (out != nullptr && IsEqualIID(iid, IID_IClassFactory)) {
            AddRef();
            *out = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        return ComObject::QueryInterface(iid, out);
    }

    // A client reference locks the module while any is taken, and counts
    // without a read-modify-write: the object lives on in the cache
    // whatever the clients do, so no release needs to know whether it was
    // the last. The answers are the count of a client's only reference, as
    // nobody learns the true count without stopping every thread (they are
    // for diagnostics only).
    ULONG AddRef() noexcept override
    {
        clients_.Take();
        return 2;
    }
    ULONG Release() noexcept override
    {
        clients_.Give();
        return 1;
    }

    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) noexcept override;
    HRESULT LockServer(BOOL lock) noexcept override;

private:
    friend ComObject;

    explicit ClassObject(const ClassRow& row) noexcept : row_(row) {}
    ~ClassObject() = default;

    const ClassRow& row_;
    core::ModuleHold clients_;
};

} // namespace corvane::server
