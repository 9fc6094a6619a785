// The aggregate wrapper: holds the reference count and the non-delegating
// unknown of an aggregated property object, whose own IUnknown calls go to
// the controlling object. One wrapper type per type held: the root of a
// version-2 class (AggregatedAs), another class as itself.
#pragma once

#include <corvane/platform/com_object.h>

namespace corvane::server {

template <typename Property> class AggregateObject final : public ComObject<AggregateObject<Property>, IUnknown> {
public:
    // A new aggregate holding `contained` (constructed, count 0; owned from
    // now on, also on failure) for `outer`; `*out` receives the aggregate's
    // own unknown at reference count 1.
    static HRESULT Create(Property* contained, IUnknown* outer, void** out) noexcept
    {
        auto* aggregate = new (std::nothrow) AggregateObject();
        if (!aggregate) {
            delete contained;
            return E_OUTOFMEMORY;
        }
        aggregate->contained_ = contained;
        contained->SetControllingUnknown(outer);
        const HRESULT hr = aggregate->InternalQueryFirstReference(IID_IUnknown, out);
        if (Failed(hr)) {
            delete aggregate;
        }
        return hr;
    }

private:
    friend ComObject<AggregateObject<Property>, IUnknown>;

    AggregateObject() noexcept = default;
    // Destroys the contained object.
    ~AggregateObject() { delete contained_; }

    // Every request but IUnknown goes to the contained object's list; what
    // it hands out counts on the controlling object.
    HRESULT QueryInterfaceAfterList(REFIID iid, void** out) noexcept
    {
        return contained_->InternalQueryInterface(iid, out);
    }
    // The contained object's module lock outlasts the wrapper's memory.
    auto TakeModuleLock() noexcept { return contained_->TakeModuleLock(); }

    Property* contained_ = nullptr;
};

} // namespace corvane::server
