// Resource lookups read only what they need: a module file's directory is
// read and indexed once per version of the file and kept for the process
// with the file's descriptor, and each lookup then reads just the bytes of
// its entry.
#include "formats/rsrc_format.h"
#include "platform/resources/module_file.h"
#include "platform/resources/rsrc_directory.h"

#include <corvane/platform/hresult.h>
#include <corvane/platform/resource.h>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace corvane::detail {
namespace {

// Enough, beyond the entries, for the type names that follow them.
constexpr std::size_t kTypeNameBytes = 256;

// The directory of the `.rsrc` section of `file`, read from the file.
HRESULT ReadDirectory(const ModuleFile& file, KeptModule& module)
{
    static constexpr const char* kResourceSection = ".rsrc";
    CORVANE_RETURN_IF_FAILED(FindElfSection(file, kResourceSection, module.section));
    const std::uint64_t sectionSize = module.section.size;
    BYTE header[rsrc::kHeaderSize] = {};
    if (sectionSize >= sizeof header) {
        CORVANE_RETURN_IF_FAILED(file.ReadInto(module.section.offset, sizeof header, header));
    }
    const std::uint64_t wanted =
        rsrc::kHeaderSize + static_cast<std::uint64_t>(rsrc::LoadU32(header + 8)) * rsrc::kEntrySize + kTypeNameBytes;
    ByteBuffer bytes;
    for (std::uint64_t size = std::min(sectionSize, wanted);; size = sectionSize) {
        CORVANE_RETURN_IF_FAILED(file.Read(module.section.offset, size, bytes));
        bool complete = true;
        CORVANE_RETURN_IF_FAILED(IndexResourceDirectory(
            bytes.data(), bytes.size(), static_cast<std::size_t>(sectionSize), module.entries, &complete));
        if (complete) {
            module.version = file.version();
            return S_OK;
        }
    }
}

// The module `file` was opened through, else its directory read now and,
// for a file that had settled, kept with a descriptor of its own.
HRESULT GetModule(const ModuleFile& file, std::shared_ptr<const KeptModule>& out)
{
    if (file.kept()) {
        out = file.kept();
        return S_OK;
    }
    auto module = std::make_shared<KeptModule>();
    CORVANE_RETURN_IF_FAILED(ReadDirectory(file, *module));
    out = module;
    // A file changed within this clock tick could change again unseen.
    if (file.settled()) {
        module->file.Reset(file.DuplicateDescriptor());
        if (module->file.ok()) {
            module->path = file.path();
            KeepModule(std::move(module));
        }
    }
    return S_OK;
}

} // namespace

HRESULT ReadModuleResource(const ModuleFile& file, LPCSTR type, UINT id, INT language, ByteBuffer& out,
                           FileRange* where) noexcept
{
    std::shared_ptr<const KeptModule> module;
    try {
        CORVANE_RETURN_IF_FAILED(GetModule(file, module));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    ResourceSpan span;
    CORVANE_RETURN_IF_FAILED(FindResource(module->entries, type, id, language, span));
    const FileRange range{module->section.offset + span.offset, span.size};
    if (where != nullptr) {
        *where = range;
    }
    return file.Read(range.offset, range.size, out);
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
