#include "core/text/ansi_text.h"

#include <corvane/platform/alloc.h>
#include <corvane/platform/hresult_codes.h>
#include <corvane/platform/nls.h>

namespace corvane::core {

AnsiText::~AnsiText()
{
    CorvaneFree(bytes_);
}

HRESULT AnsiText::Convert(const OLECHAR* text) noexcept
{
    CorvaneFree(bytes_);
    bytes_ = nullptr;
    size_ = 0;
    const OLECHAR* source = text ? text : u"";
    const INT needed = WideCharToMultiByte(CP_ACP, 0, source, -1, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) {
        return E_FAIL;
    }
    bytes_ = static_cast<char*>(CorvaneAlloc(static_cast<std::size_t>(needed)));
    if (!bytes_) {
        return E_OUTOFMEMORY;
    }
    const INT written = WideCharToMultiByte(CP_ACP, 0, source, -1, bytes_, needed, nullptr, nullptr);
    if (written <= 0) {
        return E_FAIL;
    }
    size_ = static_cast<std::size_t>(written - 1);
    return S_OK;
}

} // namespace corvane::core
