// Activation of the test server: by CLSID and ProgID, aggregated, from a
// second process, where modules are found and when they are unloaded.
#include "tests/platform/com/server_fixture.h"
#include "tests/support/counted_unknown.h"
#include "tests/support/run_command.h"

#include <corvane/platform/com_ptr.h>
#include <corvane/platform/loader.h>
#include <corvane/platform/registrar.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace corvane::testing {
namespace {

using namespace corvane::testserver;
using Activation = ServerTest;
using test::CountedUnknown;

INT ValueOf(ITestValue* object)
{
    INT value = 0;
    EXPECT_EQ(object->GetValue(&value), S_OK);
    return value;
}

TEST_F(Activation, CreatesARegisteredClassAndRefusesOthers)
{
    RegisterModule(CLSID_TestPlain, Widen(ServerPath()));
    ComPtr<ITestValue> object;
    ASSERT_EQ(CoCreateInstance(CLSID_TestPlain, nullptr, CLSCTX_INPROC_SERVER, IID_ITestValue, object.OutVoid()), S_OK);
    EXPECT_EQ(ValueOf(object.get()), kTestValue);

    // The mask of in-process server, handler, local and remote server.
    ComPtr<IUnknown> unknown;
    EXPECT_EQ(CoCreateInstance(CLSID_TestPlain, nullptr, 23, IID_IUnknown, unknown.OutVoid()), S_OK);
    EXPECT_TRUE(unknown);
    EXPECT_EQ(CoCreateInstance(CLSID_TestPlain, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, unknown.OutVoid()),
              REGDB_E_CLASSNOTREG);
    EXPECT_FALSE(unknown);
    EXPECT_EQ(CoCreateInstance(CLSID_TestAggregatable, nullptr, CLSCTX_ALL, IID_IUnknown, unknown.OutVoid()),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoCreateInstance(CLSID_TestPlain, nullptr, CLSCTX_ALL, IID_IClassFactory, unknown.OutVoid()),
              E_NOINTERFACE);
    EXPECT_EQ(CoCreateInstance(CLSID_TestPlain, nullptr, CLSCTX_ALL, IID_IUnknown, nullptr), E_POINTER);
    EXPECT_EQ(CoGetClassObject(CLSID_TestPlain, CLSCTX_ALL, nullptr, IID_IUnknown, nullptr), E_INVALIDARG);

    ComPtr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(CLSID_TestPlain, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.OutVoid()),
              S_OK);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_ITestValue, object.OutVoid()), S_OK);
}

TEST_F(Activation, TheServersOwnRegistrationMakesItsProgIdsWork)
{
    void* module = ::dlopen(ServerPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr);
    auto registerServer = reinterpret_cast<DllRegisterServerFn>(::dlsym(module, "DllRegisterServer"));
    auto unregisterServer = reinterpret_cast<DllUnregisterServerFn>(::dlsym(module, "DllUnregisterServer"));
    ASSERT_EQ(registerServer(), S_OK);

    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(kPlainProgId, &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_TestPlain);
    ComPtr<ITestValue> object;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_ITestValue, object.OutVoid()), S_OK);
    EXPECT_EQ(ValueOf(object.get()), kTestValue);
    object.Reset();

    ASSERT_EQ(unregisterServer(), S_OK);
    EXPECT_EQ(CLSIDFromProgID(kPlainProgId, &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(CoCreateInstance(CLSID_TestPlain, nullptr, CLSCTX_INPROC_SERVER, IID_ITestValue, object.OutVoid()),
              REGDB_E_CLASSNOTREG);
    ::dlclose(module);
}

TEST_F(Activation, AggregationIsPassedToTheClassFactory)
{
    RegisterModule(CLSID_TestPlain, Widen(ServerPath()));
    RegisterModule(CLSID_TestAggregatable, Widen(ServerPath()));
    CountedUnknown outer;
    ComPtr<IUnknown> inner;
    ASSERT_EQ(CreateInstance(CLSID_TestAggregatable, &outer, CLSCTX_INPROC_SERVER, &inner), S_OK);
    outer.inner = inner.get();
    ASSERT_NE(outer.inner, nullptr);
    EXPECT_EQ(outer.ReferenceCount(), 1u) << "the inner object holds no reference on its controlling object";

    // Through the outer object, the inner's interface counts on the outer.
    ComPtr<ITestValue> value;
    ASSERT_EQ(ComPtr<IUnknown>(&outer).Query(&value), S_OK);
    EXPECT_EQ(outer.ReferenceCount(), 2u);
    EXPECT_EQ(ValueOf(value.get()), kTestValue);
    value.Reset();
    EXPECT_EQ(outer.ReferenceCount(), 1u);
    outer.inner = nullptr;
    inner.Reset();

    ComPtr<ITestValue> refusedValue;
    EXPECT_EQ(CreateInstance(CLSID_TestAggregatable, &outer, CLSCTX_INPROC_SERVER, &refusedValue),
              CLASS_E_NOAGGREGATION);
    ComPtr<IUnknown> refused;
    EXPECT_EQ(CreateInstance(CLSID_TestPlain, &outer, CLSCTX_INPROC_SERVER, &refused), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(refused.get(), nullptr);
}

TEST_F(Activation, ModulesUnloadOnlyOnceTheyAgree)
{
    const std::string path = CopyServer(std::filesystem::current_path() / "unload-modules", "unload-server.so");
    RegisterModule(CLSID_TestPlain, Widen(path));
    ComPtr<ITestValue> object;
    ASSERT_EQ(CoCreateInstance(CLSID_TestPlain, nullptr, CLSCTX_INPROC_SERVER, IID_ITestValue, object.OutVoid()), S_OK);
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(CLSID_TestPlain, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.OutVoid()),
              S_OK);
    ASSERT_EQ(factory->LockServer(TRUE), S_OK);
    factory.Reset();

    FreeUnusedNow();
    EXPECT_TRUE(IsLoaded(path)) << "an object is alive";
    object.Reset();
    FreeUnusedNow();
    EXPECT_TRUE(IsLoaded(path)) << "the server is locked";

    ASSERT_EQ(CoGetClassObject(CLSID_TestPlain, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.OutVoid()),
              S_OK);
    ASSERT_EQ(factory->LockServer(FALSE), S_OK);
    factory.Reset();
    CoFreeUnusedLibrariesEx(0, 0);
    EXPECT_TRUE(IsLoaded(path)) << "one agreeing answer only marks the module";
    CoFreeUnusedLibrariesEx(0, 0);
    EXPECT_FALSE(IsLoaded(path));

    // Loaded again on demand; an activation between two checks starts the wait again.
    ASSERT_EQ(CoCreateInstance(CLSID_TestPlain, nullptr, CLSCTX_INPROC_SERVER, IID_ITestValue, object.OutVoid()), S_OK);
    EXPECT_TRUE(IsLoaded(path));
    object.Reset();
    CoFreeUnusedLibrariesEx(0, 0);
    ASSERT_EQ(CoCreateInstance(CLSID_TestPlain, nullptr, CLSCTX_INPROC_SERVER, IID_ITestValue, object.OutVoid()), S_OK);
    object.Reset();
    CoFreeUnusedLibrariesEx(0, 0);
    EXPECT_TRUE(IsLoaded(path));
    CoFreeUnusedLibrariesEx(0, 0);
    EXPECT_FALSE(IsLoaded(path));
}

// Holds the thread that releases the last object inside the module's code,
// after the module's count dropped to zero, until the test lets it go.
struct ReleaseGate {
    static inline std::mutex mutex;
    static inline std::condition_variable changed;
    static inline bool unlocked = false;
    static inline bool open = false;

    static void Hold()
    {
        std::unique_lock lock(mutex);
        unlocked = true;
        changed.notify_all();
        changed.wait(lock, [] { return open; });
    }
};

TEST_F(Activation, AnUnloadWaitsForTheDelayAfterTheModuleFirstAgreed)
{
    const std::string path = CopyServer(std::filesystem::current_path() / "unload-delay", "delayed-server.so");
    RegisterModule(CLSID_TestPlain, Widen(path));
    ComPtr<ITestValue> object;
    ASSERT_EQ(CoCreateInstance(CLSID_TestPlain, nullptr, CLSCTX_INPROC_SERVER, IID_ITestValue, object.OutVoid()), S_OK);
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(module, nullptr);
    const auto afterUnlock = reinterpret_cast<TestServerAfterUnlockFn>(::dlsym(module, "TestServerAfterUnlock"));
    ::dlclose(module);
    ASSERT_NE(afterUnlock, nullptr);
    // Closed, whatever an earlier run of this test in the process left.
    ReleaseGate::unlocked = false;
    ReleaseGate::open = false;
    afterUnlock(&ReleaseGate::Hold);

    std::thread releaser([&object] { object.Reset(); });
    {
        std::unique_lock lock(ReleaseGate::mutex);
        ReleaseGate::changed.wait(lock, [] { return ReleaseGate::unlocked; });
    }
    // The module agrees from here on, but the releasing thread is still in its code.
    for (const DWORD delay : {DWORD{0xFFFFFFFF}, DWORD{60000}}) {
        CoFreeUnusedLibrariesEx(delay, 0);
        CoFreeUnusedLibrariesEx(delay, 0);
        EXPECT_TRUE(IsLoaded(path)) << delay;
    }
    CoFreeUnusedLibraries();
    EXPECT_TRUE(IsLoaded(path));
    {
        std::lock_guard lock(ReleaseGate::mutex);
        ReleaseGate::open = true;
    }
    ReleaseGate::changed.notify_all();
    releaser.join();
    afterUnlock(nullptr);
    CoFreeUnusedLibrariesEx(0, 0);
    EXPECT_FALSE(IsLoaded(path)) << "agreeing since the first check, unloaded once no delay is asked";
}

TEST_F(Activation, ABareNameIsNeverTakenFromTheWorkingDirectory)
{
    const std::string name = "cwd-only-server.so";
    const std::string inCwd = CopyServer(std::filesystem::current_path(), name);
    RegisterModule(CLSID_TestPlain, Widen(name));
    // Not even when the search list has empty or relative entries.
    for (const char* list : {static_cast<const char*>(nullptr), "", ":", ".", "./", "::."}) {
        if (list) {
            ::setenv("CORVANE_MODULE_PATH", list, 1);
        } else {
            ::unsetenv("CORVANE_MODULE_PATH");
        }
        ComPtr<IUnknown> object;
        EXPECT_EQ(CoCreateInstance(CLSID_TestPlain, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.OutVoid()),
                  CO_E_DLLNOTFOUND)
            << (list ? list : "(unset)");
    }
    EXPECT_FALSE(IsLoaded(inCwd));
}

TEST_F(Activation, ABareNameIsFoundThroughTheModulePath)
{
    const auto folder = std::filesystem::current_path() / "module-path-b";
    const std::string path = CopyServer(folder, "searched-server.so");
    RegisterModule(CLSID_TestPlain, u"searched-server.so");
    const std::string list =
        "/nonexistent/corvane:" + (std::filesystem::current_path() / "module-path-a").string() + ":" + folder.string();
    ::setenv("CORVANE_MODULE_PATH", list.c_str(), 1);
    ComPtr<ITestValue> object;
    ASSERT_EQ(CoCreateInstance(CLSID_TestPlain, nullptr, CLSCTX_INPROC_SERVER, IID_ITestValue, object.OutVoid()), S_OK);
    EXPECT_TRUE(IsLoaded(path));
}

TEST_F(Activation, ABareNameIsResolvedToAFileBeforeALoadedModuleIsReused)
{
    // Two builds share a file name: a loaded module of that name elsewhere
    // is not the one the search path names.
    const std::string preloaded = CopyServer(std::filesystem::current_path() / "preloaded", "shared-name.so");
    HMODULE module = LoadLibraryW(Widen(preloaded).c_str());
    ASSERT_NE(module, nullptr);
    const auto folder = std::filesystem::current_path() / "searched";
    const std::string searched = CopyServer(folder, "shared-name.so");
    RegisterModule(CLSID_TestPlain, u"shared-name.so");
    ::setenv("CORVANE_MODULE_PATH", folder.c_str(), 1);
    ComPtr<ITestValue> object;
    EXPECT_EQ(CoCreateInstance(CLSID_TestPlain, nullptr, CLSCTX_INPROC_SERVER, IID_ITestValue, object.OutVoid()), S_OK);
    EXPECT_TRUE(IsLoaded(searched));
    object.Reset();

    // The same file is reused; a changed search path is a new lookup.
    ::setenv("CORVANE_MODULE_PATH", preloaded.substr(0, preloaded.rfind('/')).c_str(), 1);
    EXPECT_EQ(CoCreateInstance(CLSID_TestPlain, nullptr, CLSCTX_INPROC_SERVER, IID_ITestValue, object.OutVoid()), S_OK);
    object.Reset();
    ::setenv("CORVANE_MODULE_PATH", "/nonexistent/corvane", 1);
    EXPECT_EQ(CoCreateInstance(CLSID_TestPlain, nullptr, CLSCTX_INPROC_SERVER, IID_ITestValue, object.OutVoid()),
              CO_E_DLLNOTFOUND);
    ::unsetenv("CORVANE_MODULE_PATH");
    EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(Activation, ABareNameIsFoundInTheInstalledModuleFolder)
{
    HMODULE platform = LoadLibraryW(u"oleaut32.dll");
    ASSERT_NE(platform, nullptr);
    OLECHAR platformPath[4096];
    ASSERT_GT(GetModuleFileNameW(platform, platformPath, 4096), 0u);
    FreeLibrary(platform);
    std::string narrow(platformPath, platformPath + std::char_traits<char16_t>::length(platformPath));
    const auto folder = std::filesystem::path(narrow).parent_path() / "corvane" / "v2";
    const std::string name = "installed-test-server-" + std::to_string(::getpid()) + ".so";
    const std::string path = CopyServer(folder, name);
    RegisterModule(CLSID_TestPlain, Widen(name));
    ComPtr<ITestValue> object;
    EXPECT_EQ(CoCreateInstance(CLSID_TestPlain, nullptr, CLSCTX_INPROC_SERVER, IID_ITestValue, object.OutVoid()), S_OK);
    EXPECT_TRUE(IsLoaded(path));
}

TEST_F(Activation, ModulesThatCannotServeGiveTheDocumentedErrors)
{
    ComPtr<IUnknown> object;
    RegisterModule(CLSID_TestPlain, Widen(Env("CORVANE_TEST_SERVER_NO_CLASS_OBJECT")));
    EXPECT_EQ(CoCreateInstance(CLSID_TestPlain, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.OutVoid()),
              CO_E_ERRORINDLL);
    RegisterModule(CLSID_TestPlain, u"/nonexistent/server.so");
    EXPECT_EQ(CoCreateInstance(CLSID_TestPlain, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.OutVoid()),
              CO_E_DLLNOTFOUND);
    RegisterModule(CLSID_TestPlain, Widen(RegistryPath()));
    EXPECT_EQ(CoCreateInstance(CLSID_TestPlain, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.OutVoid()),
              CO_E_ERRORINDLL)
        << "not a module at all";
    RegisterModule(CLSID_TestPlain, u"");
    EXPECT_EQ(CoCreateInstance(CLSID_TestPlain, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.OutVoid()),
              REGDB_E_CLASSNOTREG);
}

TEST_F(Activation, AModuleNameLongerThanUsualIsReadWhole)
{
    // The server's own file, named through enough "/." to pass the length
    // that activation reads in its first query.
    const std::string path = ServerPath();
    const std::size_t slash = path.rfind('/');
    std::string padded = path.substr(0, slash);
    while (padded.size() < 700) {
        padded += "/.";
    }
    padded += path.substr(slash);
    RegisterModule(CLSID_TestPlain, Widen(padded));
    ComPtr<ITestValue> object;
    ASSERT_EQ(CoCreateInstance(CLSID_TestPlain, nullptr, CLSCTX_INPROC_SERVER, IID_ITestValue, object.OutVoid()), S_OK);
    EXPECT_EQ(ValueOf(object.get()), kTestValue);
}

TEST_F(Activation, ALoadedClassDoesNotMakeTheRegistryFileBeReadAgain)
{
    RegisterModule(CLSID_TestPlain, Widen(ServerPath()));
    ComPtr<ITestValue> object;
    ASSERT_EQ(CoCreateInstance(CLSID_TestPlain, nullptr, CLSCTX_INPROC_SERVER, IID_ITestValue, object.OutVoid()), S_OK);
    const auto loads = CorvaneRegistryFileLoads();
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(CoCreateInstance(CLSID_TestPlain, nullptr, CLSCTX_INPROC_SERVER, IID_ITestValue, object.OutVoid()),
                  S_OK);
    }
    EXPECT_EQ(CorvaneRegistryFileLoads(), loads);
}

TEST_F(Activation, TheRegistrarIsServedWithoutTheRegistry)
{
    WriteFile("not a registry file at all\n");
    ComPtr<IUnknown> registrar;
    EXPECT_EQ(CoCreateInstance(CLSID_Registrar, nullptr, CLSCTX_INPROC_SERVER, IID_IRegistrar, registrar.OutVoid()),
              S_OK);
    EXPECT_TRUE(registrar);
}

// The activation client's exit code for `argument`; it shares this test's
// registry and module path through the environment, and what it prints goes
// to this test's error output.
int RunClient(const std::string& argument)
{
    const test::CommandResult result =
        test::RunCommand(test::Quoted(Env("CORVANE_ACTIVATE_CLIENT")) + " " + test::Quoted(argument));
    std::fputs(result.output.c_str(), stderr);
    return result.exitCode;
}

TEST_F(Activation, ASecondProcessFindsAndLoadsARegisteredServer)
{
    const std::string name = "second-process-server.so";
    const auto folder = std::filesystem::current_path() / "second-process";
    CopyServer(folder, name);
    void* module = ::dlopen((folder / name).c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr);
    ASSERT_EQ(reinterpret_cast<DllRegisterServerFn>(::dlsym(module, "DllRegisterServer"))(), S_OK);
    ::dlclose(module);

    EXPECT_EQ(RunClient(test::Narrow(GuidText(CLSID_TestAggregatable))), 0);
    EXPECT_EQ(RunClient("Corvane.TestPlain"), 0);
    EXPECT_EQ(RunClient("Corvane.Unknown"), 1);

    // Registered by bare name, the second process finds it through the module path.
    RegisterModule(CLSID_TestPlain, Widen(name));
    EXPECT_EQ(RunClient("Corvane.TestPlain"), 1);
    ::setenv("CORVANE_MODULE_PATH", folder.c_str(), 1);
    EXPECT_EQ(RunClient("Corvane.TestPlain"), 0);
}

} // namespace
} // namespace corvane::testing
