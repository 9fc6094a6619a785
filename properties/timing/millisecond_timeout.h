// A duration that earlier configurations stored as a plain count of
// milliseconds: the host's millisecond-form setting says which form a text
// being read has, and a count is turned into a duration text before parsing.
#pragma once

#include "core/bases/duration_property.h"

namespace corvane::properties {

class MillisecondTimeoutProperty : public core::DurationProperty {
public:
    // E_FAIL without a site or without the host's settings; the host's own
    // failure is passed on. The output is a VT_BSTR duration text.
    HRESULT ParseValueText(BSTR* text, VARIANT* out) noexcept override;

protected:
    MillisecondTimeoutProperty() noexcept = default;
};

} // namespace corvane::properties
