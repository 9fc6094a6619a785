// Creation of property objects for a class object: plain, or contained in
// an aggregate whose controlling object is the caller's. Written once for
// every root: a class of either build provides ConstructionResult,
// SetMarkerInterface, SetControllingUnknown, InternalQueryInterface and
// TakeModuleLock.
#pragma once

#include "core/object/property_object.h"
#include "server/aggregate_object.h"
#include "server/class_identity.h"

#include <new>
#include <type_traits>

namespace corvane::server {

// A constructed object of class `Property` with the marker interface of
// `identity` set, at reference count 0; null when its allocation or that of
// a record field failed (a half-built object is destroyed again).
template <typename Property> Property* ConstructInstance(const ClassIdentity& identity) noexcept
{
    auto* object = new (std::nothrow) Property();
    if (!object) {
        return nullptr;
    }
    if constexpr (std::is_base_of_v<core::PropertyObject, Property>) {
        // No class between the version-2 root and Property declares
        // FormatValueText: its value texts can be formatted in place.
        constexpr bool kRootValueText = std::is_same_v<decltype(&Property::FormatValueText),
                                                       decltype(&core::PropertyObject::FormatValueText)>;
        if (kRootValueText) {
            object->MarkRootValueText();
        }
    }
    if (Failed(object->ConstructionResult())) {
        delete object;
        return nullptr;
    }
    object->SetMarkerInterface(identity.iid);
    return object;
}

// The create function of a class: a plain instance answering `iid` when
// `outer` is null, else an aggregated one (`iid` is then IID_IUnknown and
// `*out` receives the aggregate's own unknown).
template <typename Property>
HRESULT CreateClassInstance(const ClassIdentity& identity, IUnknown* outer, REFIID iid, void** out) noexcept
{
    Property* object = ConstructInstance<Property>(identity);
    if (!object) {
        return E_OUTOFMEMORY;
    }
    if (outer) {
        return AggregateObject<Property>::Create(object, outer, out);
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
