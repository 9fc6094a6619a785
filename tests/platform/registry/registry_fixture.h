// A registry file of each test's own, and short helpers to read and write
// string values. Shared by the registry, activation and registrar tests.
#pragma once

#include <corvane/platform/registry.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>

namespace corvane::testing {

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

    // The string value, or nothing when the key or value is missing.
    static std::optional<std::u16string> GetString(HKEY root, const char16_t* path, const char16_t* name = nullptr)
    {
        RegKey key;
        if (RegOpenKeyExW(root, path, 0, KEY_READ, key.Out()) != ERROR_SUCCESS) {
            return std::nullopt;
        }
        DWORD size = 0;
        DWORD type = 0;
        if (RegQueryValueExW(key.get(), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ) {
            return std::nullopt;
        }
        std::u16string text(size / sizeof(char16_t), u'\0');
        if (RegQueryValueExW(key.get(), name, nullptr, nullptr, reinterpret_cast<BYTE*>(text.data()), &size) !=
            ERROR_SUCCESS) {
            return std::nullopt;
        }
        if (!text.empty() && text.back() == u'\0') {
            text.pop_back();
        }
        return text;
    }

    static bool KeyExists(HKEY root, const char16_t* path)
    {
        RegKey key;
        return RegOpenKeyExW(root, path, 0, KEY_READ, key.Out()) == ERROR_SUCCESS;
    }

private:
    std::filesystem::path folder_;
    std::string path_;
};

} // namespace corvane::testing
