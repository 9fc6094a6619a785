// The start-up count and the resolver seam used from several threads.
#include <corvane/platform/winsock.h>

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

int AnswerAgain(const char*, const char*, const addrinfo*, addrinfo**)
{
    return EAI_AGAIN;
}

TEST(WinsockConcurrencyTest, StartCountStaysExact)
{
    const INT before = CorvaneWinsockStartCount();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 1000; ++i) {
                WSADATA data;
                if (WSAStartup(0x0101, &data) == 0) {
                    WSACleanup();
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(CorvaneWinsockStartCount(), before);
}

TEST(WinsockConcurrencyTest, ResolverCanBeSwappedWhileInUse)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 500; ++i) {
                addrinfo* list = nullptr;
                const int answer = CorvaneGetAddrInfo("", "", nullptr, &list);
                EXPECT_NE(answer, 0);
                CorvaneFreeAddrInfo(list);
            }
        });
    }
    for (int i = 0; i < 500; ++i) {
        CorvaneSetResolver(i % 2 ? AnswerAgain : nullptr, nullptr);
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    CorvaneSetResolver(nullptr, nullptr);
}

} // namespace
