// How the call log shows VARIANTs and texts.
#include "tests/support/fake_host.h"

#include <string>

namespace corvane::test {

std::string DescribeText(const OLECHAR* text)
{
    if (text == nullptr) {
        return "null";
    }
    std::string shown = "\"";
    for (const OLECHAR* c = text; *c != 0; ++c) {
        shown += *c < 0x80 ? static_cast<char>(*c) : '?';
    }
    return shown + "\"";
}

std::string DescribeVariant(const VARIANT& value)
{
    switch (value.vt) {
    case VT_EMPTY:
        return "VT_EMPTY";
    case VT_UI1:
        return "VT_UI1 " + std::to_string(value.bVal);
    case VT_I1:
        return "VT_I1 " + std::to_string(value.cVal);
    case VT_I2:
        return "VT_I2 " + std::to_string(value.iVal);
    case VT_UI2:
        return "VT_UI2 " + std::to_string(value.uiVal);
    case VT_I4:
    case VT_INT:
        return (value.vt == VT_I4 ? "VT_I4 " : "VT_INT ") + std::to_string(value.lVal);
    case VT_UI4:
    case VT_UINT:
        return (value.vt == VT_UI4 ? "VT_UI4 " : "VT_UINT ") + std::to_string(value.ulVal);
    case VT_R4:
        return "VT_R4 " + std::to_string(value.fltVal);
    case VT_R8:
        return "VT_R8 " + std::to_string(value.dblVal);
    case VT_BOOL:
        return "VT_BOOL " + std::to_string(value.boolVal);
    case VT_BSTR:
        return "VT_BSTR " + DescribeText(value.bstrVal == nullptr ? u"" : value.bstrVal);
    default:
        return "VT " + std::to_string(value.vt);
    }
}

} // namespace corvane::test
