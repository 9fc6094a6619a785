/*
 * Keeps one communication port as a name in Value, checks it with the host and lists the ports to
 * choose from. A name goes through LookUpPort to an id, and IsPortUsable turns the id back into
 * the host's own text for the port before asking whether it may be used. GetAttribute validates
 * the current value before RebuildChoices runs, and this order matters: a value emptied by the
 * check brings the no-port choice into the same list.
 */
#include "properties/comm/port_name_property.h"

#include "core/text/bstr_text.h"
#include "properties/host_array.h"

#include <corvane/host/host_interfaces.h>
#include <corvane/platform/hresult.h>

namespace corvane::properties {
namespace {

// The caption id of the no-port choice.
constexpr LONG kNoPortText = 61;

} // namespace

HRESULT LookUpPort(IHaxMloHostPorts& ports, Bstr* name, LONG* id) noexcept
{
    // The name is detached because the host may put another string in its place; attaching what
    // comes back, after a failure too, keeps one owner for it.
    BSTR text = name->Detach();
    const HRESULT hr = ports.GetPortId(&text, id);
    *name = Bstr::Attach(text);
    return hr;
}

HRESULT CorvanePortNameProperty::IsPortUsable(LONG id) noexcept
{
    ComPtr<IHaxMloHostPorts> ports;
    if (Failed(host::QueryHostInterface(Site, &ports))) {
        return E_FAIL;
    }
    Bstr text;
    if (Failed(ports->GetPortText(id, 0, text.Out()))) {
        return E_FAIL;
    }
    ComPtr<IHaxMloHostPortAccess> access;
    if (Failed(host::QueryHostInterface(Site, &access))) {
        return E_FAIL;
    }
    LONG usable = 0;
    if (Failed(access->IsPortUsable(text.get(), &usable))) {
        return E_FAIL;
    }
    // S_FALSE is a success code, so callers compare with S_OK; Succeeded would take a refused port
    // as usable.
    return usable != 0 ? S_OK : S_FALSE;
}

HRESULT CorvanePortNameProperty::ValidateValue(const VARIANT* value, LONG* status) noexcept
{
    if (value == nullptr || status == nullptr) {
        return E_FAIL;
    }
    *status = StatusRejected;
    ComPtr<IHaxMloHostPorts> ports;
    if (Failed(host::QueryHostInterface(Site, &ports))) {
        return E_FAIL;
    }
    if (value->vt != VT_BSTR) {
        return E_FAIL;
    }
    // GetAttribute passes Value itself, so the name is copied before the lookup may replace it and
    // Value.Clear frees the original.
    Bstr name = core::CopyBstrText(value->bstrVal);
    if (!name.ok()) {
        return E_OUTOFMEMORY;
    }
    LONG id = 0;
    if (Failed(LookUpPort(*ports.get(), &name, &id))) {
        return E_FAIL;
    }
    if (id == 0) {
        // The host no longer knows the port: the property holds none.
        Bstr empty = Bstr::Copy(u"");
        // The empty text is allocated before Value is cleared, so running out of memory leaves the
        // old value whole.
        if (!empty.ok()) {
            return E_OUTOFMEMORY;
        }
        Value.Clear();
        Value.vt = VT_BSTR;
        Value.bstrVal = empty.Detach();
        return S_OK;
    }
    if (IsPortUsable(id) == S_OK) {
        *status = StatusAccepted;
    }
    return S_OK;
}

HRESULT CorvanePortNameProperty::GetAttribute(LONG code, LONG reserved, VARIANT* first, VARIANT* second) noexcept
{
    // Only its lasting effect matters: an unknown current port is dropped.
    LONG status = StatusRejected;
    ValidateValue(&Value, &status);
    if (code != AttrChoices || !ClearChoices()) {
        return PropertyObject::GetAttribute(code, reserved, first, second);
    }
    CORVANE_RETURN_IF_FAILED(RebuildChoices());
    return PropertyObject::GetAttribute(code, reserved, first, second);
}

HRESULT CorvanePortNameProperty::RebuildChoices() noexcept
{
    ComPtr<IHaxMloHostPorts> ports;
    if (Failed(host::QueryHostInterface(Site, &ports))) {
        return E_FAIL;
    }
    Variant names;
    Variant ids;
    if (Failed(ports->GetPortList(&names, &ids))) {
        return E_FAIL;
    }
    // Names of another type count as no names; ids of another type fail to
    // read as a missing array does.
    HostArrayView nameView;
    // The views are declared after the VARIANTs and so are destroyed first: a SAFEARRAY cannot be
    // destroyed while its data is locked.
    HostArrayView idView;
    const LONG count = Succeeded(nameView.OpenTexts(names)) ? static_cast<LONG>(nameView.size()) : 0;
    idView.OpenIds(ids);
    if (core::IsEmptyText(Value.vt == VT_BSTR ? Value.bstrVal : nullptr)) {
        VARIANT noPort{};
        noPort.vt = VT_BSTR;
        noPort.bstrVal = SysAllocString(u"");
        const HRESULT added = noPort.bstrVal != nullptr ? AddChoiceById(kNoPortText, noPort) : E_OUTOFMEMORY;
        VariantClear(&noPort);
        if (Failed(added)) {
            return E_FAIL;
        }
    }
    for (LONG i = 0; i < count; ++i) {
        LONG id = 0;
        CORVANE_RETURN_IF_FAILED(idView.IdAtIndex(i, &id));
        Bstr name;
        CORVANE_RETURN_IF_FAILED(nameView.TextAtIndex(i, name.Out()));
        // A port the host cannot judge is left out like a refused one, without ending the list.
        if (IsPortUsable(id) == S_OK) {
            VARIANT choice{};
            choice.vt = VT_BSTR;
            // The choice only borrows the string that name owns and frees, so it is not cleared as
            // noPort is.
            choice.bstrVal = name.get();
            if (Failed(AddChoice(name.get(), choice))) {
                return E_FAIL;
            }
        }
    }
    return S_OK;
}

} // namespace corvane::properties
