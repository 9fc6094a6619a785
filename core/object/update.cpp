// Validating and storing new values, and telling the host about them.
#include "core/object/property_object.h"

#include <corvane/host/host_interfaces.h>
#include <corvane/platform/hresult.h>

#include <utility>

namespace corvane::core {
namespace {

BYTE LowByte(LONG status) noexcept
{
    return static_cast<BYTE>(static_cast<ULONG>(status) & 0xFFu);
}

// The verdict is judged by the byte that is stored and handed out, so that
// Status and the status output never contradict what was stored (a verdict
// of 256 is byte 0, accepted; -1 is byte 255, rejected).
bool IsAcceptedByte(LONG status) noexcept
{
    return LowByte(status) < StatusRejectedFirst;
}

} // namespace

HRESULT PropertyObject::PutValue(VARIANT* newValue, VARIANT* status) noexcept
{
    if (newValue == nullptr || status == nullptr) {
        return E_FAIL;
    }
    if (newValue->vt != Value.vt) {
        return E_FAIL;
    }
    LONG verdict = StatusRejected;
    CORVANE_RETURN_IF_FAILED(ValidateValue(newValue, &verdict));
    if (IsAcceptedByte(verdict) && HoldsNoResource(newValue->vt)) {
        // Value has the same type, so it owns nothing either: no copy aside.
        *Value.ptr() = *newValue;
        Status.vt = VT_UI1;
        Status.bVal = LowByte(verdict);
    } else if (IsAcceptedByte(verdict)) {
        // Copied aside first: if the copy fails the old value and its status
        // stay, and the caller hears of the failure rather than a verdict.
        Variant accepted;
        CORVANE_RETURN_IF_FAILED(accepted.CopyFrom(*newValue));
        Value = std::move(accepted);
        Status.vt = VT_UI1;
        Status.bVal = LowByte(verdict);
    }
    status->vt = VT_UI1;
    status->bVal = LowByte(verdict);
    return S_OK;
}

HRESULT PropertyObject::SetValueAndNotify(VARIANT* newValue, VARIANT* status) noexcept
{
    CORVANE_RETURN_IF_FAILED(PutValue(newValue, status));
    SendValueChanged();
    return S_OK;
}

HRESULT PropertyObject::RevalidateValue(LONG* status) noexcept
{
    if (status == nullptr) {
        return E_FAIL;
    }
    // The value judged is a copy: a host that stores a new value while it
    // judges this one (calling back into the object) must not free the
    // text it is reading.
    Variant judged;
    CORVANE_RETURN_IF_FAILED(judged.CopyFrom(Value));
    const HRESULT hr = ValidateValue(judged.ptr(), status);
    Status.vt = VT_UI1;
    Status.bVal = LowByte(*status);
    return hr;
}

bool PropertyObject::IsAcceptedStatus(HRESULT hr, VARIANT status) noexcept
{
    return Succeeded(hr) && status.bVal < StatusRejectedFirst;
}

HRESULT PropertyObject::AcceptEveryValue(const VARIANT* value, LONG* status) noexcept
{
    if (value == nullptr || status == nullptr) {
        return E_FAIL;
    }
    *status = StatusAccepted;
    return S_OK;
}

void PropertyObject::SendValueChanged() noexcept
{
    ComPtr<IHaxMloHostValueChangeSink> sink;
    if (Failed(host::QueryHostInterface(Site, &sink))) {
        return;
    }
    // The host gets a copy, which a store it makes meanwhile cannot free;
    // without memory for one it still hears of the change.
    Variant sent;
    sink->ValueChanged(Index, Succeeded(sent.CopyFrom(Value)) ? *sent.ptr() : *Value.ptr());
}

} // namespace corvane::core
