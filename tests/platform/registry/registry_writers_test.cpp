// Many processes on one registry file: eight register and unregister keys
// of their own in batches while others read, and a registering process is
// killed at random points again and again. The file always parses, no key a
// process was told is written goes missing, and no temporary file is left.
#include "tests/platform/registry/registry_fixture.h"
#include "tests/support/text_conversions.h"

#include <chrono>
#include <fcntl.h>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace corvane::testing {
namespace {

using RegistryWriters = RegistryTest;

// The fixture's writing helper, for the child processes.
struct Writing : RegistryTest {
    using RegistryTest::SetString;
};

std::u16string Path(int process, int key)
{
    return test::Widen("Writer" + std::to_string(process) + "\\CLSID\\Key" + std::to_string(key));
}

// A class's keys in one batch, as a registration writes them.
LONG Register(const std::u16string& path)
{
    if (CorvaneRegistryBeginBatch() != ERROR_SUCCESS) {
        return ERROR_ACCESS_DENIED;
    }
    const std::u16string server = path + u"\\InprocServer32";
    LONG r = Writing::SetString(HKEY_CLASSES_ROOT, path.c_str(), nullptr, u"class");
    if (r == ERROR_SUCCESS) {
        r = Writing::SetString(HKEY_CLASSES_ROOT, server.c_str(), u"ThreadingModel", u"Both");
    }
    const LONG end = CorvaneRegistryEndBatch(r == ERROR_SUCCESS);
    return r != ERROR_SUCCESS ? r : end;
}

// The registry file is well formed: a read succeeds and reports no problem.
bool FileParses()
{
    RegKey key;
    const LONG r = RegOpenKeyExW(HKEY_CLASSES_ROOT, u"Anchor", 0, KEY_READ, key.Out());
    char problem[512] = {};
    return r == ERROR_SUCCESS && CorvaneRegistryProblem(problem, sizeof problem) == 0;
}

// Files beside the registry other than itself and its lock.
std::vector<std::string> StrayFiles(const std::string& registry)
{
    std::vector<std::string> stray;
    const std::filesystem::path path(registry);
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(path.filename().string(), 0) == 0 && name != path.filename().string() &&
            name != path.filename().string() + ".lock") {
            stray.push_back(name);
        }
    }
    return stray;
}

TEST_F(RegistryWriters, EightRegisteringProcessesAndReadersLoseNothing)
{
    constexpr int kWriters = 8;
    constexpr int kReaders = 3;
    constexpr int kKeys = 12;
    ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"Anchor", nullptr, u"a"), ERROR_SUCCESS);
    std::vector<pid_t> writers;
    for (int w = 0; w < kWriters; ++w) {
        // Each registers its keys, unregisters the odd ones, and registers
        // every third again: the keys left are known.
        writers.push_back(Spawn([w] {
            for (int k = 0; k < kKeys; ++k) {
                if (Register(Path(w, k)) != ERROR_SUCCESS) {
                    return 1;
                }
            }
            for (int k = 1; k < kKeys; k += 2) {
                if (RegDeleteTreeW(HKEY_CLASSES_ROOT, Path(w, k).c_str()) != ERROR_SUCCESS) {
                    return 2;
                }
            }
            for (int k = 0; k < kKeys; k += 3) {
                if (Register(Path(w, k)) != ERROR_SUCCESS) {
                    return 3;
                }
            }
            return 0;
        }));
    }
    std::vector<pid_t> readers;
    for (int r = 0; r < kReaders; ++r) {
        readers.push_back(Spawn([] {
            for (int i = 0; i < 200; ++i) {
                if (!FileParses() || StringValue(HKEY_CLASSES_ROOT, u"Anchor") != u"a") {
                    return 1;
                }
            }
            return 0;
        }));
    }
    for (pid_t pid : writers) {
        EXPECT_EQ(ExitCode(pid), 0);
    }
    for (pid_t pid : readers) {
        EXPECT_EQ(ExitCode(pid), 0);
    }
    ASSERT_TRUE(FileParses());
    for (int w = 0; w < kWriters; ++w) {
        for (int k = 0; k < kKeys; ++k) {
            const bool kept = k % 2 == 0 || k % 3 == 0;
            EXPECT_EQ(KeyExists(HKEY_CLASSES_ROOT, Path(w, k) + u"\\InprocServer32"), kept) << w << " " << k;
        }
    }
    EXPECT_EQ(StrayFiles(RegistryPath()), std::vector<std::string>{});
}

TEST_F(RegistryWriters, ARegisteringProcessKilledAtAnyPointLosesNoOtherKey)
{
    constexpr int kKills = 120;
    ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"Anchor", nullptr, u"a"), ERROR_SUCCESS);
    std::mt19937 random(static_cast<unsigned>(::testing::UnitTest::GetInstance()->random_seed()));
    std::uniform_int_distribution<int> delayUs(0, 8000);
    int acknowledged = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE(kill);
        int ack[2];
        ASSERT_EQ(::pipe(ack), 0);
        // The victim registers keys until it dies, telling the parent of each
        // one written; a survivor of the last round is then re-registered.
        const pid_t victim = Spawn([&] {
            ::close(ack[0]);
            for (int k = 0;; ++k) {
                if (Register(Path(1000 + kill, k)) != ERROR_SUCCESS) {
                    return 1;
                }
                if (::write(ack[1], &k, sizeof k) != sizeof k) {
                    return 2;
                }
            }
        });
        ::close(ack[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ::kill(victim, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(victim, &status, 0), victim);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the victim ended by itself: " << status;
        std::vector<int> written;
        int k = 0;
        while (::read(ack[0], &k, sizeof k) == sizeof k) {
            written.push_back(k);
        }
        ::close(ack[0]);
        ASSERT_TRUE(FileParses());
        for (int key : written) {
            ASSERT_TRUE(KeyExists(HKEY_CLASSES_ROOT, Path(1000 + kill, key) + u"\\InprocServer32")) << key;
        }
        acknowledged += static_cast<int>(written.size());
        // This process writes between the kills (and clears the round's keys,
        // so the file stays small): the keys of its own stay too.
        const LONG cleared =
            RegDeleteTreeW(HKEY_CLASSES_ROOT, test::Widen("Writer" + std::to_string(1000 + kill)).c_str());
        ASSERT_TRUE(cleared == ERROR_SUCCESS || (written.empty() && cleared == ERROR_FILE_NOT_FOUND)) << cleared;
        ASSERT_EQ(Register(Path(0, kill)), ERROR_SUCCESS);
    }
    for (int kill = 0; kill < kKills; ++kill) {
        EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, Path(0, kill) + u"\\InprocServer32")) << kill;
    }
    EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, u"Anchor"), u"a");
    // The writes of this process cleared what the killed writers left.
    EXPECT_EQ(StrayFiles(RegistryPath()), std::vector<std::string>{});
    RecordProperty("acknowledged", acknowledged);
}

} // namespace
} // namespace corvane::testing
