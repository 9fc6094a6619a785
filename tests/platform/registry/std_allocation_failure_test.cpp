// Allocations of the standard library inside the platform (string and vector
// growth) that run out of memory: the platform catches std::bad_alloc at its
// boundary, so what matters is that the call reports an error and gives back
// what it had taken by then. This executable replaces the global operator
// new, which the platform's library reaches as well, to make the Nth
// allocation from a point fail.
#include "tests/platform/com/server_fixture.h"

#include <corvane/platform/com_ptr.h>
#include <corvane/platform/hresult.h>
#include <corvane/platform/registrar.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fstream>
#include <new>
#include <unistd.h>

namespace {

// Allocations left until the one that fails; 0: none fails.
std::atomic<long> g_countdown{0};
std::atomic<bool> g_failed{false};
// Asked when the allocation fails: is the watched resource held right then?
bool (*g_holding)() = nullptr;
std::atomic<bool> g_heldAtFailure{false};

bool FailNow() noexcept
{
    long left = g_countdown.load();
    while (left > 0) {
        if (g_countdown.compare_exchange_weak(left, left - 1)) {
            if (left != 1) {
                return false;
            }
            g_failed = true;
            if (g_holding && g_holding()) {
                g_heldAtFailure = true;
            }
            return true;
        }
    }
    return false;
}

} // namespace

void* ReplacedOperatorNew(std::size_t size) noexcept
{
    return FailNow() ? nullptr : std::malloc(size == 0 ? 1 : size);
}

#include "tests/support/replaced_operator_new.h"

namespace corvane::testing {
namespace {

// The file or module a path under test takes. The probes below run inside a
// failing allocation, so they use no operator new.
char g_watched[PATH_MAX];

// Calls fn(target of each descriptor) for every open descriptor but the
// listing's own.
template <typename Fn> void ForEachDescriptor(Fn&& fn)
{
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) {
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        char target[PATH_MAX];
        if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == ::dirfd(dir)) {
            continue;
        }
        const ssize_t n = ::readlinkat(::dirfd(dir), entry->d_name, target, sizeof target - 1);
        target[n > 0 ? n : 0] = '\0';
        fn(static_cast<const char*>(target));
    }
    ::closedir(dir);
}

int OpenDescriptors()
{
    int count = 0;
    ForEachDescriptor([&](const char*) { ++count; });
    return count;
}

bool WatchedFileIsOpen()
{
    bool open = false;
    ForEachDescriptor([&](const char* target) { open = open || std::strcmp(target, g_watched) == 0; });
    return open;
}

bool WatchedModuleIsLoaded()
{
    void* handle = ::dlopen(g_watched, RTLD_LAZY | RTLD_NOLOAD);
    if (handle) {
        ::dlclose(handle);
    }
    return handle != nullptr;
}

class StdAllocationFailure : public ServerTest {
protected:
    void TearDown() override
    {
        g_countdown = 0;
        g_holding = nullptr;
        ServerTest::TearDown();
    }

    // Runs `call` (true when it succeeded) failing its 1st, 2nd, ...
    // standard allocation in turn until it gets through without reaching
    // the failing one. Each run that met a failure must report it, keep no
    // new descriptor open and leave `watched` released; at least one failure
    // must have come while `watched` was held, or the path was never tried.
    template <typename Call> void FailEachAllocationInTurn(const std::string& watched, bool (*holding)(), Call&& call)
    {
        ASSERT_LT(watched.size(), sizeof g_watched);
        std::strcpy(g_watched, watched.c_str());
        g_holding = holding;
        g_heldAtFailure = false;
        for (long n = 1;; ++n) {
            const int descriptors = OpenDescriptors();
            g_failed = false;
            g_countdown = n;
            const bool succeeded = call();
            g_countdown = 0;
            if (!g_failed) {
                EXPECT_TRUE(succeeded) << "with no allocation failing";
                break;
            }
            ASSERT_FALSE(succeeded) << "allocation " << n << " failed";
            ASSERT_EQ(OpenDescriptors(), descriptors) << "allocation " << n << " failed";
            ASSERT_FALSE(holding()) << "allocation " << n << " failed";
        }
        EXPECT_TRUE(g_heldAtFailure);
    }

    std::string ScratchFile(const std::string& text) const
    {
        const std::string path = RegistryPath() + ".txt";
        std::ofstream(path, std::ios::binary) << text;
        return std::filesystem::canonical(path).string();
    }
};

TEST_F(StdAllocationFailure, ReadingTheRegistryFileClosesItAgain)
{
    // A value long enough that reading the file back has to grow its text.
    ASSERT_EQ(SetString(HKEY_CURRENT_USER, u"Software\\Corvane\\Oom", u"First", std::u16string(4000, u'x')),
              ERROR_SUCCESS);
    RegKey key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Corvane\\Oom", 0, KEY_ALL_ACCESS, key.Out()), ERROR_SUCCESS);
    const DWORD value = 7;
    // Every write reads the file again under the writers' lock.
    FailEachAllocationInTurn(std::filesystem::canonical(RegistryPath()).string(), &WatchedFileIsOpen, [&] {
        return RegSetValueExW(key.get(), u"Second", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                              sizeof value) == ERROR_SUCCESS;
    });
    const auto written = ReadValue(HKEY_CURRENT_USER, u"Software\\Corvane\\Oom", u"Second");
    ASSERT_TRUE(written);
    EXPECT_EQ(written->bytes.size(), sizeof value);
}

TEST_F(StdAllocationFailure, ReadingAScriptFileClosesItAgain)
{
    ComPtr<IRegistrar> registrar;
    ASSERT_EQ(CoCreateInstance(CLSID_Registrar, nullptr, CLSCTX_INPROC_SERVER, IID_IRegistrar, registrar.OutVoid()),
              S_OK);
    const std::string script = ScratchFile("HKCR { Corvane.OomScript = s 'written from a script file' }");
    const std::u16string path = Widen(script);
    FailEachAllocationInTurn(script, &WatchedFileIsOpen,
                             [&] { return Succeeded(registrar->FileRegister(path.c_str())); });
    EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, u"Corvane.OomScript"), u"written from a script file");
    std::filesystem::remove(script);
}

// Keys are read from the file on first use, inside a call that may run out
// of memory: the call reports it, and the next one answers from the whole
// file, whichever allocation failed and however much had been read by then.
TEST_F(StdAllocationFailure, AKeyReadOnFirstUseIsWholeAfterRunningOutOfMemory)
{
    WriteFile("Windows Registry Editor Version 5.00\n"
              "[HKEY_CLASSES_ROOT\\CLSID\\{A}\\Server]\n\"Model\"=\"Both\"\n"
              "[HKEY_CLASSES_ROOT\\CLSID\\{B}]\n@=\"b\"\n"
              "[HKEY_CLASSES_ROOT\\CLSID\\{A}\\Server]\n\"Model\"=\"Apartment\"\n\"Path\"=\"a.so\"\n");
    const std::string path = RegistryPath();
    // Raw calls only while allocations fail: the test's own strings could not be made.
    const auto model = [](char16_t* text, DWORD capacity) {
        RegKey key;
        LONG r = RegOpenKeyExW(HKEY_CLASSES_ROOT, u"clsid\\{a}\\server", 0, KEY_READ, key.Out());
        DWORD size = capacity;
        if (r == ERROR_SUCCESS) {
            r = RegQueryValueExW(key.get(), u"Model", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
        }
        return r;
    };
    for (long n = 1;; ++n) {
        // A copy under a new inode: the store reads the file again.
        std::filesystem::copy_file(path, path + ".copy");
        std::filesystem::rename(path + ".copy", path);
        char16_t text[32] = {};
        g_failed = false;
        g_countdown = n;
        const LONG read = model(text, sizeof text);
        g_countdown = 0;
        EXPECT_EQ(read, g_failed ? ERROR_OUTOFMEMORY : ERROR_SUCCESS) << "allocation " << n << " failed";
        EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, u"CLSID\\{A}\\Server", u"Model"), u"Apartment") << n;
        EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, u"CLSID\\{A}\\Server", u"Path"), u"a.so") << n;
        EXPECT_EQ(test::SubKeys(u"CLSID"), (std::set<std::u16string>{u"{A}", u"{B}"})) << n;
        if (!g_failed) {
            EXPECT_EQ(std::u16string(text), u"Apartment");
            break;
        }
    }
}

// The list of loaded servers grows on its first record in the process only,
// so this runs before any other activation of this executable.
TEST_F(StdAllocationFailure, ActivationUnloadsAServerItCouldNotRecord)
{
    const std::string server = std::filesystem::canonical(ServerPath()).string();
    RegisterModule(testserver::CLSID_TestPlain, Widen(server));
    FailEachAllocationInTurn(server, &WatchedModuleIsLoaded, [&] {
        ComPtr<IClassFactory> factory;
        return Succeeded(CoGetClassObject(testserver::CLSID_TestPlain, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                          factory.OutVoid()));
    });
}

} // namespace
} // namespace corvane::testing
