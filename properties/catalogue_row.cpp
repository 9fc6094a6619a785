#include "properties/catalogue_row.h"

#include "core/text/bstr_text.h"
#include "core/text/value_text.h"

namespace corvane::properties {

void SetNumberValue(VARIANT* out, VARTYPE type, ULONG number) noexcept
{
    out->vt = type;
    out->llVal = 0;
    if (type == VT_BOOL) {
        out->boolVal = static_cast<VARIANT_BOOL>(number);
    } else {
        core::StoreIntegerData(type, number, out);
    }
}

HRESULT MakeDefaultValue(const CatalogueRow& row, VARIANT* out) noexcept
{
    if (row.valueType != VT_BSTR) {
        SetNumberValue(out, row.valueType, row.defaultNumber);
        return S_OK;
    }
    // An empty default is a text of length 0, never a null BSTR.
    return core::PutText(Bstr::Copy(row.defaultText ? row.defaultText : u""), out);
}

} // namespace corvane::properties
