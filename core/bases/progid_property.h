// The base of the ProgID properties: a VT_BSTR text naming a COM class,
// normalised to this library's version-dependent ProgID form when set.
#pragma once

#include "core/bases/property_with_interface.h"

#include <corvane/core/base_interfaces.h>

namespace corvane::core {

class ProgIdProperty : public PropertyWithInterface<IHaxMloProgIdProperty> {
public:
    // Normalises the text of a VT_BSTR value first (the caller's VARIANT
    // receives the normalised text; E_FAIL when that cannot be done), then
    // stores it as the root does. A text with a null character inside is
    // left as it is, and rejected.
    HRESULT PutValue(VARIANT* newValue, VARIANT* status) noexcept override;

    // `progId` with the version suffix ".2" appended when the part after its
    // last period is not a number; E_FAIL for null, E_OUTOFMEMORY.
    static HRESULT NormalizeProgId(const OLECHAR* progId, BSTR* normalized) noexcept;
    // An instance of the class that the normalised `progId` names, as
    // IUnknown; the activation failures are passed on as they come.
    static HRESULT CreateFromProgId(const OLECHAR* progId, IUnknown** instance) noexcept;

protected:
    ProgIdProperty() noexcept;

    // Status 0 when the text converts to a class identifier, else 129 (also
    // for a text with a null character inside); E_FAIL for another type.
    HRESULT ValidateValue(const VARIANT* value, LONG* status) noexcept override;
};

} // namespace corvane::core
