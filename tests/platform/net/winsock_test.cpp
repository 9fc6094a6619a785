#include <corvane/platform/winsock.h>

#include <arpa/inet.h>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>

namespace {

class WinsockTest : public ::testing::Test {
protected:
    void SetUp() override { startCount_ = CorvaneWinsockStartCount(); }
    void TearDown() override
    {
        CorvaneSetResolver(nullptr, nullptr);
        EXPECT_EQ(CorvaneWinsockStartCount(), startCount_);
    }
    INT startCount_ = 0;
};

TEST_F(WinsockTest, StartupNegotiatesTheVersion)
{
    struct Case {
        WORD requested;
        INT result;
        WORD granted;
        USHORT maxSockets;
    };
    const Case cases[] = {
        {MakeWord(1, 1), 0, MakeWord(1, 1), 32767},
        {MakeWord(1, 0), 0, MakeWord(1, 0), 32767},
        {MakeWord(2, 0), 0, MakeWord(2, 0), 0},
        {MakeWord(2, 2), 0, MakeWord(2, 2), 0},
        {MakeWord(2, 9), 0, MakeWord(2, 2), 0},
        {MakeWord(3, 0), 0, MakeWord(2, 2), 0},
        {MakeWord(0, 0), WSAVERNOTSUPPORTED, MakeWord(2, 2), 0},
        {MakeWord(0, 1), WSAVERNOTSUPPORTED, MakeWord(2, 2), 0},
    };
    for (const Case& c : cases) {
        WSADATA data;
        std::memset(&data, 0xCC, sizeof(data));
        const INT before = CorvaneWinsockStartCount();
        ASSERT_EQ(WSAStartup(c.requested, &data), c.result) << c.requested;
        EXPECT_EQ(data.wVersion, c.granted) << c.requested;
        EXPECT_EQ(data.wHighVersion, MakeWord(2, 2));
        EXPECT_EQ(data.iMaxSockets, c.maxSockets);
        EXPECT_EQ(data.lpVendorInfo, nullptr);
        EXPECT_GT(std::strlen(data.szDescription), 0u);
        EXPECT_STREQ(data.szSystemStatus, "Running");
        EXPECT_EQ(CorvaneWinsockStartCount(), before + (c.result == 0 ? 1 : 0));
        if (c.result == 0) {
            EXPECT_EQ(WSACleanup(), 0);
        }
    }
    EXPECT_EQ(WSAStartup(MakeWord(1, 1), nullptr), WSAEFAULT);
}

TEST_F(WinsockTest, CleanupUndoesOneStartEach)
{
    WSADATA data;
    ASSERT_EQ(WSAStartup(0x0101, &data), 0);
    ASSERT_EQ(WSAStartup(0x0202, &data), 0);
    EXPECT_EQ(CorvaneWinsockStartCount(), startCount_ + 2);
    EXPECT_EQ(WSACleanup(), 0);
    EXPECT_EQ(WSACleanup(), 0);
    EXPECT_EQ(CorvaneWinsockStartCount(), startCount_);
}

TEST_F(WinsockTest, StartupsCanBeMadeToFail)
{
    WSADATA data;
    CorvaneFailWinsockStartups(WSAVERNOTSUPPORTED);
    EXPECT_EQ(WSAStartup(0x0101, &data), WSAVERNOTSUPPORTED);
    EXPECT_EQ(CorvaneWinsockStartCount(), startCount_);
    CorvaneFailWinsockStartups(0);
    ASSERT_EQ(WSAStartup(0x0101, &data), 0);
    EXPECT_EQ(WSACleanup(), 0);
}

TEST_F(WinsockTest, CleanupWithoutStartupFails)
{
    ASSERT_EQ(startCount_, 0);
    WSASetLastError(0);
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
    EXPECT_EQ(CorvaneWinsockStartCount(), 0);
}

// A replacement resolver that answers from a table and counts its lists.
struct FakeNetwork {
    static inline int calls = 0;
    static inline int freed = 0;
    static inline int answer = 0;

    static int Resolve(const char*, const char*, const addrinfo*, addrinfo** result)
    {
        ++calls;
        if (answer != 0) {
            return answer;
        }
        auto* list = new addrinfo{};
        auto* address = new sockaddr_in{};
        address->sin_family = AF_INET;
        address->sin_addr.s_addr = htonl(0x0A000001);
        list->ai_family = AF_INET;
        list->ai_addrlen = sizeof(*address);
        list->ai_addr = reinterpret_cast<sockaddr*>(address);
        *result = list;
        return 0;
    }
    static void Release(addrinfo* list)
    {
        ++freed;
        delete reinterpret_cast<sockaddr_in*>(list->ai_addr);
        delete list;
    }
};

TEST_F(WinsockTest, ReplacedResolverAnswersAndFreesItsLists)
{
    FakeNetwork::calls = FakeNetwork::freed = FakeNetwork::answer = 0;
    CorvaneSetResolver(FakeNetwork::Resolve, FakeNetwork::Release);
    addrinfo* list = nullptr;
    ASSERT_EQ(CorvaneGetAddrInfo("plc-7", nullptr, nullptr, &list), 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(reinterpret_cast<sockaddr_in*>(list->ai_addr)->sin_addr.s_addr, htonl(0x0A000001));
    CorvaneFreeAddrInfo(list);
    CorvaneFreeAddrInfo(nullptr);
    EXPECT_EQ(FakeNetwork::freed, 1);

    struct Case {
        int answer;
        int reported;
    };
    for (const Case c : {Case{EAI_AGAIN, WSATRY_AGAIN}, Case{WSATRY_AGAIN, WSATRY_AGAIN}, Case{EAI_NONAME, EAI_NONAME},
                         Case{EAI_FAIL, EAI_FAIL}}) {
        FakeNetwork::answer = c.answer;
        list = reinterpret_cast<addrinfo*>(&list);
        EXPECT_EQ(CorvaneGetAddrInfo("plc-7", nullptr, nullptr, &list), c.reported);
        EXPECT_EQ(list, nullptr);
    }
    EXPECT_EQ(FakeNetwork::calls, 5);
    EXPECT_EQ(CorvaneGetAddrInfo("plc-7", nullptr, nullptr, nullptr), EAI_FAIL);
}

TEST_F(WinsockTest, DefaultResolverIsTheCLibrarys)
{
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST;
    hints.ai_family = AF_INET;
    addrinfo* list = nullptr;
    ASSERT_EQ(CorvaneGetAddrInfo("192.168.10.20", nullptr, &hints, &list), 0);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->ai_family, AF_INET);
    EXPECT_EQ(reinterpret_cast<sockaddr_in*>(list->ai_addr)->sin_addr.s_addr, inet_addr("192.168.10.20"));
    CorvaneFreeAddrInfo(list);
    EXPECT_EQ(CorvaneGetAddrInfo("not an address", nullptr, &hints, &list), EAI_NONAME);
}

} // namespace
