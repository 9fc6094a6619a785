// The protocol texts that only the host knows: each definition carries the
// host's current text as the value, and nothing is ever stored.
#pragma once

#include "properties/accepting_property.h"
#include "properties/catalogue_class.h"
#include "properties/comm/comm_catalogue.h"

#include <corvane/host/host_interfaces.h>
#include <corvane/platform/bstr.h>
#include <corvane/platform/hresult.h>

namespace corvane::properties {

// Accepts every value; the value set is kept and returned by GetValue, but
// the definition always shows the host's text.
class HostTextProperty : public AcceptingProperty {
public:
    // Writes nothing: the host stores nothing for these properties.
    HRESULT GetAssignmentText(BSTR* text) noexcept override;

protected:
    HostTextProperty() noexcept = default;

    // The definition with the text that `read(source, BSTR*)` asks the
    // site's interface `Source` for: E_FAIL for a null pointer or without
    // the interface (the outputs untouched); a failing read gives the empty
    // text with status 129 and S_OK.
    template <typename Source, typename Read>
    HRESULT DefineFromHost(VARIANT* keyName, VARIANT* value, VARIANT* status, Read read) noexcept
    {
        if (keyName == nullptr || value == nullptr || status == nullptr) {
            return E_FAIL;
        }
        ComPtr<Source> source;
        if (Failed(host::QueryHostInterface(Site, &source))) {
            return E_FAIL;
        }
        CORVANE_RETURN_IF_FAILED(StartDefinition(keyName, value, status));
        // Freed on every path, also when the host wrote a text and failed.
        Bstr text;
        const HRESULT hr = read(*source.get(), text.Out());
        return FinishDefinition(hr, text, keyName, value, status);
    }

private:
    // Initialises the outputs and copies the key name into `keyName`.
    HRESULT StartDefinition(VARIANT* keyName, VARIANT* value, VARIANT* status) noexcept;
    // The host's answer `hr` with `text` into `value` and `status`.
    static HRESULT FinishDefinition(HRESULT hr, const Bstr& text, VARIANT* keyName, VARIANT* value,
                                    VARIANT* status) noexcept;
};

// "DeviceProtocol": the device's protocol as the host's device settings name it.
class DeviceProtocolProperty final : public CatalogueClass<HostTextProperty, catalogue::kDeviceProtocolProperty> {
public:
    HRESULT GetDefinition(VARIANT* keyName, VARIANT* value, VARIANT* status) noexcept override;
};

// "ProtocolName": the protocol's name, a text of the host's channel.
class ProtocolName final : public CatalogueClass<HostTextProperty, catalogue::kProtocolName> {
public:
    HRESULT GetDefinition(VARIANT* keyName, VARIANT* value, VARIANT* status) noexcept override;
};

} // namespace corvane::properties
