// "MACAddress": a hardware address as hexadecimal digits in even number,
// which the user may separate with hyphens anywhere. The text is kept as
// entered; GetDefinition hands the host the digits without the hyphens.
#pragma once

#include "properties/catalogue_class.h"
#include "properties/comm/comm_catalogue.h"

namespace corvane::properties {

// `text` (null reads as empty) without its hyphens into `stripped`;
// `hyphenFound` is set when a hyphen was removed (left alone otherwise) and
// `allHex` tells whether every other character is a hexadecimal digit.
// S_OK, or E_OUTOFMEMORY with `stripped` null.
HRESULT StripMacAddress(const OLECHAR* text, Bstr* stripped, bool* hyphenFound, bool* allHex) noexcept;

class MACAddressProperty final : public CatalogueClass<core::PropertyObject, catalogue::kMACAddressProperty> {
public:
    // Status 0 for hexadecimal digits in even number (hyphens aside); a
    // rejection and the empty text answer S_FALSE, an accepted address S_OK.
    HRESULT ValidateValue(const VARIANT* value, LONG* status) noexcept override;
    // The definition of every class, with the value's hyphens removed.
    HRESULT GetDefinition(VARIANT* keyName, VARIANT* value, VARIANT* status) noexcept override;
};

} // namespace corvane::properties
