#include "properties/timing/redundancy_type.h"

#include "properties/timing/redundancy_settings.h"

#include <corvane/host/host_interfaces.h>
#include <corvane/platform/hresult.h>
#include <corvane/platform/nls.h>
#include <corvane/platform/safe_array.h>

#include <iterator>

namespace corvane::properties {
namespace {

struct Scheme {
    const OLECHAR* text;
    LONG captionId;
};

// Indexed by RedundancyScheme.
constexpr Scheme kSchemes[] = {
    {u"Primary/Backup", 346},
    {u"Active/Inactive", 347},
    {u"Master/Following", 348},
};
constexpr ULONG kSchemeCount = std::size(kSchemes);

} // namespace

HRESULT RedundancyType::MasterFollowingAllowed(LONG* allowed) noexcept
{
    *allowed = 0;
    ComPtr<IHaxMloHostDeviceSettings> settings;
    if (Failed(host::QueryHostInterface(Site, &settings))) {
        return E_FAIL;
    }
    return settings->GetMasterFollowingAllowed(allowed);
}

bool RedundancyType::ResetDisallowedScheme() noexcept
{
    if (Value.ulVal != SchemeMasterFollowing) {
        return false;
    }
    LONG allowed = 0;
    if (Succeeded(MasterFollowingAllowed(&allowed)) && allowed != 0) {
        return false;
    }
    Value.ulVal = SchemePrimaryBackup;
    return true;
}

HRESULT RedundancyType::GetValue(VARIANT* value) noexcept
{
    ResetDisallowedScheme();
    return PropertyObject::GetValue(value);
}

HRESULT RedundancyType::GetDefinition(VARIANT* keyName, VARIANT* value, VARIANT* status) noexcept
{
    const bool reset = ResetDisallowedScheme();
    const HRESULT hr = PropertyObject::GetDefinition(keyName, value, status);
    if (reset) {
        ReportChangedValue(hr, status);
    }
    return hr;
}

HRESULT RedundancyType::SetValueAndNotify(VARIANT* newValue, VARIANT* status) noexcept
{
    const HRESULT hr = PropertyObject::SetValueAndNotify(newValue, status);
    ReportChangedValue(hr, status);
    return hr;
}

HRESULT RedundancyType::ValidateValue(const VARIANT* value, LONG* status) noexcept
{
    if (value == nullptr || status == nullptr) {
        return E_FAIL;
    }
    *status = StatusRejected;
    if (value->ulVal >= kSchemeCount) {
        return S_OK;
    }
    *status = StatusAccepted;
    if (value->ulVal != SchemeMasterFollowing) {
        return S_OK;
    }
    LONG allowed = 0;
    CORVANE_RETURN_IF_FAILED(MasterFollowingAllowed(&allowed));
    if (allowed == 0) {
        *status = StatusRejected;
    }
    return S_OK;
}

HRESULT RedundancyType::TextToVariant(BSTR* text, VARIANT* out, VARTYPE) noexcept
{
    if (text == nullptr || out == nullptr) {
        return E_FAIL;
    }
    VariantClear(out);
    out->vt = VT_UI4;
    out->ulVal = SchemePrimaryBackup;
    if (*text == nullptr) {
        return S_OK;
    }
    for (ULONG scheme = 0; scheme < kSchemeCount; ++scheme) {
        if (CorvaneCompareNoCaseW(*text, kSchemes[scheme].text) == 0) {
            out->ulVal = scheme;
            break;
        }
    }
    return S_OK;
}

HRESULT RedundancyType::FormatValueText(VARIANT value, BSTR* out) noexcept
{
    if (out == nullptr) {
        return E_FAIL;
    }
    if (value.ulVal >= kSchemeCount) {
        return PropertyObject::FormatValueText(value, out);
    }
    Bstr text = Bstr::Copy(kSchemes[value.ulVal].text);
    if (!text.ok()) {
        return E_OUTOFMEMORY;
    }
    *out = text.Detach();
    return S_OK;
}

HRESULT RedundancyType::GetAttribute(LONG code, LONG reserved, VARIANT* first, VARIANT* second) noexcept
{
    switch (code) {
    case AttrChoices:
        return GetSchemeChoices(first, second);
    case AttrApplicable:
        return AnswerHostApplicability(Site.get(), HostApplicability::RedundantDevices, first);
    default:
        return PropertyObject::GetAttribute(code, reserved, first, second);
    }
}

HRESULT RedundancyType::GetSchemeChoices(VARIANT* first, VARIANT* second) noexcept
{
    if (first == nullptr || second == nullptr) {
        return E_FAIL;
    }
    LONG allowed = 0;
    CORVANE_RETURN_IF_FAILED(MasterFollowingAllowed(&allowed));
    if (allowed == 0 && Value.ulVal == SchemeMasterFollowing) {
        Value.ulVal = SchemePrimaryBackup;
    }
    const ULONG count = allowed != 0 ? kSchemeCount : SchemeMasterFollowing;
    // Both lists are complete before the caller's VARIANTs are touched.
    SafeArrayPtr captions = SafeArrayPtr::Vector(VT_BSTR, count);
    SafeArrayPtr values = SafeArrayPtr::Vector(VT_VARIANT, count);
    if (!captions.ok() || !values.ok()) {
        return E_OUTOFMEMORY;
    }
    for (LONG i = 0; i < static_cast<LONG>(count); ++i) {
        Bstr caption = LoadText(kSchemes[i].captionId);
        if (!caption.ok()) {
            return E_OUTOFMEMORY;
        }
        Variant value;
        value.vt = VT_UI4;
        value.ulVal = static_cast<ULONG>(i);
        CORVANE_RETURN_IF_FAILED(SafeArrayPutElement(captions.get(), &i, caption.get()));
        CORVANE_RETURN_IF_FAILED(SafeArrayPutElement(values.get(), &i, value.ptr()));
    }
    VariantClear(first);
    VariantClear(second);
    first->vt = static_cast<VARTYPE>(VT_ARRAY | VT_BSTR);
    first->parray = captions.Detach();
    second->vt = static_cast<VARTYPE>(VT_ARRAY | VT_VARIANT);
    second->parray = values.Detach();
    return S_OK;
}

} // namespace corvane::properties
