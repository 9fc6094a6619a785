// The base of the duration properties: a VT_BSTR duration text, accepted
// when it parses, and its length in milliseconds for the host.
#pragma once

#include "core/bases/property_with_interface.h"

#include <corvane/core/base_interfaces.h>

namespace corvane::core {

class DurationProperty : public PropertyWithInterface<IHaxMloDurationProperty> {
public:
    HRESULT GetMilliseconds(ULONG* milliseconds) noexcept override;
    // Stores as the root does; when the store fails, the milliseconds stay
    // those of the current text.
    HRESULT PutValue(VARIANT* newValue, VARIANT* status) noexcept override;

    // Reads the VT_BSTR duration text of `text` into `milliseconds` (set to
    // 0 first); E_FAIL for null pointers, another type, a null text or a
    // text that is no duration.
    static HRESULT ParseDuration(const VARIANT* text, ULONG* milliseconds) noexcept;
    // Writes the duration text of `milliseconds` into `text` (an empty
    // VARIANT) as VT_BSTR; E_FAIL for null, E_OUTOFMEMORY.
    static HRESULT FormatDuration(ULONG milliseconds, VARIANT* text) noexcept;

protected:
    DurationProperty() noexcept;

    // Accepts every text that parses and keeps its milliseconds; an empty
    // text is rejected (the caller's preset stays); a malformed one fails.
    HRESULT ValidateValue(const VARIANT* value, LONG* status) noexcept override;

    // The length of the last text that validated.
    ULONG Milliseconds = 0;
};

} // namespace corvane::core
