#include "properties/comm/component_classes.h"

#include <corvane/host/component_interfaces.h>
#include <corvane/platform/com.h>
#include <corvane/platform/hresult.h>

namespace corvane::properties {
namespace {

// What a class that cannot be created means to the property.
enum class CreationFailure { Fails, Rejects };

// Status 0 when the ProgID text of `value` names a class whose new instance
// offers `required`, 129 when it names no class or the instance lacks the
// interface. A class that cannot be created is E_FAIL or 129, as `failure`
// says. The instance is released before returning.
HRESULT ValidateComponent(const VARIANT* value, LONG* status, REFIID required, CreationFailure failure) noexcept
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
    ComPtr<IUnknown> offered;
    const HRESULT asked = instance->QueryInterface(required, offered.OutVoid());
    if (Failed(asked)) {
        // A refusal hands nothing out, whatever the instance wrote.
        offered.Detach();
    }
    *status = Succeeded(asked) && offered ? StatusAccepted : StatusRejected;
    return S_OK;
}

} // namespace

HRESULT CorvaneDispatchProperty::ValidateValue(const VARIANT* value, LONG* status) noexcept
{
    return ValidateComponent(value, status, IHaxMloDispatchComponent::Iid, CreationFailure::Fails);
}

HRESULT CorvaneSamplingPlanProperty::ValidateValue(const VARIANT* value, LONG* status) noexcept
{
    return ValidateComponent(value, status, IHaxMloSamplingPlanComponent::Iid, CreationFailure::Rejects);
}

} // namespace corvane::properties
