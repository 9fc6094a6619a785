#include "properties/comm/host_range_properties.h"

#include "core/text/value_text.h"

#include <corvane/host/host_interfaces.h>
#include <corvane/platform/hresult.h>
#include <corvane/platform/variant.h>

namespace corvane::properties {

using host::QueryHostInterface;

ULONG NumberOfRegistersProperty::HostRegisterCount() noexcept
{
    ComPtr<IHaxMloHostDeviceAddressing> addressing;
    if (Failed(QueryHostInterface(Site, &addressing))) {
        return 0;
    }
    ULONG count = 0;
    // A failed call counts as no count, whatever it wrote.
    return Succeeded(addressing->GetRegisterCount(0, &count)) ? count : 0;
}

HRESULT NumberOfRegistersProperty::ValidateValue(const VARIANT* value, LONG* status) noexcept
{
    if (value == nullptr || status == nullptr) {
        return E_FAIL;
    }
    *status = StatusRejected;
    const ULONG count = HostRegisterCount();
    if (count == 0) {
        *status = StatusAccepted;
        return S_OK;
    }
    RangeMax = static_cast<LONG>(count);
    return RangeProperty::ValidateValue(value, status);
}

HRESULT NumberOfRegistersProperty::GetAttribute(LONG code, LONG reserved, VARIANT* first, VARIANT* second) noexcept
{
    if (code != AttrDescription) {
        return RangeProperty::GetAttribute(code, reserved, first, second);
    }
    if (first == nullptr) {
        return E_FAIL;
    }
    const Bstr description = LoadText(DescriptionId);
    if (!description.ok()) {
        return E_OUTOFMEMORY;
    }
    core::TextBuffer text;
    text.Append(description.view());
    const ULONG count = HostRegisterCount();
    if (count != 0) {
        // Both bounds unsigned: a count above 2147483647 never shows negative.
        text.Append(u" (");
        text.AppendDecimal(static_cast<ULONG>(RangeMin));
        text.Append(u" - ");
        text.AppendDecimal(count);
        text.Append(u")");
    }
    VariantInit(first);
    first->vt = VT_BSTR;
    const HRESULT hr = text.ToBstr(&first->bstrVal);
    if (Failed(hr)) {
        VariantInit(first);
    }
    return hr;
}

HRESULT CorvanePriorityProperty::GetAttribute(LONG code, LONG reserved, VARIANT* first, VARIANT* second) noexcept
{
    if (code != AttrApplicable) {
        return RangeProperty::GetAttribute(code, reserved, first, second);
    }
    if (first == nullptr) {
        return E_FAIL;
    }
    bool applies = false;
    CORVANE_RETURN_IF_FAILED(FollowsNoMaster(&applies));
    VariantInit(first);
    first->vt = VT_BOOL;
    first->boolVal = applies ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CorvanePriorityProperty::FollowsNoMaster(bool* applies) noexcept
{
    ComPtr<IHaxMloHostItemProperties> item;
    if (Failed(QueryHostInterface(Site, &item))) {
        return E_FAIL;
    }
    // Held from the start, so that an object written by a failing call is released too.
    ComPtr<IUnknown> object;
    CORVANE_RETURN_IF_FAILED(item->GetPropertyObject(IHaxMloHostItemProperties::FollowsMaster, object.Out()));
    ComPtr<IHaxMloProperty> followsMaster;
    if (Failed(QueryHostInterface(object.get(), IID_IHaxMloProperty, &followsMaster))) {
        return E_FAIL;
    }
    // Zeroed, so that an answer that writes nothing reads as 0.
    Variant applicable;
    Variant unused;
    applicable.llVal = 0;
    CORVANE_RETURN_IF_FAILED(followsMaster->GetAttribute(AttrApplicable, 0, applicable.ptr(), unused.ptr()));
    if (applicable.iVal == 0) {
        *applies = false;
        return S_OK;
    }
    Variant on;
    on.llVal = 0;
    CORVANE_RETURN_IF_FAILED(followsMaster->GetValue(on.ptr()));
    *applies = on.iVal == 0;
    return S_OK;
}

} // namespace corvane::properties
