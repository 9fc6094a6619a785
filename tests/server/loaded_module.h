// A module under test, loaded through the platform's loader, with its
// exports resolved.
#pragma once

#include "tests/support/text_conversions.h"

#include <corvane/platform/com.h>
#include <corvane/platform/loader.h>

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <string_view>

namespace corvane::server::testing {

using corvane::test::Widen;

// The paths of the modules the tests load (set by the build).
inline constexpr const char* kFrameModulePath = CORVANE_FRAME_MODULE;
inline constexpr const char* kFrameModuleNoTypeLibPath = CORVANE_FRAME_MODULE_NO_TYPELIB;
inline constexpr const char* kV2ModulePath = CORVANE_V2_MODULE;
inline constexpr const char* kV1ModulePath = CORVANE_V1_MODULE;

// Whether the module at `path` is loaded in this process, asked without
// loading it.
inline bool ModuleLoaded(const char* path)
{
    void* handle = ::dlopen(path, RTLD_LAZY | RTLD_NOLOAD);
    if (handle) {
        ::dlclose(handle);
    }
    return handle != nullptr;
}

// Unloads every module that agrees: the first call marks it, the second,
// with no delay asked, unloads it.
inline void FreeUnusedNow()
{
    CoFreeUnusedLibrariesEx(0, 0);
    CoFreeUnusedLibrariesEx(0, 0);
}

class LoadedModule {
public:
    explicit LoadedModule(std::string_view path) : path_(Widen(path))
    {
        handle_ = LoadLibraryW(path_.c_str());
        if (!handle_) {
            ADD_FAILURE() << "cannot load " << path;
            return;
        }
        getClassObject = Export<DllGetClassObjectFn>("DllGetClassObject");
        canUnloadNow = Export<DllCanUnloadNowFn>("DllCanUnloadNow");
        registerServer = Export<DllRegisterServerFn>("DllRegisterServer");
        unregisterServer = Export<DllUnregisterServerFn>("DllUnregisterServer");
        lockCount = Export<LONG (*)()>("CorvaneTestModuleLockCount");
        overridePath = Export<void (*)(const OLECHAR*)>("CorvaneTestOverrideModulePath");
    }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;
    ~LoadedModule()
    {
        if (handle_) {
            FreeLibrary(handle_);
        }
    }

    bool ok() const noexcept { return handle_ && getClassObject && canUnloadNow && registerServer && unregisterServer; }
    HMODULE handle() const noexcept { return handle_; }
    const std::u16string& path() const noexcept { return path_; }

    // The class factory of `clsid`, or null.
    IClassFactory* Factory(REFCLSID clsid) const
    {
        void* out = nullptr;
        return Succeeded(getClassObject(clsid, IID_IClassFactory, &out)) ? static_cast<IClassFactory*>(out) : nullptr;
    }

    DllGetClassObjectFn getClassObject = nullptr;
    DllCanUnloadNowFn canUnloadNow = nullptr;
    DllRegisterServerFn registerServer = nullptr;
    DllUnregisterServerFn unregisterServer = nullptr;
    // Only in the frame's test modules.
    LONG (*lockCount)() = nullptr;
    void (*overridePath)(const OLECHAR*) = nullptr;

private:
    template <typename Fn> Fn Export(const char* name) const
    {
        return reinterpret_cast<Fn>(GetProcAddress(handle_, name));
    }

    std::u16string path_;
    HMODULE handle_ = nullptr;
};

// A suite whose every test loads the module at `Path` afresh, so no cached
// class object or lock carries from one test to the next, in any order.
template <const char* const& Path> class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        module_ = std::make_unique<LoadedModule>(Path);
        ASSERT_TRUE(module_->ok());
    }
    void TearDown() override { module_.reset(); }

    std::unique_ptr<LoadedModule> module_;
};

} // namespace corvane::server::testing
