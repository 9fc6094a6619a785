// corvane-resgen VARIANT OUTDIR: writes the resources of one module build,
// derived from its catalogue: one registry script per class (<id>.rgs), the
// compiled type library (typelib.tlb), the version record (version.bin) and
// the string table block (strings.bin), and last the manifest that lists
// them with their types, ids and languages for the packer
// (resources.manifest: one "type<TAB>id<TAB>language<TAB>file" line each).
#include "generator/module_resources.h"
#include "generator/registry_script.h"
#include "generator/type_library_model.h"
#include "server/class_catalogue_v1.h"
#include "server/class_catalogue_v2.h"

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
    if (name == "v1") {
        return &corvane::server::v1::kLibrary;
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

// One line of the manifest.
void AddToManifest(std::string& manifest, std::string_view type, unsigned id, unsigned language,
                   const std::filesystem::path& file)
{
    manifest.append(type);
    manifest += '\t';
    manifest += std::to_string(id);
    manifest += '\t';
    manifest += std::to_string(language);
    manifest += '\t';
    manifest += file.string();
    manifest += '\n';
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
    std::error_code error;
    const std::filesystem::path outDir = std::filesystem::absolute(argv[2], error);
    std::filesystem::create_directories(outDir, error);

    const unsigned language = library->resourceLanguage;
    std::string manifest;
    for (const corvane::server::ClassIdentity* identity : library->classes) {
        const std::string script = corvane::server::RegistryScript(*identity, *library);
        const std::filesystem::path file = outDir / (std::to_string(identity->scriptId) + ".rgs");
        if (!WriteFile(file, script.data(), script.size())) {
            return 1;
        }
        AddToManifest(manifest, "REGISTRY", identity->scriptId, language, file);
    }
    // Strings live in blocks of 16: id n in block n / 16 + 1.
    AddToManifest(manifest, "#16", 1, library->version.language, outDir / "version.bin");
    AddToManifest(manifest, "#6", library->projectNameStringId / 16 + 1, language, outDir / "strings.bin");
    AddToManifest(manifest, "TYPELIB", 1, language, outDir / "typelib.tlb");
    const corvane::tlb::WriteResult typeLibrary =
        corvane::tlb::WriteTypeLibrary(corvane::server::BuildTypeLibraryModel(*library));
    if (!typeLibrary.ok()) {
        std::fprintf(stderr, "corvane-resgen: type library: %s\n", typeLibrary.error.c_str());
        return 1;
    }
    const bool written = WriteBytes(outDir / "typelib.tlb", typeLibrary.bytes) &&
                         WriteBytes(outDir / "version.bin", corvane::server::VersionResource(*library)) &&
                         WriteBytes(outDir / "strings.bin", corvane::server::StringBlock(*library)) &&
                         WriteFile(outDir / "resources.manifest", manifest.data(), manifest.size());
    return written ? 0 : 1;
}
