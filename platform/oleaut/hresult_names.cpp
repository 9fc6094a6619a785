// Symbolic names of the well-known HRESULTs, for messages and test output.
#include <corvane/platform/hresult.h>

#include <cstdio>
#include <cstring>

namespace {

struct NamedCode {
    HRESULT code;
    std::string_view name;
};

// Each entry spells its code's name once.
#define CORVANE_NAMED_CODE(code)                                                                                       \
    NamedCode                                                                                                          \
    {                                                                                                                  \
        code, #code                                                                                                    \
    }

constexpr NamedCode kNamedCodes[] = {
    CORVANE_NAMED_CODE(S_OK),
    CORVANE_NAMED_CODE(S_FALSE),
    CORVANE_NAMED_CODE(E_NOTIMPL),
    CORVANE_NAMED_CODE(E_NOINTERFACE),
    CORVANE_NAMED_CODE(E_POINTER),
    CORVANE_NAMED_CODE(E_ABORT),
    CORVANE_NAMED_CODE(E_FAIL),
    CORVANE_NAMED_CODE(E_UNEXPECTED),
    CORVANE_NAMED_CODE(E_ACCESSDENIED),
    CORVANE_NAMED_CODE(E_HANDLE),
    CORVANE_NAMED_CODE(E_OUTOFMEMORY),
    CORVANE_NAMED_CODE(E_INVALIDARG),
    CORVANE_NAMED_CODE(CLASS_E_NOAGGREGATION),
    CORVANE_NAMED_CODE(CLASS_E_CLASSNOTAVAILABLE),
    CORVANE_NAMED_CODE(REGDB_E_READREGDB),
    CORVANE_NAMED_CODE(REGDB_E_WRITEREGDB),
    CORVANE_NAMED_CODE(REGDB_E_KEYMISSING),
    CORVANE_NAMED_CODE(REGDB_E_INVALIDVALUE),
    CORVANE_NAMED_CODE(REGDB_E_CLASSNOTREG),
    CORVANE_NAMED_CODE(REGDB_E_IIDNOTREG),
    CORVANE_NAMED_CODE(CO_E_CLASSSTRING),
    CORVANE_NAMED_CODE(CO_E_DLLNOTFOUND),
    CORVANE_NAMED_CODE(CO_E_ERRORINDLL),
    CORVANE_NAMED_CODE(SELFREG_E_TYPELIB),
    CORVANE_NAMED_CODE(SELFREG_E_CLASS),
    CORVANE_NAMED_CODE(DISP_E_UNKNOWNINTERFACE),
    CORVANE_NAMED_CODE(DISP_E_MEMBERNOTFOUND),
    CORVANE_NAMED_CODE(DISP_E_PARAMNOTFOUND),
    CORVANE_NAMED_CODE(DISP_E_TYPEMISMATCH),
    CORVANE_NAMED_CODE(DISP_E_UNKNOWNNAME),
    CORVANE_NAMED_CODE(DISP_E_BADVARTYPE),
    CORVANE_NAMED_CODE(DISP_E_OVERFLOW),
    CORVANE_NAMED_CODE(DISP_E_BADINDEX),
    CORVANE_NAMED_CODE(DISP_E_ARRAYISLOCKED),
    CORVANE_NAMED_CODE(DISP_E_BADPARAMCOUNT),
    CORVANE_NAMED_CODE(DISP_E_EXCEPTION),
    CORVANE_NAMED_CODE(TYPE_E_ELEMENTNOTFOUND),
    CORVANE_NAMED_CODE(TYPE_E_REGISTRYACCESS),
    CORVANE_NAMED_CODE(TYPE_E_LIBNOTREGISTERED),
    CORVANE_NAMED_CODE(TYPE_E_INVALIDSTATE),
    CORVANE_NAMED_CODE(TYPE_E_IOERROR),
    CORVANE_NAMED_CODE(TYPE_E_INVDATAREAD),
    CORVANE_NAMED_CODE(TYPE_E_UNSUPFORMAT),
    CORVANE_NAMED_CODE(TYPE_E_CANTLOADLIBRARY),
};

#undef CORVANE_NAMED_CODE

constexpr bool NamesFitTheirText()
{
    for (const NamedCode& entry : kNamedCodes) {
        // "0x" and 8 digits, " (", the name, ")" and the terminator.
        if (entry.name.size() + 14 > sizeof(corvane::HresultText::text)) {
            return false;
        }
    }
    return true;
}
static_assert(NamesFitTheirText());

} // namespace

namespace corvane {

std::string_view HresultName(HRESULT hr) noexcept
{
    for (const NamedCode& entry : kNamedCodes) {
        if (entry.code == hr) {
            return entry.name;
        }
    }
    return {};
}

HresultText DescribeHresult(HRESULT hr, HresultForm form) noexcept
{
    HresultText out{};
    const std::string_view name = HresultName(hr);
    const auto code = static_cast<unsigned>(hr);
    if (name.empty()) {
        std::snprintf(out.text, sizeof(out.text), "0x%08X", code);
    } else if (form == HresultForm::NameOrCode) {
        std::memcpy(out.text, name.data(), name.size());
    } else {
        std::snprintf(out.text, sizeof(out.text), "0x%08X (%.*s)", code, static_cast<int>(name.size()), name.data());
    }
    return out;
}

} // namespace corvane
