// A registry file of each test's own and a short helper to write string
// values (tests/support/registry_values.h reads them back). Shared by the
// registry, activation and registrar tests.
#pragma once

#include "tests/support/registry_values.h"

#include <corvane/platform/registry.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace corvane::testing {

using test::KeyExists;
using test::ReadValue;
using test::StringValue;

// A sub-key path of `levels` components, each `name`.
inline std::u16string NestedPath(std::size_t levels, std::u16string_view name = u"k")
{
    std::u16string path;
    for (std::size_t i = 0; i < levels; ++i) {
        path.append(i == 0 ? u"" : u"\\").append(name);
    }
    return path;
}

// Runs fn on a thread of a 512 KB stack, as hosts often give their workers.
template <typename Fn> void OnSmallStack(Fn fn)
{
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 512 * 1024), 0);
    pthread_t thread;
    auto run = [](void* argument) -> void* {
        (*static_cast<Fn*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, &fn), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

// Runs `body` in a child process; its exit status is what `body` returns.
template <typename Body> pid_t Spawn(Body body)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::_exit(body());
    }
    return pid;
}

// The exit status of child `pid`, or -1 when it did not exit by itself.
inline int ExitCode(pid_t pid)
{
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name) {
            if (c == '/') {
                c = '_';
            }
        }
        folder_ = std::filesystem::current_path() / "registry-files";
        std::filesystem::create_directories(folder_);
        path_ = (folder_ / (name + ".reg")).string();
        std::filesystem::remove(path_);
        ::setenv("CORVANE_REGISTRY", path_.c_str(), 1);
    }

    const std::string& RegistryPath() const { return path_; }

    std::string FileText() const
    {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    void WriteFile(const std::string& text) const
    {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out << text;
    }

    static LONG SetString(HKEY root, const char16_t* path, const char16_t* name, std::u16string_view value)
    {
        RegKey key;
        LONG r = RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Out(), nullptr);
        if (r != ERROR_SUCCESS) {
            return r;
        }
        std::u16string text(value);
        return RegSetValueExW(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                              static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
    }

private:
    std::filesystem::path folder_;
    std::string path_;
};

} // namespace corvane::testing
