// Creation of property objects for a class object: plain, or contained in
// an aggregate whose controlling object is the caller's. Written once for
// every root: a class of either build provides ConstructionResult,
// SetMarkerInterface, SetControllingUnknown, InternalQueryFirstReference and
// TakeModuleLock.
#pragma once

#include "core/object/property_object.h"
#include "server/aggregate_object.h"
#include "server/class_identity.h"

#include <new>
#include <type_traits>

namespace corvane::server {

// A new object of class T (null when out of memory). A version-2 object
// learns here whether T formats value texts and reads assignments as its
// root does.
template <typename T> T* NewProperty() noexcept
{
    T* object = new (std::nothrow) T();
    if constexpr (std::is_base_of_v<core::PropertyObject, T>) {
        // No class between the root and T declares FormatValueText.
        constexpr bool kRootValueText =
            std::is_same_v<decltype(&T::FormatValueText), decltype(&core::PropertyObject::FormatValueText)>;
        if (kRootValueText && object) {
            object->MarkRootValueText();
        }
        // Nor MatchName, ParseValueText or TextToVariant.
        using Root = core::PropertyObject;
        constexpr bool kRootValueParse =
            std::is_same_v<decltype(&T::MatchName), decltype(&Root::MatchName)> &&
            std::is_same_v<decltype(&T::ParseValueText), decltype(&Root::ParseValueText)> &&
            std::is_same_v<decltype(&T::TextToVariant), decltype(&Root::TextToVariant)>;
        if (kRootValueParse && object) {
            object->MarkRootValueParse();
        }
    }
    return object;
}

// Constructs a version-2 object of class T, as a plain function.
using ConstructFunction = core::PropertyObject* (*)() noexcept;
template <typename T> core::PropertyObject* ConstructProperty() noexcept
{
    return NewProperty<T>();
}

// The type under which an aggregate holds an object of class T: the root,
// for a version-2 class, which inherits from it unchanged every member the
// aggregate calls (and destroys through its virtual destructor); so all of
// them share one wrapper type, with one vtable and one type record, where
// a wrapper per class would add its own to every load of the module.
template <typename T>
using AggregatedAs = std::conditional_t<std::is_base_of_v<core::PropertyObject, T>, core::PropertyObject, T>;

template <typename T> constexpr bool AggregatesAsItself() noexcept
{
    using Held = AggregatedAs<T>;
    return std::is_same_v<decltype(&T::InternalQueryInterface), decltype(&Held::InternalQueryInterface)> &&
           std::is_same_v<decltype(&T::SetControllingUnknown), decltype(&Held::SetControllingUnknown)> &&
           std::is_same_v<decltype(&T::TakeModuleLock), decltype(&Held::TakeModuleLock)>;
}

// Makes the new `object` (count 0, owned from now on; null when its
// allocation failed) an instance of the class `identity` names: a plain one
// answering `iid` when `outer` is null, else an aggregated one (`iid` is then
// IID_IUnknown and `*out` receives the aggregate's own unknown). An object
// whose constructor failed is destroyed again.
template <typename Property>
HRESULT CreateInstanceOf(Property* object, const ClassIdentity& identity, IUnknown* outer, REFIID iid,
                         void** out) noexcept
{
    if (!object) {
        return E_OUTOFMEMORY;
    }
    if (Failed(object->ConstructionResult())) {
        delete object;
        return E_OUTOFMEMORY;
    }
    object->SetMarkerInterface(identity.iid);
    if (outer) {
        static_assert(AggregatesAsItself<Property>(), "the class declares a member that its aggregate would miss");
        return AggregateObject<AggregatedAs<Property>>::Create(object, outer, out);
    }
    // Final construction does nothing in this library, so the count goes
    // from 0 straight to the 1 of the reference the caller receives.
    const HRESULT hr = object->InternalQueryFirstReference(iid, out);
    if (Failed(hr)) {
        delete object;
    }
    return hr;
}

// The create function of class T in a class table.
template <typename T>
HRESULT CreateClassInstance(const ClassIdentity& identity, IUnknown* outer, REFIID iid, void** out) noexcept
{
    return CreateInstanceOf(NewProperty<T>(), identity, outer, iid, out);
}

} // namespace corvane::server
