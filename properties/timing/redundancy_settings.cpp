#include "properties/timing/redundancy_settings.h"

#include <corvane/host/host_interfaces.h>
#include <corvane/platform/hresult.h>

namespace corvane::properties {
namespace {

// From this count on, a group of devices or cables is redundant.
constexpr ULONG kRedundantCount = 2;

template <typename Interface, typename Answer>
HRESULT AskHost(IUnknown* site, HRESULT (Interface::*method)(Answer*), Answer* answer) noexcept
{
    ComPtr<Interface> settings;
    if (Failed(host::QueryHostInterface(site, &settings))) {
        return E_FAIL;
    }
    *answer = 0;
    return (settings.get()->*method)(answer);
}

} // namespace

HRESULT AskHostApplicability(IUnknown* site, HostApplicability rule, bool* applies) noexcept
{
    ULONG count = 0;
    LONG flag = 0;
    HRESULT hr = E_FAIL;
    switch (rule) {
    case HostApplicability::RedundantDevices:
        hr = AskHost(site, &IHaxMloHostDeviceSettings::GetRedundantDeviceCount, &count);
        *applies = count >= kRedundantCount;
        break;
    case HostApplicability::Cables:
        hr = AskHost(site, &IHaxMloHostChannel::GetCableCount, &count);
        *applies = count >= kRedundantCount;
        break;
    case HostApplicability::MasterOptions:
        hr = AskHost(site, &IHaxMloHostDeviceSettings::GetMasterOptionsApply, &flag);
        *applies = flag != 0;
        break;
    }
    return hr;
}

HRESULT AnswerHostApplicability(IUnknown* site, HostApplicability rule, VARIANT* first) noexcept
{
    if (first == nullptr) {
        return E_FAIL;
    }
    bool applies = false;
    const HRESULT hr = AskHostApplicability(site, rule, &applies);
    if (Failed(hr)) {
        return hr;
    }
    VariantInit(first);
    first->vt = VT_BOOL;
    first->boolVal = applies ? VARIANT_TRUE : VARIANT_FALSE;
    return hr;
}

void ReportChangedValue(HRESULT hr, VARIANT* status) noexcept
{
    if (Succeeded(hr) && status != nullptr && core::PropertyObject::IsAcceptedStatus(hr, *status)) {
        status->bVal = StatusChanged;
    }
}

} // namespace corvane::properties
