#include "properties/catalogue_row.h"

#include "core/text/bstr_text.h"

namespace corvane::properties {

HRESULT MakeDefaultText(const CatalogueRow& row, VARIANT* out) noexcept
{
    // An empty default is a text of length 0, never a null BSTR.
    return core::PutText(Bstr::Copy(row.defaultText ? row.defaultText : u""), out);
}

} // namespace corvane::properties
