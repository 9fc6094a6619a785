#include "core/object/choice_equality.h"

#include "core/text/bstr_text.h"

namespace corvane::core {

bool ChoiceElementEquals(const VARIANT& element, const VARIANT& wanted) noexcept
{
    if (element.vt != wanted.vt) {
        return false;
    }
    switch (element.vt) {
    case VT_I1:
        return element.cVal == wanted.cVal;
    case VT_UI1:
        return element.bVal == wanted.bVal;
    case VT_I2:
        return element.iVal == wanted.iVal;
    case VT_UI2:
        return element.uiVal == wanted.uiVal;
    case VT_I4:
    case VT_INT:
    case VT_UI4:
    case VT_UINT:
        return element.ulVal == wanted.ulVal;
    case VT_R4:
        return element.fltVal == wanted.fltVal;
    case VT_R8:
        return element.dblVal == wanted.dblVal;
    case VT_BSTR:
        return BstrView(element.bstrVal) == BstrView(wanted.bstrVal);
    case VT_BOOL:
        return (element.boolVal != 0) == (wanted.boolVal != 0);
    default:
        return false;
    }
}

} // namespace corvane::core
