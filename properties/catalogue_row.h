// One row of a property catalogue: the values a class constructor puts into
// the record. Fields a class does not use keep the defaults given here.
#pragma once

#include "core/text/value_text.h"

#include <corvane/platform/bstr.h>
#include <corvane/platform/oleauto.h>

#include <span>
#include <string>

namespace corvane::properties {

// A choice that a constructor adds by text id, in the row's value type.
struct ChoiceRow {
    LONG textId;
    // The raw value: VT_BOOL rows keep it as the 16-bit boolean (so 1 stays 1).
    LONG value;
};

struct CatalogueRow {
    const OLECHAR* keyName;
    VARTYPE valueType;
    // The default value: the text for VT_BSTR (null gives the empty text),
    // otherwise the number in the row's value type (raw, as for choices).
    const OLECHAR* defaultText = nullptr;
    ULONG defaultNumber = 0;
    BYTE status = 0;
    LONG displayNameId = 0;
    LONG descriptionId = 0;
    ULONG helpContext = 0;
    LONG categoryId = 0;
    bool classFlag = false;
    bool applicableDefault = true;
    // Range classes: the inclusive bounds.
    ULONG rangeMin = 0;
    ULONG rangeMax = 0;
    // Duration classes: whether the constructor parses the default text into
    // the milliseconds at once, rather than at the first validation.
    bool parseDefault = false;
    // Added after the value, in this order.
    std::span<const ChoiceRow> choices = {};
};

// The key name of `Row` as a constant BSTR, which a constructor takes
// without copying it.
template <const CatalogueRow& Row>
inline constexpr StaticBstr<std::char_traits<OLECHAR>::length(Row.keyName)> kKeyNameOf{Row.keyName};

// Writes `number` into `out` as a value of type `type` (an integer type or
// VT_BOOL); the previous content is not cleared.
inline void SetNumberValue(VARIANT* out, VARTYPE type, ULONG number) noexcept
{
    out->vt = type;
    out->llVal = 0;
    if (type == VT_BOOL) {
        out->boolVal = static_cast<VARIANT_BOOL>(number);
    } else {
        core::StoreIntegerData(type, number, out);
    }
}

// The default text of a VT_BSTR row into `out`, as MakeDefaultValue.
HRESULT MakeDefaultText(const CatalogueRow& row, VARIANT* out) noexcept;

// The row's default value into `out` (VT_EMPTY on entry): S_OK, or
// E_OUTOFMEMORY when the text could not be copied. Inline, so that a number
// default is stored without a call.
inline HRESULT MakeDefaultValue(const CatalogueRow& row, VARIANT* out) noexcept
{
    if (row.valueType != VT_BSTR) {
        SetNumberValue(out, row.valueType, row.defaultNumber);
        return S_OK;
    }
    return MakeDefaultText(row, out);
}

} // namespace corvane::properties
