// A host that loads the platform with dlopen and closes it again after a
// registry load large enough to start helper threads: the helpers run the
// platform's code for the rest of the process, so the platform must stay.
// This program does not link the platform; it loads it as such a host does.
#include <corvane/platform/registry.h>

#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using OpenKey = decltype(&RegOpenKeyExW);
using CloseKey = decltype(&RegCloseKey);

// About 3 MB: large enough to be read and checked in parts.
std::string LargeFile()
{
    std::string text = "Windows Registry Editor Version 5.00\n\n";
    for (int i = 0; i < 80000; ++i) {
        const std::string n = std::to_string(i);
        text.append("[HKEY_CLASSES_ROOT\\Large\\K").append(n).append("]\n@=\"value ").append(n).append("\"\n\n");
    }
    return text;
}

TEST(HelperThreads, KeepThePlatformLoadedAfterTheHostClosesIt)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("corvane-unload-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string registry = (folder / "registry.reg").string();
    std::ofstream(registry, std::ios::binary) << LargeFile();
    ASSERT_EQ(::setenv("CORVANE_REGISTRY", registry.c_str(), 1), 0);

    void* platform = ::dlopen(CORVANE_PLATFORM_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(platform, nullptr) << ::dlerror();
    const auto open = reinterpret_cast<OpenKey>(::dlsym(platform, "RegOpenKeyExW"));
    const auto close = reinterpret_cast<CloseKey>(::dlsym(platform, "RegCloseKey"));
    ASSERT_TRUE(open && close);
    HKEY key = nullptr;
    ASSERT_EQ(open(HKEY_CLASSES_ROOT, u"Large\\K79999", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(close(key), ERROR_SUCCESS);
    EXPECT_EQ(::dlclose(platform), 0);

    EXPECT_NE(::dlopen(CORVANE_PLATFORM_FILE, RTLD_NOW | RTLD_NOLOAD), nullptr);
    // Helpers that woke into unmapped code would end the process here.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::filesystem::remove_all(folder);
}

} // namespace
