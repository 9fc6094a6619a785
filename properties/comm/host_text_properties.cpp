#include "properties/comm/host_text_properties.h"

#include "core/text/bstr_text.h"

#include <corvane/platform/hresult.h>

namespace corvane::properties {

HRESULT HostTextProperty::GetAssignmentText(BSTR*) noexcept
{
    return S_OK;
}

HRESULT HostTextProperty::StartDefinition(VARIANT* keyName, VARIANT* value, VARIANT* status) noexcept
{
    VariantInit(keyName);
    VariantInit(value);
    VariantInit(status);
    if (Failed(VariantCopy(keyName, &KeyName))) {
        VariantClear(keyName);
        return E_FAIL;
    }
    return S_OK;
}

HRESULT HostTextProperty::FinishDefinition(HRESULT hr, const Bstr& text, VARIANT* keyName, VARIANT* value,
                                           VARIANT* status) noexcept
{
    status->vt = VT_UI1;
    status->bVal = Failed(hr) ? StatusRejected : StatusAccepted;
    // A failed answer shows as the empty text, whatever the host wrote.
    if (Failed(core::PutText(core::CopyBstrText(Failed(hr) ? nullptr : text.get()), value))) {
        VariantClear(keyName);
        VariantClear(status);
        return E_FAIL;
    }
    return S_OK;
}

HRESULT DeviceProtocolProperty::GetDefinition(VARIANT* keyName, VARIANT* value, VARIANT* status) noexcept
{
    return DefineFromHost<IHaxMloHostDeviceSettings>(
        keyName, value, status,
        [](IHaxMloHostDeviceSettings& settings, BSTR* text) { return settings.GetDeviceProtocol(text); });
}

HRESULT ProtocolName::GetDefinition(VARIANT* keyName, VARIANT* value, VARIANT* status) noexcept
{
    return DefineFromHost<IHaxMloHostChannel>(keyName, value, status, [](IHaxMloHostChannel& channel, BSTR* text) {
        return channel.GetChannelText(IHaxMloHostChannel::ProtocolNameText, text);
    });
}

} // namespace corvane::properties
