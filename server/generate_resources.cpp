// corvane-resgen VARIANT OUTDIR: writes the resources of one module build,
// derived from its catalogue: one registry script per class (<id>.rgs), the
// compiled type library (typelib.tlb), the version record (version.bin) and
// the string table block (strings.bin).
#include "server/class_catalogue_v2.h"
#include "server/module_resources.h"
#include "server/registry_script.h"
#include "server/type_library_model.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using corvane::server::LibraryIdentity;

const LibraryIdentity* FindVariant(std::string_view name)
{
    if (name == "v2") {
        return &corvane::server::v2::kLibrary;
    }
    return nullptr;
}

bool WriteFile(const std::filesystem::path& path, const void* data, std::size_t size)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    file.close();
    if (!file) {
        std::fprintf(stderr, "corvane-resgen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

bool WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    return WriteFile(path, bytes.data(), bytes.size());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: corvane-resgen VARIANT OUTDIR\n");
        return 2;
    }
    const LibraryIdentity* library = FindVariant(argv[1]);
    if (!library) {
        std::fprintf(stderr, "corvane-resgen: unknown variant %s\n", argv[1]);
        return 2;
    }
    const std::filesystem::path outDir = argv[2];
    std::error_code error;
    std::filesystem::create_directories(outDir, error);

    for (const corvane::server::ClassIdentity* identity : library->classes) {
        const std::string script = corvane::server::RegistryScript(*identity, *library);
        if (!WriteFile(outDir / (std::to_string(identity->scriptId) + ".rgs"), script.data(), script.size())) {
            return 1;
        }
    }
    const corvane::tlb::WriteResult typeLibrary =
        corvane::tlb::WriteTypeLibrary(corvane::server::BuildTypeLibraryModel(*library));
    if (!typeLibrary.ok()) {
        std::fprintf(stderr, "corvane-resgen: type library: %s\n", typeLibrary.error.c_str());
        return 1;
    }
    const bool written = WriteBytes(outDir / "typelib.tlb", typeLibrary.bytes) &&
                         WriteBytes(outDir / "version.bin", corvane::server::VersionResource(*library)) &&
                         WriteBytes(outDir / "strings.bin", corvane::server::StringBlock(*library));
    return written ? 0 : 1;
}
