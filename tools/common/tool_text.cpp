#include "tools/common/tool_text.h"

#include <corvane/platform/hresult.h>
#include <corvane/platform/nls.h>

#include <cstdio>

namespace corvane::tools {

std::u16string Utf16(std::string_view text)
{
    if (text.empty()) {
        return {};
    }
    const INT length = static_cast<INT>(text.size());
    const INT needed = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::u16string out(static_cast<std::size_t>(needed > 0 ? needed : 0), u'\0');
    if (needed > 0) {
        MultiByteToWideChar(CP_UTF8, 0, text.data(), length, out.data(), needed);
    }
    return out;
}

std::string Utf8(std::u16string_view text)
{
    if (text.empty()) {
        return {};
    }
    const INT length = static_cast<INT>(text.size());
    const INT needed = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(needed > 0 ? needed : 0), '\0');
    if (needed > 0) {
        WideCharToMultiByte(CP_UTF8, 0, text.data(), length, out.data(), needed, nullptr, nullptr);
    }
    return out;
}

std::string FormatHresult(HRESULT hr)
{
    return DescribeHresult(hr, HresultForm::CodeAndName).c_str();
}

} // namespace corvane::tools
