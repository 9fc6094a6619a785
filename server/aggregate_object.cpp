/*
 * Builds a property object for use inside another COM object and ties the two lifetimes together.
 * Create makes the wrapper first, then the contained object from its class row, points that object
 * at the controlling unknown, and hands out the wrapper's own IUnknown. Later interface requests
 * that reach QueryInterfaceAfterList are passed to the contained object, which the wrapper owns
 * and deletes in its destructor.
 */
#include "server/aggregate_object.h"

#include "server/instance_creation.h"

namespace corvane::server {

AggregateObject::~AggregateObject()
{
    delete contained_;
}

HRESULT AggregateObject::Create(const ClassRow& row, IUnknown* outer, void** out) noexcept
{
    auto* aggregate = new (std::nothrow) AggregateObject();
    if (!aggregate) {
        return E_OUTOFMEMORY;
    }
    aggregate->contained_ = ConstructInstance(row);
    if (!aggregate->contained_) {
        // contained_ is null on this path, and deleting a null pointer does nothing, so the
        // destructor can run as usual.
        delete aggregate;
        return E_OUTOFMEMORY;
    }
    // Must come before any interface of the contained object is handed out, since its IUnknown
    // calls are meant to go to the outer object from the first one on.
    aggregate->contained_->SetControllingUnknown(outer);
    // On success the reference taken here is the caller's, and it alone keeps the wrapper alive;
    // Create keeps none for itself.
    const HRESULT hr = aggregate->QueryInterface(IID_IUnknown, out);
    if (Failed(hr)) {
        // No reference was handed out, so nothing else will free the wrapper. Its destructor takes
        // the contained object along, which therefore must not be deleted here too.
        delete aggregate;
    }
    return hr;
}

// Uses InternalQueryInterface and not the contained object's QueryInterface, which would go to the
// controlling object and could lead back here.
HRESULT AggregateObject::QueryInterfaceAfterList(REFIID iid, void** out) noexcept
{
    return contained_->InternalQueryInterface(iid, out);
}

core::ModuleLock AggregateObject::TakeModuleLock() noexcept
{
    return contained_->TakeModuleLock();
}

} // namespace corvane::server
