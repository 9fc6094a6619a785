#include "platform/resources/module_file.h"
#include "platform/resources/rsrc_directory.h"

#include <corvane/platform/hresult.h>
#include <corvane/platform/resource.h>

#include <cstring>

namespace corvane::detail {

HRESULT ReadModuleResource(const ModuleFile& file, LPCSTR type, UINT id, INT language, ByteBuffer& out) noexcept
{
    static constexpr const char* kResourceSection = ".rsrc";
    ByteBuffer section;
    CORVANE_RETURN_IF_FAILED(ReadElfSection(file, kResourceSection, section));
    ResourceSpan span;
    CORVANE_RETURN_IF_FAILED(FindResourceInImage(section.data(), section.size(), type, id, language, span));
    if (!out.Allocate(span.size)) {
        return E_OUTOFMEMORY;
    }
    std::memcpy(out.data(), section.data() + span.offset, span.size);
    return S_OK;
}

} // namespace corvane::detail

CORVANE_API HRESULT CorvaneReadResource(LPCWSTR modulePath, LPCSTR type, UINT id, INT language, BYTE** data,
                                        DWORD* size)
{
    using namespace corvane::detail;
    if (data == nullptr || size == nullptr) {
        return E_POINTER;
    }
    *data = nullptr;
    *size = 0;
    if (modulePath == nullptr || type == nullptr || language < CORVANE_ANY_LANGUAGE || language > 0xFFFF) {
        return E_INVALIDARG;
    }
    ModuleFile file;
    CORVANE_RETURN_IF_FAILED(file.Open(modulePath));
    ByteBuffer resource;
    CORVANE_RETURN_IF_FAILED(ReadModuleResource(file, type, id, language, resource));
    *size = static_cast<DWORD>(resource.size());
    *data = resource.Detach();
    return S_OK;
}
