// Registers the test server in a registry of the test's own and copies its
// module where a test needs it.
#pragma once

#include "tests/platform/com/testserver/test_server.h"
#include "tests/platform/registry/registry_fixture.h"
#include "tests/platform/resources/test_files.h"
#include "tests/support/text_conversions.h"

#include <corvane/platform/com.h>

#include <dlfcn.h>

namespace corvane::testing {

using test::Env;
using test::GuidText;
using test::Widen;

class ServerTest : public RegistryTest {
protected:
    void SetUp() override
    {
        RegistryTest::SetUp();
        ::unsetenv("CORVANE_MODULE_PATH");
        FreeUnusedNow();
    }

    // Unloads every module that agrees: the first call marks it, the
    // second, with no delay asked, unloads it.
    static void FreeUnusedNow()
    {
        CoFreeUnusedLibrariesEx(0, 0);
        CoFreeUnusedLibrariesEx(0, 0);
    }

    static std::string ServerPath() { return Env("CORVANE_TEST_SERVER"); }

    // Registers `clsid` with `module` as its InprocServer32 value.
    static void RegisterModule(REFCLSID clsid, std::u16string_view module)
    {
        const std::u16string key = u"CLSID\\" + GuidText(clsid) + u"\\InprocServer32";
        ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, key.c_str(), nullptr, module), ERROR_SUCCESS);
    }

    // A copy of the test server at folder/name, removed when the test ends.
    std::string CopyServer(const std::filesystem::path& folder, const std::string& name)
    {
        std::filesystem::create_directories(folder);
        const std::filesystem::path target = folder / name;
        std::filesystem::copy_file(ServerPath(), target, std::filesystem::copy_options::overwrite_existing);
        copies_.push_back(target);
        return target.string();
    }

    static bool IsLoaded(const std::string& path)
    {
        void* handle = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
        if (handle) {
            ::dlclose(handle);
        }
        return handle != nullptr;
    }

    void TearDown() override
    {
        FreeUnusedNow();
        for (const auto& copy : copies_) {
            std::filesystem::remove(copy);
        }
    }

private:
    std::vector<std::filesystem::path> copies_;
};

} // namespace corvane::testing
