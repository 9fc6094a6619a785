// "HmiPlatform": the operator-interface platform a configuration is made
// for, a one-byte code shown and stored as the platform's name.
#pragma once

#include "properties/catalogue_class.h"
#include "properties/comm/comm_catalogue.h"

namespace corvane::properties {

class HmiPlatformProperty final : public CatalogueClass<core::PropertyObject, catalogue::kHmiPlatformProperty> {
public:
    // Appends the four platforms as choices, captioned with their names.
    HmiPlatformProperty() noexcept;

    // Status 0 for a VT_UI1 code below 5 (3, which has no name, included);
    // 129 for any other value.
    HRESULT ValidateValue(const VARIANT* value, LONG* status) noexcept override;
    // A platform name, compared without regard to case, gives its code; any
    // other text (numbers and "StandAlone" included) gives 0. Always VT_UI1,
    // whatever type is asked for; fails only for null pointers.
    HRESULT TextToVariant(BSTR* text, VARIANT* out, VARTYPE type) noexcept override;
    // The platform's name; a code without one as its number.
    HRESULT FormatValueText(VARIANT value, BSTR* out) noexcept override;
    // Nothing for a stand-alone configuration (code 0).
    HRESULT GetAssignmentText(BSTR* text) noexcept override;
};

} // namespace corvane::properties
