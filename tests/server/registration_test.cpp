// Registration of a module into a registry of the test's own, checked key by
// key and value by value for every catalogue row. The frame's test module
// serves every row, so its scripts and type library cover the whole catalogue.
#include "server/class_catalog_v2.h"
#include "tests/server/loaded_module.h"
#include "tests/support/registry_values.h"
#include "tests/support/text_conversions.h"

#include <corvane/platform/alloc.h>

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace corvane::server::testing {
namespace {

namespace fs = std::filesystem;
using corvane::test::GuidText;
using corvane::test::KeyExists;
using corvane::test::StringValue;
using corvane::test::SubKeys;

std::u16string Text(const fs::path& path)
{
    return Widen(path.string());
}

class RegistrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Under ctest the working folder is the test's build folder; run by
        // hand, the files go to the temporary folder instead of wherever that is.
        const fs::path base =
            std::getenv("CORVANE_TEST_BINARY_DIR") != nullptr ? fs::current_path() : fs::temp_directory_path();
        scratch_ = base / "corvane-registration" / info->name();
        fs::remove_all(scratch_);
        fs::create_directories(scratch_);
        registryFile_ = (scratch_ / "registry.reg").string();
        setenv("CORVANE_REGISTRY", registryFile_.c_str(), 1);
    }
    void TearDown() override { CorvaneFailAllocationAfter(0, FALSE); }

    // Loads a copy of `module` at `place` (relative to the scratch folder),
    // optionally with the built type library beside it under `typeLibName`.
    std::unique_ptr<LoadedModule> LoadCopy(const char* module, const fs::path& place, const char* typeLibName = nullptr)
    {
        const fs::path target = scratch_ / place;
        fs::create_directories(target.parent_path());
        fs::copy_file(module, target, fs::copy_options::overwrite_existing);
        if (typeLibName) {
            fs::copy_file(CORVANE_V2_TYPELIB, target.parent_path() / typeLibName, fs::copy_options::overwrite_existing);
        }
        auto loaded = std::make_unique<LoadedModule>(target.string());
        EXPECT_TRUE(loaded->ok());
        return loaded;
    }

    fs::path scratch_;
    std::string registryFile_;
};

struct RowKeys {
    std::u16string progId;      // version-independent
    std::u16string description; // coclass name + " Class"
    std::u16string clsid;
    std::u16string clsidKey;

    explicit RowKeys(const ClassIdentity& row)
        : progId(Widen(row.progId)), description(Widen(row.className) + u" Class"), clsid(GuidText(row.clsid)),
          clsidKey(u"CLSID\\" + clsid)
    {
    }
};

const std::u16string kLibid = u"{67AA8532-E791-4907-8A5F-B8FA18288872}";
const std::u16string kTypeLibKey = u"TypeLib\\" + kLibid + u"\\2.0";

// Every key and value one row's script writes, with `server` as the
// InprocServer32 default value.
void ExpectRowRegistered(const ClassIdentity& row, const std::u16string& server)
{
    SCOPED_TRACE(row.className);
    const RowKeys keys(row);
    const std::u16string versioned = keys.progId + u".2";
    EXPECT_EQ(StringValue(versioned), keys.description);
    EXPECT_EQ(SubKeys(versioned), std::set<std::u16string>{u"CLSID"});
    EXPECT_EQ(StringValue(versioned + u"\\CLSID"), keys.clsid);

    EXPECT_EQ(StringValue(keys.progId), keys.description);
    EXPECT_EQ(SubKeys(keys.progId), (std::set<std::u16string>{u"CLSID", u"CurVer"}));
    EXPECT_EQ(StringValue(keys.progId + u"\\CLSID"), keys.clsid);
    EXPECT_EQ(StringValue(keys.progId + u"\\CurVer"), versioned);

    EXPECT_EQ(StringValue(keys.clsidKey), keys.description);
    EXPECT_EQ(SubKeys(keys.clsidKey),
              (std::set<std::u16string>{u"InprocServer32", u"ProgID", u"TypeLib", u"VersionIndependentProgID"}));
    EXPECT_EQ(StringValue(keys.clsidKey + u"\\ProgID"), versioned);
    EXPECT_EQ(StringValue(keys.clsidKey + u"\\VersionIndependentProgID"), keys.progId);
    EXPECT_EQ(StringValue(keys.clsidKey + u"\\InprocServer32"), server);
    EXPECT_EQ(StringValue(keys.clsidKey + u"\\InprocServer32", u"ThreadingModel"), u"Both");
    EXPECT_TRUE(SubKeys(keys.clsidKey + u"\\InprocServer32").empty());
    EXPECT_EQ(StringValue(keys.clsidKey + u"\\TypeLib"), kLibid);
}

void ExpectRowAbsent(const ClassIdentity& row)
{
    SCOPED_TRACE(row.className);
    const RowKeys keys(row);
    EXPECT_FALSE(KeyExists(keys.progId + u".2"));
    EXPECT_FALSE(KeyExists(keys.progId));
    EXPECT_FALSE(KeyExists(keys.clsidKey));
}

void ExpectTypeLibraryRegistered(const fs::path& file)
{
    EXPECT_EQ(StringValue(kTypeLibKey), u"CorvaneProperties 2.0 Type Library");
    EXPECT_EQ(StringValue(kTypeLibKey + u"\\0\\win32"), Text(file));
    EXPECT_EQ(StringValue(kTypeLibKey + u"\\HELPDIR"), Text(file.parent_path()) + u"/");
}

TEST_F(RegistrationTest, EveryRowKeyByKey)
{
    LoadedModule module(kFrameModulePath);
    ASSERT_TRUE(module.ok());
    ASSERT_EQ(module.registerServer(), S_OK);
    for (const ClassIdentity* row : v2::kClasses) {
        ExpectRowRegistered(*row, u"CorvaneProperties.dll");
    }
    ExpectTypeLibraryRegistered(kFrameModulePath);
}

// The irregular rows, spelled out rather than taken from the catalogue.
TEST_F(RegistrationTest, IrregularProgIdsAsRegistered)
{
    LoadedModule module(kFrameModulePath);
    ASSERT_EQ(module.registerServer(), S_OK);
    EXPECT_EQ(StringValue(u"CorvaneProperties.CorvaneConnectTimeout.2\\CLSID"),
              u"{5B8BC4DA-D49F-41FE-A3F9-E8F1701416DB}");
    EXPECT_EQ(StringValue(u"CorvaneDriverFramework.WriteTypePropert\\CurVer"),
              u"CorvaneDriverFramework.WriteTypePropert.2");
    EXPECT_EQ(StringValue(u"CorvaneDriverFramework.ProtocolName"), u"ProtocolName Class");
    EXPECT_EQ(StringValue(u"CLSID\\{6ED32452-7160-4448-B1FB-10F12841C105}\\ProgID"),
              u"CorvaneProperties.CorvaneNameProperty.2");
}

TEST_F(RegistrationTest, OneRegistrationIsOneFileWrite)
{
    LoadedModule module(kFrameModulePath);
    const ULONGLONG before = CorvaneRegistryFileWrites();
    ASSERT_EQ(module.registerServer(), S_OK);
    EXPECT_EQ(CorvaneRegistryFileWrites() - before, 1u);
    const ULONGLONG registered = CorvaneRegistryFileWrites();
    ASSERT_EQ(module.unregisterServer(), S_OK);
    EXPECT_EQ(CorvaneRegistryFileWrites() - registered, 1u);
}

TEST_F(RegistrationTest, RegisteringTwiceRewritesEachClassKey)
{
    LoadedModule module(kFrameModulePath);
    ASSERT_EQ(module.registerServer(), S_OK);
    const RowKeys first(*v2::kClasses[0]);
    RegKey extra;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, (first.clsidKey + u"\\Added").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, extra.Out(), nullptr),
              ERROR_SUCCESS);
    extra.Reset();
    ASSERT_TRUE(KeyExists(first.clsidKey + u"\\Added"));
    ASSERT_EQ(module.registerServer(), S_OK);
    EXPECT_FALSE(KeyExists(first.clsidKey + u"\\Added"));
    for (const ClassIdentity* row : v2::kClasses) {
        ExpectRowRegistered(*row, u"CorvaneProperties.dll");
    }
}

TEST_F(RegistrationTest, UnregisterRemovesWhatRegistrationWrote)
{
    LoadedModule module(kFrameModulePath);
    ASSERT_EQ(module.registerServer(), S_OK);
    ASSERT_EQ(module.unregisterServer(), S_OK);
    for (const ClassIdentity* row : v2::kClasses) {
        ExpectRowAbsent(*row);
    }
    EXPECT_TRUE(KeyExists(u"CLSID"));
    EXPECT_FALSE(KeyExists(kTypeLibKey));
}

TEST_F(RegistrationTest, UnregisterWithNothingRegistered)
{
    LoadedModule module(kFrameModulePath);
    EXPECT_EQ(module.unregisterServer(), S_OK);
    for (const ClassIdentity* row : v2::kClasses) {
        ExpectRowAbsent(*row);
    }
}

TEST_F(RegistrationTest, ApostropheInModulePath)
{
    const auto module = LoadCopy(kFrameModulePath, "it's here/CorvaneProperties.dll");
    ASSERT_TRUE(module->ok());
    ASSERT_EQ(module->registerServer(), S_OK);
    for (const ClassIdentity* row : v2::kClasses) {
        ExpectRowRegistered(*row, u"CorvaneProperties.dll");
    }
    ExpectTypeLibraryRegistered(scratch_ / "it's here/CorvaneProperties.dll");
    EXPECT_EQ(module->unregisterServer(), S_OK);
    ExpectRowAbsent(*v2::kClasses[0]);
}

// Without the rewrite (no type library stops registration before it), the
// server path shows what the script wrote: the full path, its apostrophe
// once, from a replacement that carried it twice.
TEST_F(RegistrationTest, ApostropheInTheRegisteredServerPath)
{
    const auto module = LoadCopy(kFrameModuleNoTypeLibPath, "it's here/CorvaneProperties.dll");
    EXPECT_TRUE(Failed(module->registerServer()));
    for (const ClassIdentity* row : v2::kClasses) {
        ExpectRowRegistered(*row, Text(scratch_ / "it's here/CorvaneProperties.dll"));
    }
}

// A script that fails stops registration: the classes before it stay
// registered, none after it is, nor the type library. Unregistration
// passes over the failure and removes the rest.
TEST_F(RegistrationTest, FailingScriptStopsRegistration)
{
    LoadedModule module(CORVANE_FRAME_MODULE_MISSING_SCRIPT);
    ASSERT_TRUE(module.ok());
    EXPECT_TRUE(Failed(module.registerServer()));
    bool beforeFailure = true;
    for (const ClassIdentity* row : v2::kClasses) {
        beforeFailure = beforeFailure && row->scriptId != CORVANE_FRAME_MISSING_SCRIPT_ID;
        if (beforeFailure) {
            ExpectRowRegistered(*row, module.path());
        } else {
            ExpectRowAbsent(*row);
        }
    }
    EXPECT_FALSE(KeyExists(kTypeLibKey));
    EXPECT_EQ(module.unregisterServer(), S_OK);
    for (const ClassIdentity* row : v2::kClasses) {
        ExpectRowAbsent(*row);
    }
}

TEST_F(RegistrationTest, TypeLibraryFromTheTlbFileBesideTheModule)
{
    const auto module = LoadCopy(kFrameModuleNoTypeLibPath, "beside/CorvaneProperties.dll", "CorvaneProperties.tlb");
    ASSERT_EQ(module->registerServer(), S_OK);
    ExpectTypeLibraryRegistered(scratch_ / "beside/CorvaneProperties.tlb");
    ExpectRowRegistered(*v2::kClasses[43], u"CorvaneProperties.dll");
    EXPECT_EQ(module->unregisterServer(), S_OK);
    EXPECT_FALSE(KeyExists(kTypeLibKey));
}

// A file name without a period gets ".tlb" appended, even when a directory
// name has one.
TEST_F(RegistrationTest, TlbFileOfANameWithoutPeriod)
{
    const auto module = LoadCopy(kFrameModuleNoTypeLibPath, "dir.d/CorvaneProperties", "CorvaneProperties.tlb");
    ASSERT_EQ(module->registerServer(), S_OK);
    ExpectTypeLibraryRegistered(scratch_ / "dir.d/CorvaneProperties.tlb");
    ExpectRowRegistered(*v2::kClasses[0], u"CorvaneProperties");
}

// Without any type library the scripts stay registered, with the full path,
// and the failure of loading it is returned.
TEST_F(RegistrationTest, MissingTypeLibraryFailsAfterTheScripts)
{
    const auto module = LoadCopy(kFrameModuleNoTypeLibPath, "alone/CorvaneProperties.dll");
    const HRESULT hr = module->registerServer();
    EXPECT_TRUE(Failed(hr));
    for (const ClassIdentity* row : v2::kClasses) {
        ExpectRowRegistered(*row, Text(scratch_ / "alone/CorvaneProperties.dll"));
    }
    EXPECT_FALSE(KeyExists(kTypeLibKey));
}

// A module path without a separator: scripts and type library register, the
// server path rewrite fails.
TEST_F(RegistrationTest, PathWithoutSeparatorFailsTheRewrite)
{
    const auto module = LoadCopy(kFrameModulePath, "bare/CorvaneProperties.dll");
    ASSERT_NE(module->overridePath, nullptr);
    const fs::path before = fs::current_path();
    fs::current_path(scratch_ / "bare");
    module->overridePath(u"CorvaneProperties.dll");
    const HRESULT hr = module->registerServer();
    module->overridePath(nullptr);
    fs::current_path(before);
    EXPECT_EQ(hr, E_FAIL);
    for (const ClassIdentity* row : v2::kClasses) {
        ExpectRowRegistered(*row, u"CorvaneProperties.dll");
    }
    EXPECT_EQ(StringValue(kTypeLibKey + u"\\0\\win32"), u"CorvaneProperties.dll");
}

// A path too long for the module's 260-character buffer would be cut short;
// nothing is registered under a cut path.
TEST_F(RegistrationTest, OverlongModulePathRegistersNothing)
{
    const fs::path place = fs::path(std::string(150, 'a')) / std::string(150, 'b') / "CorvaneProperties.dll";
    const auto module = LoadCopy(kFrameModulePath, place);
    ASSERT_GE(Text(scratch_ / place).size(), 260u);
    EXPECT_EQ(module->registerServer(), E_FAIL);
    for (const ClassIdentity* row : v2::kClasses) {
        ExpectRowAbsent(*row);
    }
    EXPECT_FALSE(KeyExists(kTypeLibKey));
    EXPECT_EQ(module->unregisterServer(), S_OK);
}

// With every allocation failing the registrar cannot be created: nothing is
// written, and unregistration still reports success.
TEST_F(RegistrationTest, NoRegistrarNoKeys)
{
    LoadedModule module(kFrameModulePath);
    CorvaneFailAllocationAfter(1, TRUE);
    const HRESULT registered = module.registerServer();
    const HRESULT unregistered = module.unregisterServer();
    CorvaneFailAllocationAfter(0, FALSE);
    EXPECT_TRUE(Failed(registered));
    EXPECT_EQ(unregistered, S_OK);
    for (const ClassIdentity* row : v2::kClasses) {
        ExpectRowAbsent(*row);
    }
}

} // namespace
} // namespace corvane::server::testing
