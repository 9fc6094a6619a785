// Resource lookups read only what they need: a module file's directory is
// read and indexed once per version of the file and kept for the process,
// and each lookup then reads just the bytes of its entry.
#include "formats/rsrc_format.h"
#include "platform/resources/module_file.h"
#include "platform/resources/rsrc_directory.h"

#include <corvane/platform/hresult.h>
#include <corvane/platform/resource.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace corvane::detail {
namespace {

// Enough, beyond the entries, for the type names that follow them.
constexpr std::size_t kTypeNameBytes = 256;
// Module files whose directories are kept: a process uses a few.
constexpr std::size_t kKeptDirectories = 8;

struct ModuleDirectory {
    FileVersion version;
    FileRange section;
    std::vector<ResourceEntry> entries;
};

// The directory of the `.rsrc` section of `file`, read from the file.
HRESULT ReadDirectory(const ModuleFile& file, ModuleDirectory& directory)
{
    static constexpr const char* kResourceSection = ".rsrc";
    CORVANE_RETURN_IF_FAILED(FindElfSection(file, kResourceSection, directory.section));
    const std::uint64_t sectionSize = directory.section.size;
    BYTE header[rsrc::kHeaderSize] = {};
    if (sectionSize >= sizeof header) {
        CORVANE_RETURN_IF_FAILED(file.ReadInto(directory.section.offset, sizeof header, header));
    }
    const std::uint64_t wanted =
        rsrc::kHeaderSize + static_cast<std::uint64_t>(rsrc::LoadU32(header + 8)) * rsrc::kEntrySize + kTypeNameBytes;
    ByteBuffer bytes;
    for (std::uint64_t size = std::min(sectionSize, wanted);; size = sectionSize) {
        CORVANE_RETURN_IF_FAILED(file.Read(directory.section.offset, size, bytes));
        bool complete = true;
        CORVANE_RETURN_IF_FAILED(IndexResourceDirectory(
            bytes.data(), bytes.size(), static_cast<std::size_t>(sectionSize), directory.entries, &complete));
        if (complete) {
            directory.version = file.version();
            return S_OK;
        }
    }
}

class DirectoryCache {
public:
    // The directory of `file`'s version, read unless kept.
    HRESULT Get(const ModuleFile& file, std::shared_ptr<const ModuleDirectory>& out)
    {
        {
            std::lock_guard guard(mutex_);
            for (auto it = kept_.begin(); it != kept_.end(); ++it) {
                if ((*it)->version == file.version()) {
                    out = *it;
                    // The most recently used first.
                    std::rotate(kept_.begin(), it, it + 1);
                    return S_OK;
                }
            }
        }
        auto directory = std::make_shared<ModuleDirectory>();
        CORVANE_RETURN_IF_FAILED(ReadDirectory(file, *directory));
        out = directory;
        // A file changed within this clock tick could change again unseen.
        if (file.settled()) {
            std::lock_guard guard(mutex_);
            if (kept_.size() == kKeptDirectories) {
                kept_.pop_back();
            }
            kept_.insert(kept_.begin(), std::move(directory));
        }
        return S_OK;
    }

private:
    std::mutex mutex_;
    std::vector<std::shared_ptr<const ModuleDirectory>> kept_;
};

DirectoryCache& Directories() noexcept
{
    // Never destroyed: lookups may run while the process exits. Built in
    // static storage, so making it cannot fail.
    alignas(DirectoryCache) static unsigned char storage[sizeof(DirectoryCache)];
    static auto* cache = new (storage) DirectoryCache;
    return *cache;
}

} // namespace

HRESULT ReadModuleResource(const ModuleFile& file, LPCSTR type, UINT id, INT language, ByteBuffer& out,
                           FileRange* where) noexcept
{
    std::shared_ptr<const ModuleDirectory> directory;
    try {
        CORVANE_RETURN_IF_FAILED(Directories().Get(file, directory));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    ResourceSpan span;
    CORVANE_RETURN_IF_FAILED(FindResource(directory->entries, type, id, language, span));
    const FileRange range{directory->section.offset + span.offset, span.size};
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
