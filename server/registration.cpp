#include "server/registration.h"

#include "server/module_path.h"
#include "server/shared_progid.h"

#include <corvane/platform/com.h>
#include <corvane/platform/com_ptr.h>
#include <corvane/platform/hresult.h>
#include <corvane/platform/loader.h>
#include <corvane/platform/registrar.h>
#include <corvane/platform/registry.h>
#include <corvane/platform/typelib.h>

#include <algorithm>

namespace corvane::server {
namespace {

enum class ScriptMode { Register, Unregister };

// The module path that the registry scripts name: the module path, or its
// short form where the build registers that (the long path when the system
// has no short form for it). 0 when the path cannot be read.
DWORD ReadScriptModulePath(OLECHAR (&path)[kModulePathCapacity]) noexcept
{
    const DWORD length = ReadModulePath(path);
    if (length == 0 || !ThisModule().shortModulePath) {
        return length;
    }
    OLECHAR shortPath[kModulePathCapacity];
    const DWORD shortLength = GetShortPathNameW(path, shortPath, kModulePathCapacity);
    if (shortLength == 0 || shortLength >= kModulePathCapacity) {
        return length;
    }
    std::copy_n(shortPath, shortLength + 1, path);
    return shortLength;
}

// The scripts of every class name the module: one registrar, with "Module"
// replaced by the module path, runs them all.
struct ClassScripts {
    ComPtr<IRegistrar> registrar;
    OLECHAR path[kModulePathCapacity];
};

HRESULT PrepareClassScripts(ClassScripts& scripts) noexcept
{
    CORVANE_RETURN_IF_FAILED(CreateInstance(CLSID_Registrar, nullptr, CLSCTX_INPROC_SERVER, &scripts.registrar));
    if (ReadScriptModulePath(scripts.path) == 0) {
        return E_FAIL;
    }
    const ScriptPathText replacement = DoubleApostrophes(scripts.path);
    return scripts.registrar->AddReplacement(u"Module", replacement.c_str());
}

// Runs the class's REGISTRY script.
HRESULT RunClassScript(const ClassScripts& scripts, const ClassIdentity& identity, ScriptMode mode) noexcept
{
    IRegistrar* registrar = scripts.registrar.get();
    return mode == ScriptMode::Register ? registrar->ResourceRegister(scripts.path, identity.scriptId, u"REGISTRY")
                                        : registrar->ResourceUnregister(scripts.path, identity.scriptId, u"REGISTRY");
}

// The module's type library: its TYPELIB resource, else the .tlb file beside
// it. `loadedFrom` receives the path that worked.
HRESULT LoadModuleTypeLibrary(ComPtr<ITypeLib>& library, TypeLibraryPathText& loadedFrom) noexcept
{
    OLECHAR path[kModulePathCapacity];
    const DWORD length = ReadModulePath(path);
    if (length == 0) {
        return E_FAIL;
    }
    loadedFrom = {};
    loadedFrom.Append(std::u16string_view(path, length));
    if (Succeeded(LoadTypeLib(loadedFrom.c_str(), library.Out()))) {
        return S_OK;
    }
    loadedFrom = TypeLibraryFilePath(loadedFrom.view());
    return LoadTypeLib(loadedFrom.c_str(), library.Out());
}

HRESULT RegisterModuleTypeLibrary() noexcept
{
    ComPtr<ITypeLib> library;
    TypeLibraryPathText path;
    CORVANE_RETURN_IF_FAILED(LoadModuleTypeLibrary(library, path));
    TypeLibraryPathText helpDirectory;
    helpDirectory.Append(DirectoryPart(path.view()));
    return RegisterTypeLib(library.get(), path.c_str(), helpDirectory.c_str());
}

using FileNameText = FixedText<kModulePathCapacity>;

// Sets the default value of one class's InprocServer32 key to `fileName`.
bool SetServerPath(const ClassIdentity& identity, const FileNameText& fileName) noexcept
{
    OLECHAR clsid[39];
    if (StringFromGUID2(identity.clsid, clsid, 39) == 0) {
        return false;
    }
    FixedText<64> keyName;
    keyName.Append(u"CLSID\\");
    keyName.Append(clsid);
    keyName.Append(u"\\InProcServer32");
    RegKey key;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, keyName.c_str(), 0, KEY_ALL_ACCESS, key.Out()) != ERROR_SUCCESS) {
        return false;
    }
    // A string value's size counts its terminator.
    const auto size = static_cast<DWORD>((fileName.size() + 1) * sizeof(OLECHAR));
    return RegSetValueExW(key.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(fileName.c_str()), size) ==
           ERROR_SUCCESS;
}

// Every class's server path becomes the bare file name of the module, which
// the platform resolves through its module directories.
HRESULT RewriteServerPaths(std::span<const ClassRow> rows) noexcept
{
    OLECHAR path[kModulePathCapacity];
    const DWORD length = ReadModulePath(path);
    if (length == 0) {
        return E_FAIL;
    }
    FileNameText fileName;
    if (!fileName.Append(FileNamePart(std::u16string_view(path, length))) || fileName.size() == 0) {
        return E_FAIL;
    }
    for (const ClassRow& row : rows) {
        if (!SetServerPath(*row.identity, fileName)) {
            return E_FAIL;
        }
    }
    return S_OK;
}

void UnregisterModuleTypeLibrary() noexcept
{
    ComPtr<ITypeLib> library;
    TypeLibraryPathText path;
    if (Failed(LoadModuleTypeLibrary(library, path))) {
        return;
    }
    TLIBATTR* attributes = nullptr;
    if (Failed(library->GetLibAttr(&attributes)) || !attributes) {
        return;
    }
    // Looked up at run time, as the system library may lack it.
    if (HMODULE system = LoadLibraryW(u"oleaut32.dll")) {
        using UnregisterFn = decltype(&UnRegisterTypeLib);
        if (FARPROC found = GetProcAddress(system, "UnRegisterTypeLib")) {
            const auto unregister = reinterpret_cast<UnregisterFn>(found);
            unregister(attributes->guid, attributes->wMajorVerNum, attributes->wMinorVerNum, attributes->lcid,
                       attributes->syskind);
        }
        FreeLibrary(system);
    }
    library->ReleaseTLibAttr(attributes);
}

HRESULT RegisterAll() noexcept
{
    const ModuleDefinition& module = ThisModule();
    ClassScripts scripts;
    CORVANE_RETURN_IF_FAILED(PrepareClassScripts(scripts));
    for (const ClassRow& row : module.rows) {
        CORVANE_RETURN_IF_FAILED(RunClassScript(scripts, *row.identity, ScriptMode::Register));
    }
    CORVANE_RETURN_IF_FAILED(RegisterModuleTypeLibrary());
    if (module.rewriteServerPath) {
        CORVANE_RETURN_IF_FAILED(RewriteServerPaths(module.rows));
    }
    return S_OK;
}

void UnregisterAll() noexcept
{
    ClassScripts scripts;
    if (Succeeded(PrepareClassScripts(scripts))) {
        for (const ClassRow& row : ThisModule().rows) {
            const SharedProgIdKeeper otherModules(*row.identity);
            RunClassScript(scripts, *row.identity, ScriptMode::Unregister);
            otherModules.Restore();
        }
    }
    UnregisterModuleTypeLibrary();
}

} // namespace

HRESULT RegisterModule() noexcept
{
    // One batch, so the registry file is written once. What was registered
    // before a failure stays registered, so the batch is committed either
    // way. Without a batch (the file cannot be locked) every change goes to
    // the file on its own and meets the same problem there.
    RegistryBatch batch;
    const bool batched = batch.status() == ERROR_SUCCESS;
    const HRESULT hr = RegisterAll();
    const LONG written = batch.Commit();
    // A registration whose file could not be written did not happen.
    if (Succeeded(hr) && batched && written != ERROR_SUCCESS) {
        return HresultFromWin32(written);
    }
    return hr;
}

HRESULT UnregisterModule() noexcept
{
    RegistryBatch batch;
    UnregisterAll();
    batch.Commit();
    return S_OK;
}

} // namespace corvane::server
