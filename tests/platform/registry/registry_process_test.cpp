// The registry shared by processes and threads: what one writes another
// reads, and concurrent writers lose nothing.
#include "tests/platform/registry/registry_fixture.h"
#include "tests/support/text_conversions.h"

#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace corvane::testing {
namespace {

using RegistryProcesses = RegistryTest;

// Appends i in decimal with no padding or separator, so a prefix ending in the tag A and i = 7
// give a last component of A7.
std::u16string Numbered(std::u16string_view prefix, int i)
{
    return std::u16string(prefix) + test::Widen(std::to_string(i));
}

TEST_F(RegistryProcesses, WhatOneProcessWritesAnotherReads)
{
    ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"Parent", nullptr, u"before"), ERROR_SUCCESS);
    // The forked child inherits CORVANE_REGISTRY from SetUp and so opens the same file. It reports
    // through its exit status, 1 for a failed read and 2 for a failed write, because a gtest
    // failure recorded in the child would not reach the parent.
    const pid_t child = Spawn([] {
        if (StringValue(HKEY_CLASSES_ROOT, u"Parent") != u"before") {
            return 1;
        }
        return SetString(HKEY_CLASSES_ROOT, u"Child\\Key", u"Name", u"from the child") == ERROR_SUCCESS ? 0 : 2;
    });
    // Waiting here also orders the test: the reads below start only after the child has finished
    // writing.
    ASSERT_EQ(ExitCode(child), 0);
    EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, u"Child\\Key", u"Name"), u"from the child");
    EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, u"Parent"), u"before");
}

TEST_F(RegistryProcesses, TwoProcessesWritingAtOnceLoseNothing)
{
    constexpr int kKeys = 40;
    auto writer = [](char16_t tag) {
        // The tag is captured by value because the returned lambda runs after writer's own
        // parameter is gone.
        return [tag] {
            for (int i = 0; i < kKeys; ++i) {
                const std::u16string path = Numbered(std::u16string(u"CLSID\\") + tag, i);
                if (SetString(HKEY_CLASSES_ROOT, path.c_str(), nullptr, u"x") != ERROR_SUCCESS) {
                    return 1;
                }
            }
            // A batch of many keys at once, interleaved with the other writer.
            RegistryBatch batch;
            for (int i = 0; i < kKeys; ++i) {
                const std::u16string path = Numbered(std::u16string(u"Batch\\") + tag, i);
                if (SetString(HKEY_CLASSES_ROOT, path.c_str(), nullptr, u"y") != ERROR_SUCCESS) {
                    return 2;
                }
            }
            return batch.Commit() == ERROR_SUCCESS ? 0 : 3;
        };
    };
    // Both children are started before either is waited for, so that their writes can overlap.
    const pid_t first = Spawn(writer(u'A'));
    const pid_t second = Spawn(writer(u'B'));
    ASSERT_EQ(ExitCode(first), 0);
    ASSERT_EQ(ExitCode(second), 0);
    for (const char16_t tag : {u'A', u'B'}) {
        for (int i = 0; i < kKeys; ++i) {
            // The tags keep the two writers' paths apart, so all 2 * 2 * 40 = 160 keys must exist,
            // whatever the interleaving.
            EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, Numbered(std::u16string(u"CLSID\\") + tag, i)));
            EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, Numbered(std::u16string(u"Batch\\") + tag, i)));
        }
    }
}

TEST_F(RegistryProcesses, AReaderNeverSeesAHalfWrittenFile)
{
    // Written before the fork and not changed again, so any other value read during the loop below
    // counts as a torn read.
    ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"Stable", nullptr, u"s"), ERROR_SUCCESS);
    const pid_t writer = Spawn([] {
        for (int i = 0; i < 60; ++i) {
            // Values of growing size, so that every version differs in length.
            const std::u16string value(static_cast<std::size_t>(i) * 50, u'x');
            if (SetString(HKEY_CLASSES_ROOT, u"Growing", nullptr, value) != ERROR_SUCCESS) {
                return 1;
            }
        }
        return 0;
    });
    int torn = 0;
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the writer runs. The call that ends the loop normally
    // also reaps the child and fills status, so ExitCode can't be used afterwards.
    while (::waitpid(writer, &status, WNOHANG) == 0) {
        if (StringValue(HKEY_CLASSES_ROOT, u"Stable") != u"s") {
            ++torn;
        }
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(torn, 0);
    // The last pass has i = 59, which leaves 2950 characters.
    EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, u"Growing"), std::u16string(59 * 50, u'x'));
}

TEST_F(RegistryProcesses, ThreadsReadAndWriteSafely)
{
    constexpr int kThreads = 4;
    constexpr int kKeys = 25;
    std::vector<std::thread> threads;
    // Shared by all the threads, hence atomic; the joins below come before it is read.
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t) {
        // t is copied because the loop goes on changing it while the thread runs.
        threads.emplace_back([t, &failures] {
            const std::u16string base = Numbered(u"Thread", t);
            for (int i = 0; i < kKeys; ++i) {
                const std::u16string path = base + Numbered(u"\\Key", i);
                if (SetString(HKEY_CLASSES_ROOT, path.c_str(), u"V", base) != ERROR_SUCCESS ||
                    StringValue(HKEY_CLASSES_ROOT, path, u"V") != base) {
                    ++failures;
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures.load(), 0);
    RegKey key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"Thread3", 0, KEY_READ, key.Out()), ERROR_SUCCESS);
    char16_t name[32];
    DWORD length = 32;
    // Indexes start at 0, so success at 24 shows that Thread3 holds at least 25 sub-keys.
    EXPECT_EQ(RegEnumKeyExW(key.get(), kKeys - 1, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
}

} // namespace
} // namespace corvane::testing
