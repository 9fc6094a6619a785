// Duration texts read on several threads while the separators change.
#include "core/text/duration_text.h"

#include <corvane/platform/nls.h>

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace corvane::test {
namespace {

TEST(DurationConcurrencyTest, EachReadingFollowsOneSetOfSeparators)
{
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    constexpr int kReaders = 4;
    std::vector<std::thread> readers;
    readers.reserve(kReaders);
    for (int t = 0; t < kReaders; ++t) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                ULONG seconds = 0;
                ULONG minutes = 0;
                // Plain seconds read alike under every set; with the period
                // as time separator the colon ends the scan after the "1".
                if (core::ParseDurationText(u"45", &seconds) != S_OK || seconds != 45000 ||
                    core::ParseDurationText(u"1:30", &minutes) != S_OK || (minutes != 90000 && minutes != 1000)) {
                    wrong.fetch_add(1);
                }
            }
        });
    }
    for (int i = 0; i < 2000; ++i) {
        CorvaneSetLocaleSeparators(i % 2 ? u"." : nullptr, i % 2 ? u"," : nullptr);
    }
    stop.store(true);
    for (std::thread& reader : readers) {
        reader.join();
    }
    CorvaneSetLocaleSeparators(nullptr, nullptr);
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
} // namespace corvane::test
