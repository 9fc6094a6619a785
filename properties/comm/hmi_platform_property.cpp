#include "properties/comm/hmi_platform_property.h"

#include "core/object/hmi_platforms.h"

#include <corvane/platform/nls.h>

namespace corvane::properties {
namespace {

// Codes 0 to 4 are accepted.
constexpr BYTE kFirstUnknownCode = 5;

} // namespace

HmiPlatformProperty::HmiPlatformProperty() noexcept
{
    for (const core::HmiPlatform& platform : core::kHmiPlatforms) {
        VARIANT code{};
        SetNumberValue(&code, VT_UI1, platform.code);
        NoteConstructionFailure(AddChoice(platform.name, code));
    }
}

HRESULT HmiPlatformProperty::ValidateValue(const VARIANT* value, LONG* status) noexcept
{
    if (value == nullptr || status == nullptr) {
        return E_FAIL;
    }
    *status = value->vt == VT_UI1 && value->bVal < kFirstUnknownCode ? StatusAccepted : StatusRejected;
    return S_OK;
}

HRESULT HmiPlatformProperty::TextToVariant(BSTR* text, VARIANT* out, VARTYPE) noexcept
{
    if (text == nullptr || out == nullptr) {
        return E_FAIL;
    }
    VariantClear(out);
    SetNumberValue(out, VT_UI1, 0);
    if (*text == nullptr) {
        return S_OK;
    }
    // Stand-alone is the default: its name is not read back.
    for (const core::HmiPlatform& platform : core::kHmiPlatforms) {
        if (platform.code != 0 && CorvaneCompareNoCaseW(*text, platform.name) == 0) {
            out->bVal = platform.code;
            break;
        }
    }
    return S_OK;
}

HRESULT HmiPlatformProperty::FormatValueText(VARIANT value, BSTR* out) noexcept
{
    if (out == nullptr) {
        return E_FAIL;
    }
    for (const core::HmiPlatform& platform : core::kHmiPlatforms) {
        if (value.bVal == platform.code) {
            *out = SysAllocString(platform.name);
            return *out != nullptr ? S_OK : E_OUTOFMEMORY;
        }
    }
    return PropertyObject::FormatValueText(value, out);
}

HRESULT HmiPlatformProperty::GetAssignmentText(BSTR* text) noexcept
{
    if (Value.bVal == 0) {
        return S_OK;
    }
    return PropertyObject::GetAssignmentText(text);
}

} // namespace corvane::properties
