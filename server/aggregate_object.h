// The aggregate wrapper: holds the reference count and the non-delegating
// unknown of an aggregated property object, whose own IUnknown calls go to
// the controlling object.
#pragma once

#include "server/class_table.h"

#include <corvane/platform/com_object.h>

namespace corvane::server {

class AggregateObject final : public ComObject<AggregateObject, IUnknown> {
public:
    // A new aggregate of the row's class for `outer`; `*out` receives its
    // own unknown at reference count 1.
    static HRESULT Create(const ClassRow& row, IUnknown* outer, void** out) noexcept;

private:
    friend ComObject;

    AggregateObject() noexcept = default;
    // Destroys the contained object.
    ~AggregateObject();

    // Every request but IUnknown goes to the contained object's list; what
    // it hands out counts on the controlling object.
    HRESULT QueryInterfaceAfterList(REFIID iid, void** out) noexcept;
    // The contained object's module lock outlasts the wrapper's memory.
    core::ModuleLock TakeModuleLock() noexcept;

    core::PropertyObject* contained_ = nullptr;
};

} // namespace corvane::server
