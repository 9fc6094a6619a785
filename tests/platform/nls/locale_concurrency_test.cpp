// Separators set on one thread are read whole on others.
#include <corvane/platform/nls.h>

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(LocaleConcurrencyTest, ReadersSeeOneWholeSeparator)
{
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                OLECHAR buffer[4] = {};
                GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_STIME, buffer, 4);
                const std::u16string text(buffer);
                if (text != u":" && text != u"h.m") {
                    torn.fetch_add(1);
                }
            }
        });
    }
    for (int i = 0; i < 2000; ++i) {
        CorvaneSetLocaleSeparators(i % 2 ? u"h.m" : u":", nullptr);
    }
    stop.store(true);
    for (std::thread& reader : readers) {
        reader.join();
    }
    CorvaneSetLocaleSeparators(nullptr, nullptr);
    EXPECT_EQ(torn.load(), 0);
}

} // namespace
