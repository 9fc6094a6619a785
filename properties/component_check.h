// The check of the properties that name a component class: the class is
// created and asked for the component's interface. Shared by both builds,
// which differ only in their rejection status.
#pragma once

#include <corvane/core/property_interfaces.h>
#include <corvane/platform/com.h>
#include <corvane/platform/com_ptr.h>
#include <corvane/platform/hresult.h>

namespace corvane::properties {

// What a class that cannot be created means to the property.
enum class CreationFailure { Fails, Rejects };

// Status 0 when the ProgID text of `value` names a class whose new instance
// offers interface `Required`, `rejected` (the build's rejection status)
// when it names no class or the instance lacks the interface. A class that
// cannot be created is E_FAIL or `rejected`, as `failure` says. The instance
// is released before returning.
template <typename Required>
HRESULT ValidateComponent(const VARIANT* value, LONG* status, CreationFailure failure, BYTE rejected) noexcept
{
    if (value == nullptr || status == nullptr || value->vt != VT_BSTR) {
        return E_FAIL;
    }
    CLSID clsid = GUID_NULL;
    const HRESULT named = CLSIDFromString(value->bstrVal != nullptr ? value->bstrVal : u"", &clsid);
    // Running out of memory while looking the name up says nothing about it.
    if (named == E_OUTOFMEMORY) {
        return named;
    }
    if (named != S_OK) {
        *status = rejected;
        return S_OK;
    }
    ComPtr<IUnknown> instance;
    const HRESULT created = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, instance.OutVoid());
    if (Failed(created) || !instance) {
        instance.Reset();
        if (failure == CreationFailure::Fails) {
            return E_FAIL;
        }
        *status = rejected;
        return S_OK;
    }
    *status = instance.TryQuery<Required>() ? StatusAccepted : rejected;
    return S_OK;
}

} // namespace corvane::properties
