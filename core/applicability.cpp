// Whether the property applies to the configured platform, and whether its
// assignment text is stored.
#include "core/property_object.h"

#include <corvane/host/host_interfaces.h>

namespace corvane::core {
namespace {

// The platform codes of host setting 5 and the mask bit of each.
constexpr BYTE PlatformCodes[] = {1, 2, 4};

bool MaskSelects(USHORT mask, BYTE platform) noexcept
{
    for (const BYTE code : PlatformCodes) {
        if ((mask & code) != 0 && platform == code) {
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
    ComPtr<IHaxMloHostSettings> settings;
    if (Failed(host::QueryHostInterface(Site, &settings))) {
        return E_FAIL;
    }
    // Empty with zeroed data: a host that answers without writing gives
    // value 0 (no platform), not whatever the stack held.
    Variant platform;
    Variant status;
    platform.llVal = 0;
    status.llVal = 0;
    const HRESULT hr = settings->GetSetting(IHaxMloHostSettings::PropertyGroup, 0, IHaxMloHostSettings::PlatformSetting,
                                            &platform, &status);
    if (Failed(hr)) {
        return hr;
    }
    if (status.bVal < StatusRejectedFirst && MaskSelects(PlatformMask, platform.bVal)) {
        applicable->boolVal = VARIANT_TRUE;
    }
    return S_OK;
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
    const HRESULT hr = IsApplicable(&applicable);
    if (Failed(hr)) {
        return hr;
    }
    if (applicable.boolVal == VARIANT_FALSE) {
        *persist = 0;
    }
    return S_OK;
}

} // namespace corvane::core
