#include "properties/comm/item_name_property.h"

#include <corvane/host/host_interfaces.h>
#include <corvane/platform/hresult.h>

#include <string_view>

namespace corvane::properties {
namespace {

// A copy of `text` up to its first zero character; null stays null.
HRESULT CopyUpToZero(BSTR text, Bstr* copy) noexcept
{
    copy->Reset();
    if (text == nullptr) {
        return S_OK;
    }
    *copy = Bstr::Copy(std::u16string_view(text));
    return copy->ok() ? S_OK : E_OUTOFMEMORY;
}

// Exact comparison in which null equals only null.
bool SameName(const Bstr& a, const Bstr& b) noexcept
{
    if (!a.ok() || !b.ok()) {
        return !a.ok() && !b.ok();
    }
    return a.view() == b.view();
}

} // namespace

HRESULT CorvaneNameProperty::ValidateValue(const VARIANT* value, LONG* status) noexcept
{
    if (value == nullptr || status == nullptr) {
        return E_FAIL;
    }
    *status = StatusRejected;
    if (value->vt != VT_BSTR) {
        return E_FAIL;
    }
    Bstr current;
    Bstr candidate;
    CORVANE_RETURN_IF_FAILED(CopyUpToZero(Value.vt == VT_BSTR ? Value.bstrVal : nullptr, &current));
    CORVANE_RETURN_IF_FAILED(CopyUpToZero(value->bstrVal, &candidate));
    if (SameName(current, candidate)) {
        *status = StatusAccepted;
        return S_OK;
    }
    ComPtr<IHaxMloHostItem> item;
    if (Failed(host::QueryHostInterface(Site, &item))) {
        return E_FAIL;
    }
    LONG scope = 0;
    CORVANE_RETURN_IF_FAILED(item->GetNameScope(&scope));
    LONG allowed = 0;
    CORVANE_RETURN_IF_FAILED(item->ReserveName(value->bstrVal, scope, &allowed));
    if (allowed != 0) {
        *status = StatusAccepted;
        LONG answer = 0;
        CORVANE_RETURN_IF_FAILED(item->ReleaseName(current.get(), &answer));
    }
    return S_OK;
}

HRESULT CorvaneNameProperty::SetValueAndNotify(VARIANT* newValue, VARIANT* status) noexcept
{
    CORVANE_RETURN_IF_FAILED(PropertyObject::SetValueAndNotify(newValue, status));
    return status->bVal != StatusAccepted ? PROP_E_NAMEREJECTED : S_OK;
}

HRESULT CorvaneNameProperty::Terminate() noexcept
{
    ComPtr<IHaxMloHostItem> item;
    if (Site && Succeeded(host::QueryHostInterface(Site, &item))) {
        Bstr name;
        if (Succeeded(CopyUpToZero(Value.vt == VT_BSTR ? Value.bstrVal : nullptr, &name))) {
            LONG answer = 0;
            item->ReleaseName(name.get(), &answer);
        }
    }
    const HRESULT hr = PropertyObject::Terminate();
    item.Reset();
    return hr;
}

} // namespace corvane::properties
