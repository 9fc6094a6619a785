// The loader: system library names, paths only otherwise, module file names.
#include "tests/platform/com/server_fixture.h"

#include <corvane/platform/loader.h>
#include <corvane/platform/oleauto.h>

#include <unistd.h>

namespace corvane::testing {
namespace {

std::u16string ModuleFile(HMODULE module)
{
    OLECHAR path[4096];
    const DWORD n = GetModuleFileNameW(module, path, 4096);
    return std::u16string(path, n);
}

class SystemLibraryNames : public ::testing::TestWithParam<const char16_t*> {};

TEST_P(SystemLibraryNames, MapToThePlatformLibrary)
{
    HMODULE module = LoadLibraryW(GetParam());
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(module, "SysAllocString")),
              reinterpret_cast<void*>(&SysAllocString));
    EXPECT_EQ(ModuleFile(module), ModuleFile(CorvaneModuleFromAddress(reinterpret_cast<const void*>(&SysAllocString))));
    EXPECT_TRUE(FreeLibrary(module));
}

INSTANTIATE_TEST_SUITE_P(Names, SystemLibraryNames,
                         ::testing::Values(u"oleaut32.dll", u"OLEAUT32.DLL", u"OleAut32", u"ole32.dll", u"kernel32.dll",
                                           u"advapi32.dll", u"ws2_32.dll", u"user32.dll"));

TEST(Loader, OtherNamesMustBePaths)
{
    for (const char16_t* name : {u"libc.so.6", u"libdl.so.2", u"corvane-testserver.so", u"oleaut33.dll", u""}) {
        SetLastError(0);
        EXPECT_EQ(LoadLibraryW(name), nullptr);
        EXPECT_NE(GetLastError(), 0u);
    }
    EXPECT_EQ(LoadLibraryW(nullptr), nullptr);

    const std::string server = Env("CORVANE_TEST_SERVER");
    HMODULE module = LoadLibraryW(Widen(server).c_str());
    ASSERT_NE(module, nullptr);
    EXPECT_NE(GetProcAddress(module, "DllGetClassObject"), nullptr);
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(module, "NoSuchExport"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    EXPECT_EQ(ModuleFile(module), Widen(server));
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(LoadLibraryW(u"/nonexistent/module.so"), nullptr);
}

TEST(Loader, ModuleFileNamesOfShortBuffersAreTruncated)
{
    const std::u16string full = ModuleFile(nullptr);
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe);
    ASSERT_GT(n, 0);
    EXPECT_EQ(full, Widen(std::string_view(exe, static_cast<std::size_t>(n))));

    OLECHAR small[5];
    SetLastError(0);
    EXPECT_EQ(GetModuleFileNameW(nullptr, small, 5), 5u);
    EXPECT_EQ(std::u16string(small), full.substr(0, 4));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

int g_datum = 0;

TEST(Loader, ModuleFromAddressFindsTheModuleHoldingIt)
{
    EXPECT_EQ(ModuleFile(CorvaneModuleFromAddress(&g_datum)), ModuleFile(nullptr));
    HMODULE platform = CorvaneModuleFromAddress(reinterpret_cast<const void*>(&CoCreateInstance));
    ASSERT_NE(platform, nullptr);
    const std::u16string path = ModuleFile(platform);
    EXPECT_NE(path.find(u"libcorvane-platform.so"), std::u16string::npos);
    EXPECT_EQ(CorvaneModuleFromAddress(nullptr), nullptr);
    int onTheStack = 0;
    EXPECT_EQ(CorvaneModuleFromAddress(&onTheStack), nullptr);
}

TEST(Loader, ShortPathNamesAreTheLongPath)
{
    const std::u16string exe = ModuleFile(nullptr);
    OLECHAR buffer[4096];
    EXPECT_EQ(GetShortPathNameW(exe.c_str(), buffer, 4096), exe.size());
    EXPECT_EQ(std::u16string(buffer), exe);
    EXPECT_EQ(GetShortPathNameW(exe.c_str(), nullptr, 0), exe.size() + 1);
    EXPECT_EQ(GetShortPathNameW(exe.c_str(), buffer, 3), exe.size() + 1);
    SetLastError(0);
    EXPECT_EQ(GetShortPathNameW(u"/nonexistent/file", buffer, 4096), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(Loader, ThreadNotificationsAndApartmentsNeedNothing)
{
    EXPECT_TRUE(DisableThreadLibraryCalls(CorvaneModuleFromAddress(&g_datum)));
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(CoInitializeEx(nullptr, 0), S_FALSE);
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    CoUninitialize();
}

} // namespace
} // namespace corvane::testing
