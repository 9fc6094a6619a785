#include "properties/timing/millisecond_timeout.h"

#include "core/text/duration_text.h"

#include <corvane/host/host_interfaces.h>
#include <corvane/platform/hresult.h>

namespace corvane::properties {
namespace {

// Settings below this say that the configuration holds plain milliseconds.
constexpr ULONG kFirstDurationFormSetting = 200;

} // namespace

HRESULT MillisecondTimeoutProperty::ParseValueText(BSTR* text, VARIANT* out) noexcept
{
    Variant setting;
    Variant settingStatus;
    // The answer is read as 32 bits whatever its type; unwritten data reads as 0.
    CORVANE_RETURN_IF_FAILED(ReadHostSetting(IHaxMloHostSettings::MillisecondFormSetting, &setting, &settingStatus));
    if (setting.ulVal >= kFirstDurationFormSetting) {
        return DurationProperty::ParseValueText(text, out);
    }
    Variant count;
    CORVANE_RETURN_IF_FAILED(TextToVariant(text, &count, VT_UI4));
    Bstr converted;
    CORVANE_RETURN_IF_FAILED(core::FormatDurationText(count.ulVal, converted.Out()));
    BSTR convertedText = converted.get();
    return DurationProperty::ParseValueText(&convertedText, out);
}

} // namespace corvane::properties
