// Construction, attachment, the record and value updates of the version-1 root.
#include "core/v1/property_object.h"

#include "core/object/record_copies.h"
#include "core/text/bstr_text.h"

#include <corvane/host/query_host.h>
#include <corvane/platform/hresult.h>

namespace corvane::core::v1 {

PropertyObject::PropertyObject() noexcept
{
    // The key name starts as VT_BSTR with a null text.
    Status.vt = VT_UI1;
    Status.bVal = StatusRejected;
}

PropertyObject::~PropertyObject()
{
    // A host that never called Terminate would otherwise keep a reference
    // from a destroyed object forever.
    Site.Reset();
    Status.Clear();
    Value.Clear();
    KeyName.Clear();
}

void PropertyObject::SetKeyName(const OLECHAR* name) noexcept
{
    Bstr text = Bstr::Copy(name);
    if (!text.ok()) {
        NoteConstructionFailure(E_OUTOFMEMORY);
        return;
    }
    KeyName.Clear();
    PutText(std::move(text), &KeyName);
}

void PropertyObject::NoteConstructionFailure(HRESULT hr) noexcept
{
    if (Failed(hr) && Succeeded(ConstructionResult_)) {
        ConstructionResult_ = hr;
    }
}

void* PropertyObject::FindInterfaceFirst(REFIID iid) noexcept
{
    void* found = FindMarkerInterface(iid);
    return found != nullptr ? found : FindBaseInterface(iid);
}

void* PropertyObject::FindMarkerInterface(REFIID iid) noexcept
{
    return HasMarker_ && IsEqualIID(iid, MarkerIid_) ? Identity() : nullptr;
}

void* PropertyObject::FindBaseInterface(REFIID) noexcept
{
    return nullptr;
}

HRESULT PropertyObject::Initialize(IUnknown* site) noexcept
{
    if (Site || Failed(host::QueryHostInterface(site, IID_IUnknown, &Site))) {
        return E_FAIL;
    }
    LONG status = StatusRejected;
    return Succeeded(RevalidateValue(&status)) ? S_OK : E_FAIL;
}

HRESULT PropertyObject::Terminate() noexcept
{
    Site.Reset();
    return S_OK;
}

HRESULT PropertyObject::GetDefinition(VARIANT* keyName, VARIANT* value, VARIANT* status) noexcept
{
    return CopyDefinition(KeyName, Value, Status, keyName, value, status);
}

void PropertyObject::StoreStatus(LONG status) noexcept
{
    Status.vt = VT_UI1;
    Status.bVal = static_cast<BYTE>(status & 0xFF);
}

void PropertyObject::ReportStatus(LONG status, VARIANT* out) noexcept
{
    StoreStatus(status);
    VariantInit(out);
    out->vt = VT_UI1;
    out->bVal = Status.bVal;
}

HRESULT PropertyObject::SetValueAndNotify(VARIANT* newValue, VARIANT* status) noexcept
{
    if (!newValue || !status || newValue->vt != Value.vt) {
        return E_FAIL;
    }
    // Copied aside first, so that a failed copy leaves the value as it was.
    Variant copy;
    if (Failed(VariantCopy(&copy, newValue))) {
        return E_FAIL;
    }
    Value = std::move(copy);
    LONG verdict = StatusRejected;
    const HRESULT validated = ValidateValue(&Value, &verdict);
    StoreStatus(verdict);
    if (Failed(validated)) {
        return E_FAIL;
    }
    ReportStatus(verdict, status);
    return S_OK;
}

HRESULT PropertyObject::RevalidateValue(LONG* status) noexcept
{
    if (status == nullptr) {
        return E_FAIL;
    }
    const HRESULT hr = ValidateValue(&Value, status);
    StoreStatus(*status);
    return hr;
}

} // namespace corvane::core::v1
