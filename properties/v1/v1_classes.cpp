// The version-1 classes whose only differences are their records, and the
// few operations of switches, ProgIDs and the port number.
#include "properties/v1/v1_classes.h"

#include "properties/component_check.h"

#include <corvane/host/component_interfaces.h>

namespace corvane::properties::v1 {

// The caller owns the BSTR and frees it with SysFreeString. A null text pointer gives E_FAIL and
// nothing is allocated.
HRESULT CorvaneConfigurationOnlyProperty::GetAssignmentText(BSTR* text) noexcept
{
    if (!text) {
        return E_FAIL;
    }
    *text = SysAllocString(u"");
    // The source pointer is not null, so a null result from SysAllocString can only mean that
    // memory ran out; *text is then null as well.
    return *text ? S_OK : E_OUTOFMEMORY;
}

HRESULT CorvaneConfigurationOnlyProperty::QueryExtraF(LONG* answer) noexcept
{
    if (!answer) {
        return E_FAIL;
    }
    *answer = 0;
    return S_OK;
}

// Reports through two channels: the HRESULT says whether the check could be made, and *status says
// what it found. On E_FAIL or E_OUTOFMEMORY *status is left as the caller had it, so it may be
// read only after S_OK.
HRESULT CorvaneDistributionProperty::ValidateValue(const VARIANT* value, LONG* status) noexcept
{
    if (!value || !status || value->vt != VT_BSTR) {
        return E_FAIL;
    }
    CLSID clsid = GUID_NULL;
    // COM reads a null BSTR as an empty text, so it is passed on as one and not as a null pointer.
    // Only the result code counts; the identifier in clsid is dropped.
    const HRESULT named = CLSIDFromString(value->bstrVal ? value->bstrVal : u"", &clsid);
    // Running out of memory while looking the name up says nothing about it.
    if (named == E_OUTOFMEMORY) {
        return named;
    }
    *status = named == S_OK ? StatusAccepted : core::v1::StatusRejected;
    return S_OK;
}

// Same check as CorvaneDispatchProperty::ValidateValue but for another interface and with
// CreationFailure::Rejects where that one passes Fails. Keep the two arguments apart when changing
// either method.
HRESULT CorvaneSamplingPlanProperty::ValidateValue(const VARIANT* value, LONG* status) noexcept
{
    return ValidateComponent<IHaxMloSamplingPlanComponent>(value, status, CreationFailure::Rejects,
                                                           core::v1::StatusRejected);
}

// Passes CreationFailure::Fails, unlike the sampling plan's check, so the two classes do not treat
// a component that cannot be created alike.
HRESULT CorvaneDispatchProperty::ValidateValue(const VARIANT* value, LONG* status) noexcept
{
    return ValidateComponent<IHaxMloDispatchComponent>(value, status, CreationFailure::Fails, core::v1::StatusRejected);
}

// Looks at the type alone and never at the number, so a VT_UI4 of 0 and one of 4294967295 are both
// accepted. No conversion is tried: a VT_I4 or a VT_BSTR holding digits gives E_FAIL.
HRESULT CorvaneIPPortProperty::ValidateValue(const VARIANT* value, LONG* status) noexcept
{
    if (!value || !status) {
        return E_FAIL;
    }
    *status = core::v1::StatusRejected;
    // The status is already set to rejected here, so a wrong type leaves both E_FAIL and a
    // rejected status. CorvaneDistributionProperty::ValidateValue leaves the status untouched in
    // that case.
    if (value->vt != VT_UI4) {
        return E_FAIL;
    }
    *status = StatusAccepted;
    return S_OK;
}

} // namespace corvane::properties::v1
