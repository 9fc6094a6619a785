// HRESULT helpers.
#pragma once

#include <corvane/platform/hresult_codes.h>

#include <string_view>

namespace corvane {

// The symbolic name of a well-known HRESULT ("E_FAIL"), or an empty view.
CORVANE_CXX_API std::string_view HresultName(HRESULT hr) noexcept;

// The printable forms of an HRESULT for messages.
enum class HresultForm {
    NameOrCode,  // its name, or its value as "0x%08X" when it has no name
    CodeAndName, // its value as "0x%08X", followed by " (NAME)" when it has a name
};
struct HresultText {
    char text[48];
    const char* c_str() const noexcept { return text; }
};
CORVANE_CXX_API HresultText DescribeHresult(HRESULT hr, HresultForm form = HresultForm::NameOrCode) noexcept;

} // namespace corvane

// Evaluate `expr`; return its HRESULT from the enclosing function on failure.
#define CORVANE_RETURN_IF_FAILED(expr)                                                                                 \
    do {                                                                                                               \
        const HRESULT corvane_hr_ = (expr);                                                                            \
        if (Failed(corvane_hr_)) {                                                                                     \
            return corvane_hr_;                                                                                        \
        }                                                                                                              \
    } while (false)
