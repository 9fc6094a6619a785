// Module files read as data: the ELF section headers, the `.rsrc`
// directory and the resources in it. The input is both a section on its
// own (its directory indexed and every entry looked up) and a whole file.
#include "fuzz/fuzz_support.h"
#include "platform/resources/module_file.h"
#include "platform/resources/rsrc_directory.h"

#include <new>
#include <sys/mman.h>

namespace {

using namespace corvane::detail;

void IndexSection(const std::uint8_t* data, std::size_t size)
{
    std::vector<ResourceEntry> entries;
    // The directory given in part first, as the reader first reads it.
    for (std::size_t given : {size / 2, size}) {
        bool complete = true;
        if (Failed(IndexResourceDirectory(data, given, size, entries, &complete))) {
            return;
        }
        if (complete) {
            break;
        }
        if (given == size) {
            corvane::fuzz::Fail("a whole section reads as incomplete");
        }
    }
    for (const ResourceEntry& entry : entries) {
        if (entry.data.offset > size || entry.data.size > size - entry.data.offset) {
            corvane::fuzz::Fail("an entry outside its section");
        }
        ResourceSpan found;
        if (Failed(FindResource(entries, entry.type.c_str(), entry.id, entry.language, found))) {
            corvane::fuzz::Fail("an indexed entry is not found");
        }
        FindResource(entries, entry.type.c_str(), entry.id, CORVANE_ANY_LANGUAGE, found);
    }
}

void ReadFile(const std::uint8_t* data, std::size_t size)
{
    const int fd = memfd_create("module", 0);
    if (fd < 0) {
        return;
    }
    if (write(fd, data, size) == static_cast<ssize_t>(size)) {
        const std::string path = "/proc/self/fd/" + std::to_string(fd);
        const std::u16string widePath(path.begin(), path.end());
        ModuleFile file;
        if (Succeeded(file.Open(widePath.c_str()))) {
            FileRange range;
            if (Succeeded(FindElfSection(file, ".rsrc", range)) &&
                (range.offset > file.size() || range.size > file.size() - range.offset)) {
                corvane::fuzz::Fail("a section outside its file");
            }
            static constexpr const char* kTypes[] = {"REGISTRY", "TYPELIB", "#16", "6"};
            for (const char* type : kTypes) {
                for (UINT id : {1u, 7u, 102u}) {
                    ByteBuffer out;
                    ReadModuleResource(file, type, id, CORVANE_ANY_LANGUAGE, out);
                    ReadModuleResource(file, type, id, 0x0409, out);
                }
            }
        }
    }
    close(fd);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        IndexSection(data, size);
    } catch (const std::bad_alloc&) {
    }
    ReadFile(data, size);
    return 0;
}
