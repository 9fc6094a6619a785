#include "properties/comm/component_classes.h"

#include <corvane/host/component_interfaces.h>
#include <corvane/platform/com.h>
#include <corvane/platform/hresult.h>

namespace corvane::properties {
namespace {

// What a class that cannot be created means to the property.
enum class CreationFailure { Fails, Rejects };

// Status 0 when the ProgID text of `value` names a class whose new instance
// offers interface `Required`, 129 when it names no class or the instance
// lacks the interface. A class that cannot be created is E_FAIL or 129, as
// `failure` says. The instance is released before returning.
template <typename Required>
HRESULT ValidateComponent(const VARIANT* value, LONG* status, CreationFailure failure) noexcept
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
        *status = StatusRejected;
        return S_OK;
    }
    ComPtr<IUnknown> instance;
    const HRESULT created = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, instance.OutVoid());
    if (Failed(created) || !instance) {
        instance.Reset();
        if (failure == CreationFailure::Fails) {
            return E_FAIL;
        }
        *status = StatusRejected;
        return S_OK;
    }
    *status = instance.TryQuery<Required>() ? StatusAccepted : StatusRejected;
    return S_OK;
}

} // namespace

HRESULT CorvaneDispatchProperty::ValidateValue(const VARIANT* value, LONG* status) noexcept
{
    return ValidateComponent<IHaxMloDispatchComponent>(value, status, CreationFailure::Fails);
}

HRESULT CorvaneSamplingPlanProperty::ValidateValue(const VARIANT* value, LONG* status) noexcept
{
    return ValidateComponent<IHaxMloSamplingPlanComponent>(value, status, CreationFailure::Rejects);
}

} // namespace corvane::properties
