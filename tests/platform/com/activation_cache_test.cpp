// Activation remembers where it found a class only while nothing it looked
// up can have changed: every kind of change makes the next activation find
// the class's new module.
#include "tests/platform/com/server_fixture.h"

#include <corvane/platform/com_ptr.h>

#include <chrono>
#include <semaphore>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace corvane::testing {
namespace {

using namespace corvane::testserver;

// Checks that activation follows a class from one copy of the test server to another. Two copies
// with the same file name lie in separate folders, and IsLoaded on their full paths tells which
// one was loaded. The fixture registers the bare name and points the module path at the first
// folder; a Change then moves the class to the second copy and the parameterised test activates
// again. The other tests unload modules between activations, on one thread and then across two.
constexpr const char* kModuleName = "cache-server.so";

class ActivationCache : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        first_ = CopyServer(Folder("cache-a"), kModuleName);
        second_ = CopyServer(Folder("cache-b"), kModuleName);
        ::setenv("CORVANE_MODULE_PATH", Folder("cache-a").c_str(), 1);
        // Registered by bare name, so CORVANE_MODULE_PATH decides that the copy in cache-a is
        // found.
        RegisterModule(CLSID_TestPlain, Widen(kModuleName));
    }

    static std::string Folder(const char* name) { return (std::filesystem::current_path() / name).string(); }

    // The object is released on return, so a call leaves no object behind that would keep a module
    // loaded.
    static HRESULT Activate()
    {
        ComPtr<ITestValue> object;
        return CoCreateInstance(CLSID_TestPlain, nullptr, CLSCTX_INPROC_SERVER, IID_ITestValue, object.OutVoid());
    }

    std::string first_;
    std::string second_;
};

// InprocServer32 of the test class, written without a fixture.
LONG RegisterServer(const std::u16string& module)
{
    const std::u16string path = u"CLSID\\" + GuidText(CLSID_TestPlain) + u"\\InprocServer32";
    RegKey key;
    // The result is returned instead of asserted, because this also runs in a forked child, where
    // a recorded test failure would not reach the parent.
    LONG r =
        RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Out(), nullptr);
    if (r == ERROR_SUCCESS) {
        // The null name selects the key's default value. The size is in bytes and includes the
        // terminator: a name of 15 characters takes (15 + 1) * 2 = 32.
        r = RegSetValueExW(key.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(module.c_str()),
                           static_cast<DWORD>((module.size() + 1) * sizeof(char16_t)));
    }
    return r;
}

// Changes after which the class lives in the second copy.
struct Change {
    const char* name;
    // One signature serves all changes, so some ignore the registry path. It returns void because
    // the ASSERT macros need that.
    void (*apply)(const std::string& second, const std::string& registryPath);
};

void WriteHere(const std::string& second, const std::string&)
{
    ASSERT_EQ(RegisterServer(Widen(second)), ERROR_SUCCESS);
}

void WriteInAnotherProcess(const std::string& second, const std::string&)
{
    const pid_t child = ::fork();
    // The child leaves through _exit, so that no exit handlers run in this copy of the test
    // process; its exit status carries the result.
    if (child == 0) {
        ::_exit(RegisterServer(Widen(second)) == ERROR_SUCCESS ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

void UseAnotherRegistryFile(const std::string& second, const std::string& registryPath)
{
    const std::string other = registryPath + ".other";
    // A file left by an earlier run must not already hold the class.
    std::filesystem::remove(other);
    ::setenv("CORVANE_REGISTRY", other.c_str(), 1);
    ASSERT_EQ(RegisterServer(Widen(second)), ERROR_SUCCESS);
}

void EditTheFileByHand(const std::string& second, const std::string& registryPath)
{
    std::string text;
    {
        std::ifstream in(registryPath, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string registered = std::string("@=\"") + kModuleName + "\"";
    const std::size_t at = text.find(registered);
    // Without a match there would be nothing to replace, and the test would not exercise the edit.
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, registered.size(), "@=\"" + second + "\"");
    // The temporary stream is closed at the end of this statement, before the rename puts the
    // complete file in place. A reader thus sees the old text or the new one, not a half-written
    // one.
    std::ofstream(registryPath + ".edit", std::ios::binary) << text;
    std::filesystem::rename(registryPath + ".edit", registryPath);
}

class ActivationCacheChange : public ActivationCache, public ::testing::WithParamInterface<Change> {};

TEST_P(ActivationCacheChange, MakesTheNextActivationFindTheNewModule)
{
    ASSERT_EQ(Activate(), S_OK);
    ASSERT_TRUE(IsLoaded(first_));
    ASSERT_FALSE(IsLoaded(second_));
    // The repeat gives activation the chance to use what it remembered from the first call.
    ASSERT_EQ(Activate(), S_OK);
    EXPECT_FALSE(IsLoaded(second_)) << "unchanged, the class stays where it was found";

    GetParam().apply(second_, RegistryPath());
    // A hand edit is noticed within a second; anything else at once. The
    // bound only keeps a failing run finite.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    ASSERT_EQ(Activate(), S_OK);
    // For the other three changes the single activation above has to be enough; they do not enter
    // this loop.
    while (!IsLoaded(second_) && std::string(GetParam().name) == "hand_edit" &&
           std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_EQ(Activate(), S_OK);
    }
    EXPECT_TRUE(IsLoaded(second_));
}

INSTANTIATE_TEST_SUITE_P(Changes, ActivationCacheChange,
                         ::testing::Values(Change{"write_here", &WriteHere},
                                           Change{"write_in_another_process", &WriteInAnotherProcess},
                                           Change{"another_registry_file", &UseAnotherRegistryFile},
                                           Change{"hand_edit", &EditTheFileByHand}),
                         [](const ::testing::TestParamInfo<Change>& change) { return std::string(change.param.name); });

TEST_F(ActivationCache, AnUnloadedModuleIsLoadedAgainNotTakenFromTheCache)
{
    ASSERT_EQ(Activate(), S_OK);
    FreeUnusedNow();
    ASSERT_FALSE(IsLoaded(first_));
    ASSERT_EQ(Activate(), S_OK);
    EXPECT_TRUE(IsLoaded(first_));
}

// What a thread remembers of a class never outlives the class's module:
// once the module is unloaded, its record may serve the next module loaded,
// which serves the same classes here, so only the module's file tells which
// one answered.
TEST_F(ActivationCache, AClassOfAnUnloadedModuleIsNeverServedByTheModuleLoadedAfter)
{
    // The second class is registered by full path, so it loads the second copy while
    // CLSID_TestPlain stays with the first.
    RegisterModule(CLSID_TestAggregatable, Widen(second_));
    const auto unloadFirstLoadSecond = [this] {
        FreeUnusedNow();
        EXPECT_FALSE(IsLoaded(first_));
        ComPtr<IUnknown> object;
        EXPECT_EQ(
            CoCreateInstance(CLSID_TestAggregatable, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.OutVoid()),
            S_OK);
        EXPECT_TRUE(IsLoaded(second_));
    };

    // Remembered by this thread.
    ASSERT_EQ(Activate(), S_OK);
    ASSERT_EQ(Activate(), S_OK);
    unloadFirstLoadSecond();
    EXPECT_EQ(Activate(), S_OK);
    EXPECT_TRUE(IsLoaded(first_)) << "the class was served by the other module";
    // Empties the process of both copies before the same sequence starts on another thread.
    FreeUnusedNow();

    // Remembered by another thread.
    std::binary_semaphore remembered(0);
    // The two semaphores set the order: the other thread activates, this one swaps the modules,
    // then the other activates again. They also keep before from being read while it is written;
    // after is read once the thread is joined.
    std::binary_semaphore replaced(0);
    HRESULT before = E_FAIL;
    HRESULT after = E_FAIL;
    std::thread other([&] {
        before = Activate();
        if (Succeeded(before)) {
            before = Activate();
        }
        // Released even when the activation failed, so that the main thread is not left waiting.
        remembered.release();
        replaced.acquire();
        after = Activate();
    });
    remembered.acquire();
    EXPECT_EQ(before, S_OK);
    unloadFirstLoadSecond();
    replaced.release();
    other.join();
    EXPECT_EQ(after, S_OK);
    EXPECT_TRUE(IsLoaded(first_)) << "the class was served by the other module";
}

} // namespace
} // namespace corvane::testing
