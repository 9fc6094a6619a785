// Registration of a module into a registry of the test's own, checked key by
// key and value by value for every catalogue row. The frame's test module
// serves every row, so its scripts and type library cover the whole catalogue.
#include "server/class_catalogue_v2.h"
#include "tests/server/loaded_module.h"
#include "tests/support/registry_values.h"
#include "tests/support/text_conversions.h"

#include <corvane/platform/alloc.h>
#include <corvane/platform/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <sys/resource.h>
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

    // From now on the registry is the file `name` in the scratch folder.
    void UseRegistry(const std::string& name)
    {
        registryFile_ = (scratch_ / name).string();
        setenv("CORVANE_REGISTRY", registryFile_.c_str(), 1);
    }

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

// Every value one row's keys hold ("key" for a default value, "key@name"
// for a named one) and every key's sub-keys ("key\\*", joined by commas):
// empty when the row is absent.
using RowState = std::map<std::u16string, std::u16string>;

RowState ReadRowState(const ClassIdentity& row)
{
    const RowKeys keys(row);
    const std::u16string versioned = keys.progId + u".2";
    const std::u16string server = keys.clsidKey + u"\\InprocServer32";
    RowState state;
    for (const std::u16string& key :
         {versioned, versioned + u"\\CLSID", keys.progId, keys.progId + u"\\CLSID", keys.progId + u"\\CurVer",
          keys.clsidKey, keys.clsidKey + u"\\ProgID", keys.clsidKey + u"\\VersionIndependentProgID", server,
          keys.clsidKey + u"\\TypeLib"}) {
        if (const auto value = StringValue(key)) {
            state[key] = *value;
        }
        std::u16string names;
        for (const std::u16string& name : SubKeys(key)) {
            names += (names.empty() ? u"" : u",") + name;
        }
        if (!names.empty()) {
            state[key + u"\\*"] = names;
        }
    }
    if (const auto model = StringValue(server, u"ThreadingModel")) {
        state[server + u"@ThreadingModel"] = *model;
    }
    return state;
}

// What one row's script writes, with `server` as the InprocServer32 default value.
RowState RegisteredRowState(const ClassIdentity& row, const std::u16string& server)
{
    const RowKeys keys(row);
    const std::u16string versioned = keys.progId + u".2";
    return {
        {versioned, keys.description},
        {versioned + u"\\*", u"CLSID"},
        {versioned + u"\\CLSID", keys.clsid},
        {keys.progId, keys.description},
        {keys.progId + u"\\*", u"CLSID,CurVer"},
        {keys.progId + u"\\CLSID", keys.clsid},
        {keys.progId + u"\\CurVer", versioned},
        {keys.clsidKey, keys.description},
        {keys.clsidKey + u"\\*", u"InprocServer32,ProgID,TypeLib,VersionIndependentProgID"},
        {keys.clsidKey + u"\\ProgID", versioned},
        {keys.clsidKey + u"\\VersionIndependentProgID", keys.progId},
        {keys.clsidKey + u"\\InprocServer32", server},
        {keys.clsidKey + u"\\InprocServer32@ThreadingModel", u"Both"},
        {keys.clsidKey + u"\\TypeLib", kLibid},
    };
}

void ExpectRowRegistered(const ClassIdentity& row, const std::u16string& server)
{
    EXPECT_EQ(ReadRowState(row), RegisteredRowState(row, server)) << row.className;
}

void ExpectRowAbsent(const ClassIdentity& row)
{
    EXPECT_EQ(ReadRowState(row), RowState{}) << row.className;
}

// The type library's keys, or an empty map without them.
std::map<std::u16string, std::u16string> ReadTypeLibraryState()
{
    std::map<std::u16string, std::u16string> state;
    for (const std::u16string& key : {kTypeLibKey, kTypeLibKey + u"\\0\\win32", kTypeLibKey + u"\\HELPDIR"}) {
        if (const auto value = StringValue(key)) {
            state[key] = *value;
        }
    }
    return state;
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
    EXPECT_EQ(module->registerServer(), TYPE_E_CANTLOADLIBRARY);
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
    EXPECT_EQ(module.registerServer(), HresultFromWin32(ERROR_RESOURCE_NAME_NOT_FOUND));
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
    EXPECT_EQ(module->registerServer(), TYPE_E_CANTLOADLIBRARY);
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
    EXPECT_EQ(registered, E_OUTOFMEMORY);
    EXPECT_EQ(unregistered, S_OK);
    for (const ClassIdentity* row : v2::kClasses) {
        ExpectRowAbsent(*row);
    }
}

// What a registration that failed left behind, as the failure table allows
// it: the rows up to the failing script wholly registered under the full
// path and the rest absent, the type library only after every row, and
// after it a first part of the rows rewritten to the bare file name.
enum class FailedAt { Scripts, TypeLibrary, Rewrite };
struct FailedRegistration {
    FailedAt at;
    std::size_t rewritten; // rows carrying the bare file name
};

FailedRegistration ExpectRegistrationFailedCleanly(const std::u16string& fullPath, const fs::path& typeLibFile)
{
    std::size_t registered = 0;
    std::size_t rewritten = 0;
    for (const ClassIdentity* row : v2::kClasses) {
        const RowState state = ReadRowState(*row);
        if (registered == rewritten && state == RegisteredRowState(*row, u"CorvaneProperties.dll")) {
            ++rewritten;
            ++registered;
        } else if (state == RegisteredRowState(*row, fullPath)) {
            ++registered;
        } else if (!state.empty()) {
            ADD_FAILURE() << row->className << " is partly registered";
        }
    }
    const auto typeLibrary = ReadTypeLibraryState();
    if (registered < std::size(v2::kClasses)) {
        EXPECT_EQ(rewritten, 0u);
        for (std::size_t i = registered; i < std::size(v2::kClasses); ++i) {
            ExpectRowAbsent(*v2::kClasses[i]);
        }
        EXPECT_TRUE(typeLibrary.empty()) << "the type library before the last script";
        return {FailedAt::Scripts, 0};
    }
    if (typeLibrary.empty()) {
        EXPECT_EQ(rewritten, 0u);
        return {FailedAt::TypeLibrary, 0};
    }
    ExpectTypeLibraryRegistered(typeLibFile);
    EXPECT_LT(rewritten, std::size(v2::kClasses)) << "every path rewritten, yet a failure";
    return {FailedAt::Rewrite, rewritten};
}

// The nth allocation of a registration fails, for every n: the result names
// the failure and the registry holds what the failure table says, also when
// the server path rewrite fails part-way.
TEST_F(RegistrationTest, EveryAllocationFailureOfRegistration)
{
    LoadedModule module(kFrameModulePath);
    ASSERT_TRUE(module.ok());
    std::set<FailedAt> seen;
    std::set<std::size_t> rewrittenBeforeFailure;
    for (std::uint32_t n = 1;; ++n) {
        SCOPED_TRACE(::testing::Message() << "allocation " << n);
        UseRegistry("attempt-" + std::to_string(n) + ".reg");
        const std::int64_t live = CorvaneLiveAllocations();
        CorvaneFailAllocationAfter(n, FALSE);
        const HRESULT hr = module.registerServer();
        CorvaneFailAllocationAfter(0, FALSE);
        EXPECT_EQ(CorvaneLiveAllocations(), live);
        if (hr == S_OK) {
            break;
        }
        ASSERT_LT(n, 100000u) << "registration never succeeded";
        const auto [at, rewritten] = ExpectRegistrationFailedCleanly(module.path(), kFrameModulePath);
        // A type library that could not be read for want of memory is looked
        // for beside the module next, and that answer is returned; the
        // registering of the library answers for the registry it could not write.
        const std::set<HRESULT> expected =
            at == FailedAt::Rewrite ? std::set<HRESULT>{E_FAIL}
            : at == FailedAt::TypeLibrary
                ? std::set<HRESULT>{E_OUTOFMEMORY, TYPE_E_CANTLOADLIBRARY, TYPE_E_REGISTRYACCESS}
                : std::set<HRESULT>{E_OUTOFMEMORY};
        EXPECT_TRUE(expected.contains(hr)) << "failed at " << static_cast<int>(at) << " with " << std::hex << hr;
        seen.insert(at);
        if (at == FailedAt::Rewrite) {
            rewrittenBeforeFailure.insert(rewritten);
        }
        if (HasFailure()) {
            break;
        }
    }
    EXPECT_EQ(seen, (std::set<FailedAt>{FailedAt::Scripts, FailedAt::TypeLibrary, FailedAt::Rewrite}));
    // The rewrite failed at its first row and at its last, and between.
    ASSERT_FALSE(rewrittenBeforeFailure.empty());
    EXPECT_EQ(*rewrittenBeforeFailure.begin(), 0u);
    EXPECT_EQ(*rewrittenBeforeFailure.rbegin(), std::size(v2::kClasses) - 1);
}

// The nth allocation of an unregistration fails, for every n: it still
// answers S_OK, every class is wholly registered or wholly removed, and
// nothing else is touched.
TEST_F(RegistrationTest, EveryAllocationFailureOfUnregistration)
{
    LoadedModule module(kFrameModulePath);
    ASSERT_TRUE(module.ok());
    const std::u16string unrelated = u"CLSID\\{0D1E2F30-4152-6374-8596-A7B8C9DAEBFC}";
    // One registration, copied for every attempt.
    UseRegistry("registered.reg");
    ASSERT_EQ(module.registerServer(), S_OK);
    {
        RegKey key;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, unrelated.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  key.Out(), nullptr),
                  ERROR_SUCCESS);
    }
    const auto registered = [&](const std::string& file) {
        fs::copy_file(scratch_ / "registered.reg", scratch_ / file, fs::copy_options::overwrite_existing);
        UseRegistry(file);
    };
    registered("measure.reg");
    const std::uint64_t before = CorvaneAllocationCount();
    ASSERT_EQ(module.unregisterServer(), S_OK);
    const std::uint64_t allocations = CorvaneAllocationCount() - before;
    ASSERT_GT(allocations, 0u);
    for (std::uint32_t n = 1; n <= allocations; ++n) {
        SCOPED_TRACE(::testing::Message() << "allocation " << n);
        registered("attempt-" + std::to_string(n) + ".reg");
        const std::int64_t live = CorvaneLiveAllocations();
        CorvaneFailAllocationAfter(n, FALSE);
        const HRESULT hr = module.unregisterServer();
        CorvaneFailAllocationAfter(0, FALSE);
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(CorvaneLiveAllocations(), live);
        for (const ClassIdentity* row : v2::kClasses) {
            const RowState state = ReadRowState(*row);
            EXPECT_TRUE(state.empty() || state == RegisteredRowState(*row, u"CorvaneProperties.dll"))
                << row->className << " is partly removed";
        }
        const auto typeLibrary = ReadTypeLibraryState();
        if (!typeLibrary.empty()) {
            ExpectTypeLibraryRegistered(kFrameModulePath);
        }
        EXPECT_TRUE(KeyExists(unrelated));
        EXPECT_TRUE(KeyExists(u"CLSID"));
        if (HasFailure()) {
            break;
        }
    }
}

// A registry file that cannot be written: the registration did not happen
// and says so; nothing is left registered.
TEST_F(RegistrationTest, UnwritableRegistryFile)
{
    LoadedModule module(kFrameModulePath);
    ASSERT_TRUE(module.ok());
    // Files of this process may not grow beyond a few bytes while it runs
    // (root may write anywhere, so permissions cannot show it).
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = saved;
    tiny.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const HRESULT hr = module.registerServer();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(hr, HresultFromWin32(ERROR_CANTWRITE));
    for (const ClassIdentity* row : v2::kClasses) {
        ExpectRowAbsent(*row);
    }
    EXPECT_TRUE(ReadTypeLibraryState().empty());
    EXPECT_FALSE(fs::exists(registryFile_));
}

} // namespace
} // namespace corvane::server::testing
