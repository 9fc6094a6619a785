#include "server/instance_creation.h"

#include "server/aggregate_object.h"

namespace corvane::server {

core::PropertyObject* ConstructInstance(const ClassRow& row) noexcept
{
    core::PropertyObject* object = row.construct();
    if (!object) {
        return nullptr;
    }
    if (Failed(object->ConstructionResult())) {
        delete object;
        return nullptr;
    }
    object->SetMarkerInterface(row.identity->iid);
    return object;
}

HRESULT CreateClassInstance(const ClassRow& row, IUnknown* outer, REFIID iid, void** out) noexcept
{
    if (outer) {
        return AggregateObject::Create(row, outer, out);
    }
    core::PropertyObject* object = ConstructInstance(row);
    if (!object) {
        return E_OUTOFMEMORY;
    }
    // Final construction does nothing in this library, so the count goes
    // from 0 straight to the 1 of the reference the caller receives.
    const HRESULT hr = object->InternalQueryInterface(iid, out);
    if (Failed(hr)) {
        delete object;
    }
    return hr;
}

} // namespace corvane::server
