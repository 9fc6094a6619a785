// The version-1 classes that ask the host or the system about their text:
// the item name, the port name and the IP address.
#include "core/text/ansi_text.h"
#include "properties/comm/port_name_property.h"
#include "properties/v1/v1_classes.h"

#include <corvane/host/host_interfaces.h>
#include <corvane/host/query_host.h>
#include <corvane/platform/hresult.h>
#include <corvane/platform/winsock.h>

#include <arpa/inet.h>

namespace corvane::properties::v1 {

using core::v1::StatusRejected;
using host::QueryHostInterface;

HRESULT CorvaneNameProperty::ValidateValue(const VARIANT* value, LONG* status) noexcept
{
    if (!value || !status) {
        return E_FAIL;
    }
    *status = StatusRejected;
    if (value->vt != VT_BSTR) {
        return E_FAIL;
    }
    ComPtr<IHaxMloHostItemIdentity> identity;
    CORVANE_RETURN_IF_FAILED(QueryHostInterface(Site, &identity));
    ULONG containerId = 0;
    ULONG itemId = 0;
    if (Failed(identity->GetContainerId(&containerId)) || Failed(identity->GetItemId(&itemId))) {
        return E_FAIL;
    }
    identity.Reset();
    ComPtr<IHaxMloHostNameCheck> check;
    CORVANE_RETURN_IF_FAILED(QueryHostInterface(Site, &check));
    // The name goes by a BSTR pointer, through which the host may free the
    // text and write another: it gets a copy of the value's text, never
    // the value's own, and whatever it leaves there is freed here.
    Bstr candidate;
    if (value->bstrVal != nullptr) {
        candidate = Bstr::Copy(BstrView(value->bstrVal));
        if (!candidate.ok()) {
            return E_FAIL;
        }
    }
    LONG allowed = 0;
    if (Failed(check->CheckName(containerId, itemId, candidate.InOut(), &allowed))) {
        return E_FAIL;
    }
    if (allowed != 0) {
        *status = StatusAccepted;
    }
    return S_OK;
}

HRESULT CorvaneNameProperty::SetValueAndNotify(VARIANT* newValue, VARIANT* status) noexcept
{
    if (!newValue || !status || newValue->vt != Value.vt) {
        return E_FAIL;
    }
    LONG verdict = StatusRejected;
    if (Failed(ValidateValue(newValue, &verdict))) {
        return E_FAIL;
    }
    HRESULT result = PROP_E_NAMEREJECTED;
    if (verdict == StatusAccepted) {
        Variant copy;
        if (Failed(VariantCopy(&copy, newValue))) {
            return E_FAIL;
        }
        Value = std::move(copy);
        result = S_OK;
    }
    ReportStatus(verdict, status);
    return result;
}

HRESULT CorvanePortNameProperty::ValidateValue(const VARIANT* value, LONG* status) noexcept
{
    if (!value || !status) {
        return E_FAIL;
    }
    *status = StatusRejected;
    ComPtr<IHaxMloHostPorts> ports;
    CORVANE_RETURN_IF_FAILED(QueryHostInterface(Site, &ports));
    if (value->vt != VT_BSTR) {
        return E_FAIL;
    }
    // The host may replace the text it is lent, so it gets a copy.
    Bstr name = Bstr::Copy(BstrView(value->bstrVal));
    if (!name.ok()) {
        return E_OUTOFMEMORY;
    }
    LONG portId = 0;
    if (Failed(LookUpPort(*ports.get(), &name, &portId))) {
        return E_FAIL;
    }
    if (portId == 0) {
        return S_OK;
    }
    Bstr portText;
    if (Failed(ports->GetPortText(portId, 0, portText.Out()))) {
        return E_FAIL;
    }
    ports.Reset();
    ComPtr<IHaxMloHostPortAccess> access;
    CORVANE_RETURN_IF_FAILED(QueryHostInterface(Site, &access));
    LONG usable = 0;
    if (Failed(access->IsPortUsable(portText.get(), &usable))) {
        return E_FAIL;
    }
    if (usable != 0) {
        *status = StatusAccepted;
    }
    return S_OK;
}

namespace {

// What inet_addr makes of `text` in the ANSI code page; false when the text
// cannot be converted.
HRESULT ReadInetAddress(BSTR text, ULONG* address) noexcept
{
    if (!text) {
        return E_FAIL;
    }
    core::AnsiText ansi;
    CORVANE_RETURN_IF_FAILED(ansi.Convert(text));
    *address = static_cast<ULONG>(inet_addr(ansi.c_str()));
    return S_OK;
}

constexpr ULONG kNoAddress = 0xFFFFFFFFu;

} // namespace

HRESULT CorvaneIpAddressProperty::ValidateValue(const VARIANT* value, LONG* status) noexcept
{
    if (!value || !status) {
        return E_FAIL;
    }
    *status = StatusRejected;
    if (value->vt != VT_BSTR) {
        return E_FAIL;
    }
    ULONG address = kNoAddress;
    CORVANE_RETURN_IF_FAILED(ReadInetAddress(value->bstrVal, &address));
    if (address != kNoAddress) {
        *status = StatusAccepted;
    }
    return S_OK;
}

HRESULT CorvaneIpAddressProperty::SetValueAndNotify(VARIANT* newValue, VARIANT* status) noexcept
{
    const HRESULT stored = PropertyObject::SetValueAndNotify(newValue, status);
    if (Value.vt != VT_BSTR) {
        return stored;
    }
    ULONG address = kNoAddress;
    CORVANE_RETURN_IF_FAILED(ReadInetAddress(Value.bstrVal, &address));
    ResolvedAddress = address;
    return stored;
}

HRESULT CorvaneIpAddressProperty::IpAddress(ULONG* pVal) noexcept
{
    if (!pVal) {
        return E_FAIL;
    }
    *pVal = ResolvedAddress;
    return S_OK;
}

void* CorvaneIpAddressProperty::FindMarkerInterface(REFIID iid) noexcept
{
    return IsEqualIID(iid, IHaxMloCorvaneIpAddressProperty::Iid) ? static_cast<IHaxMloCorvaneIpAddressProperty*>(this)
                                                                 : PropertyObject::FindMarkerInterface(iid);
}

} // namespace corvane::properties::v1
