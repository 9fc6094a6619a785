// Whether the property applies to the configured platform, whether its
// assignment text is stored, and the host settings that decide it.
#include "core/object/hmi_platforms.h"
#include "core/object/property_object.h"

#include <corvane/host/host_interfaces.h>
#include <corvane/platform/hresult.h>

namespace corvane::core {
namespace {

// Each platform code of host setting 5 is also its mask bit (stand-alone,
// code 0, has none).
bool MaskSelects(USHORT mask, BYTE platform) noexcept
{
    for (const HmiPlatform& known : kHmiPlatforms) {
        if ((mask & known.code) != 0 && platform == known.code) {
            return true;
        }
    }
    return false;
}

} // namespace

HRESULT PropertyObject::IsApplicable(VARIANT* applicable) noexcept
{
    if (applicable == nullptr) {
        return E_FAIL;
    }
    VariantInit(applicable);
    applicable->vt = VT_BOOL;
    applicable->boolVal = ApplicableDefault ? VARIANT_TRUE : VARIANT_FALSE;
    if (PlatformMask == 0) {
        return S_OK;
    }
    applicable->boolVal = VARIANT_FALSE;
    Variant platform;
    Variant status;
    CORVANE_RETURN_IF_FAILED(ReadHostSetting(IHaxMloHostSettings::PlatformSetting, &platform, &status));
    if (status.bVal < StatusRejectedFirst && MaskSelects(PlatformMask, platform.bVal)) {
        applicable->boolVal = VARIANT_TRUE;
    }
    return S_OK;
}

HRESULT PropertyObject::ReadHostSetting(LONG setting, Variant* value, Variant* status) noexcept
{
    value->Clear();
    status->Clear();
    value->llVal = 0;
    status->llVal = 0;
    ComPtr<IHaxMloHostSettings> settings;
    if (Failed(host::QueryHostInterface(Site, &settings))) {
        return E_FAIL;
    }
    const HRESULT hr = settings->GetSetting(IHaxMloHostSettings::PropertyGroup, 0, setting, value, status);
    if (Failed(hr)) {
        // A failed answer leaves nothing behind, whatever the host wrote.
        value->Clear();
        status->Clear();
    }
    return hr;
}

HRESULT PropertyObject::ShouldPersist(LONG* persist) noexcept
{
    if (persist == nullptr) {
        return E_FAIL;
    }
    *persist = 1;
    if (PlatformMask == 0) {
        return S_OK;
    }
    Variant applicable;
    CORVANE_RETURN_IF_FAILED(IsApplicable(&applicable));
    if (applicable.boolVal == VARIANT_FALSE) {
        *persist = 0;
    }
    return S_OK;
}

} // namespace corvane::core
