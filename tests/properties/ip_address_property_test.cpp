// The IP address: IPv4 literals and resolved names, the address kept for
// the host, and the socket library held while attached. The platform's
// resolver seam answers every name; no test reaches a network.
#include "properties/property_classes.h"
#include "tests/properties/class_test_support.h"
#include "tests/support/fake_host.h"
#include "tests/support/test_bases.h"

#include <arpa/inet.h>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <vector>

namespace corvane::properties {
namespace {

using classtest::BstrValue;
using classtest::Create;
using classtest::StatusByte;

// The network of the tests: names (all under .invalid) and their answers.
struct FakeResolver {
    // One name's scripted reply, filled by position in SetUp as families, ipv4, tryAgainFirst. A
    // name without an AF_INET entry can leave ipv4 at its default, because Resolve reads it only
    // when it builds an AF_INET entry.
    struct Answer {
        std::vector<int> families; // AF_INET or AF_INET6, in list order
        const char* ipv4 = "0.0.0.0";
        int tryAgainFirst = 0; // WSATRY_AGAIN answers before the list
    };
    static inline std::map<std::string, Answer> names;
    static inline std::vector<std::string> asked;
    static inline std::vector<int> askedFamilies;
    // Balance of the lists handed out by Resolve against those given to Release. TearDown expects
    // 0, so a list that is leaked or released twice fails the test that did it.
    static inline int listsOut = 0;

    static int Resolve(const char* node, const char*, const addrinfo* hints, addrinfo** result)
    {
        asked.emplace_back(node);
        // A call without hints is recorded as -1, which can't equal AF_INET and so fails the
        // family check that ends the first test.
        askedFamilies.push_back(hints != nullptr ? hints->ai_family : -1);
        const auto found = names.find(node);
        if (found == names.end()) {
            return EAI_NONAME;
        }
        Answer& answer = found->second;
        // A positive count drops by one per call until the list is handed out: with 100, calls 1
        // to 100 answer EAI_AGAIN and call 101 succeeds. A negative count is left as it is, so
        // that name stays busy for good.
        if (answer.tryAgainFirst != 0) {
            if (answer.tryAgainFirst > 0) {
                --answer.tryAgainFirst;
            }
            return EAI_AGAIN;
        }
        // Deliberately ignores the hints, so the caller's own check shows.
        addrinfo* first = nullptr;
        // Points at the link to fill next, so the entries keep the order of families. With no
        // families first stays null, and the call still returns 0: a success with an empty list.
        addrinfo** next = &first;
        for (int family : answer.families) {
            auto* entry = new addrinfo{};
            entry->ai_family = family;
            if (family == AF_INET) {
                auto* address = new sockaddr_in{};
                address->sin_family = AF_INET;
                address->sin_addr.s_addr = inet_addr(answer.ipv4);
                entry->ai_addr = reinterpret_cast<sockaddr*>(address);
                entry->ai_addrlen = sizeof(*address);
            } else {
                auto* address = new sockaddr_in6{};
                address->sin6_family = AF_INET6;
                std::memset(&address->sin6_addr, 0x20, sizeof(address->sin6_addr));
                entry->ai_addr = reinterpret_cast<sockaddr*>(address);
                entry->ai_addrlen = sizeof(*address);
            }
            *next = entry;
            next = &entry->ai_next;
        }
        // An empty list isn't counted, as there is nothing to free. Release counts down even for
        // null, so passing it the null list would leave the balance at -1.
        listsOut += first != nullptr ? 1 : 0;
        *result = first;
        return 0;
    }
    static void Release(addrinfo* list)
    {
        --listsOut;
        while (list != nullptr) {
            addrinfo* after = list->ai_next;
            // Resolve allocated a different structure for each family, and delete needs the type
            // that was used with new.
            if (list->ai_family == AF_INET) {
                delete reinterpret_cast<sockaddr_in*>(list->ai_addr);
            } else {
                delete reinterpret_cast<sockaddr_in6*>(list->ai_addr);
            }
            delete list;
            list = after;
        }
    }
};

// The address as the host reads it: the dotted form's bytes in memory order.
ULONG AddressOf(const char* dotted)
{
    return inet_addr(dotted);
}

// Puts the fake resolver in place for each test and checks two balances afterwards: result lists
// handed out against released, and socket library starts against the count found before the test.
class IpAddressTest : public classtest::AttachedPropertyTest {
protected:
    void SetUp() override
    {
        AttachedPropertyTest::SetUp();
        // The baseline for every later comparison, so the tests don't depend on the count being
        // zero when they begin.
        starts_ = CorvaneWinsockStartCount();
        // The table is static and Resolve changes it by counting down tryAgainFirst, so it is
        // filled afresh here; otherwise one test's lookups would alter the next one's answers.
        FakeResolver::names = {
            {"plc.invalid", {{AF_INET}, "10.20.30.40"}},          {"broadcast.invalid", {{AF_INET}, "255.255.255.255"}},
            {"255.255.255.255", {{AF_INET}, "255.255.255.255"}},  {"v6only.invalid", {{AF_INET6}}},
            {"mixed.invalid", {{AF_INET6, AF_INET}, "10.9.8.7"}}, {"empty.invalid", {{}}},
            {"busy.invalid", {{AF_INET}, "10.0.0.1", -1}},        {"flaky.invalid", {{AF_INET}, "10.0.0.2", 100}},
        };
        FakeResolver::asked.clear();
        FakeResolver::askedFamilies.clear();
        FakeResolver::listsOut = 0;
        CorvaneSetResolver(FakeResolver::Resolve, FakeResolver::Release);
    }
    void TearDown() override
    {
        // The fakes and any injected startup failure are taken out here and not in the tests,
        // because a failed ASSERT leaves a test early and would carry them into the next one.
        CorvaneSetResolver(nullptr, nullptr);
        CorvaneFailWinsockStartups(0);
        EXPECT_EQ(FakeResolver::listsOut, 0) << "result lists not released";
        EXPECT_EQ(CorvaneWinsockStartCount(), starts_);
        AttachedPropertyTest::TearDown();
    }

    static ULONG IpAddress(IHaxMloProperty* property)
    {
        ComPtr<IHaxMloCorvaneIpAddressProperty> own;
        EXPECT_EQ(property->QueryInterface(IID_IHaxMloCorvaneIpAddressProperty, own.OutVoid()), S_OK);
        // A marker that is neither "none" (0xFFFFFFFF) nor an address the tests expect, so a call
        // that reports success without writing shows up in the caller's comparison.
        ULONG address = 0x12345678;
        if (own) {
            EXPECT_EQ(own->IpAddress(&address), S_OK);
        }
        return address;
    }

    INT starts_ = 0;
};

TEST_F(IpAddressTest, TextsNameAnIpv4AddressLiterallyOrByResolution)
{
    struct Case {
        const char16_t* text;
        BYTE status;
        // Counts the lookups of ValidateValue alone. It is 0 where the text is a literal or empty.
        // The value 101 is one first try and 100 repeats: flaky.invalid answers on the last of
        // them, while busy.invalid is given up at the same point.
        int resolverCalls;
        const char* address; // what an accepted text names
    };
    const Case cases[] = {
        {u"192.168.1.10", 0, 0, "192.168.1.10"},
        {u"10.1", 0, 0, "10.0.0.1"},
        {u"0x7f.1", 0, 0, "127.0.0.1"},
        {u"017.0.0.1", 0, 0, "15.0.0.1"},
        {u"0.0.0.0", 0, 0, "0.0.0.0"},
        {u"", 129, 0, nullptr},
        {u"plc.invalid", 0, 1, "10.20.30.40"},
        {u"unknown.invalid", 129, 1, nullptr},
        // The literal that means "none" goes to the resolver, and its answer is none too.
        {u"255.255.255.255", 129, 1, nullptr},
        {u"broadcast.invalid", 129, 1, nullptr},
        {u"v6only.invalid", 129, 1, nullptr},
        {u"mixed.invalid", 0, 1, "10.9.8.7"},
        {u"empty.invalid", 129, 1, nullptr},
        {u"flaky.invalid", 0, 101, "10.0.0.2"},
        {u"busy.invalid", 129, 101, nullptr},
    };
    for (const Case& c : cases) {
        const std::string narrow(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        SCOPED_TRACE(narrow);
        FakeResolver::names["flaky.invalid"].tryAgainFirst = 100;
        // Only the names are cleared for each case. askedFamilies keeps growing, so the check
        // after the loop covers the lookups of all cases and of both routes.
        FakeResolver::asked.clear();
        CorvaneIpAddressProperty validator;
        Variant value = BstrValue(c.text);
        LONG status = 0;
        EXPECT_EQ(validator.ValidateValue(&value, &status), S_OK);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(static_cast<int>(FakeResolver::asked.size()), c.resolverCalls);
        for (const std::string& name : FakeResolver::asked) {
            EXPECT_EQ(name, narrow);
        }
        // Validating flaky.invalid has just counted it down to 0. Without the reset the direct
        // call below would succeed at once and never go through the repeats.
        FakeResolver::names["flaky.invalid"].tryAgainFirst = 100;
        // The resolver's answer 255.255.255.255 is an answer, but no address.
        ULONG address = 0;
        const bool resolved = ResolveIpv4Address(c.text, &address);
        EXPECT_EQ(resolved && address != 0xFFFFFFFFu, c.address != nullptr);
        if (c.address != nullptr) {
            EXPECT_EQ(address, AddressOf(c.address));
        }
    }
    // Only IPv4 results are asked for.
    for (int family : FakeResolver::askedFamilies) {
        EXPECT_EQ(family, AF_INET);
    }
}

// PutValue accepts the literal with status 0 but leaves the address at "none"; the same text
// through SetValueAndNotify sets it. Code that reads IpAddress after a plain PutValue therefore
// sees the former address.
TEST_F(IpAddressTest, TheResolvedAddressFollowsSetValueAndNotifyOnly)
{
    ComPtr<IHaxMloProperty> ip = Create<CorvaneIpAddressProperty>();
    EXPECT_EQ(StatusByte(ip.get()), 129);
    EXPECT_EQ(IpAddress(ip.get()), 0xFFFFFFFFu);
    ASSERT_EQ(ip->Initialize(host_.Site()), S_OK);
    EXPECT_EQ(StatusByte(ip.get()), 0);
    EXPECT_EQ(IpAddress(ip.get()), 0xFFFFFFFFu);

    Variant literal = BstrValue(u"192.168.1.10");
    Variant status;
    ASSERT_EQ(ip->PutValue(&literal, &status), S_OK);
    EXPECT_EQ(status.bVal, 0);
    EXPECT_EQ(IpAddress(ip.get()), 0xFFFFFFFFu);
    ASSERT_EQ(ip->SetValueAndNotify(&literal, &status), S_OK);
    EXPECT_EQ(IpAddress(ip.get()), AddressOf("192.168.1.10"));
    const unsigned char firstOctet = 192;
    ULONG address = IpAddress(ip.get());
    // Compares the first byte in memory instead of the number, which pins the byte order the host
    // reads whatever the machine's own order is.
    EXPECT_EQ(std::memcmp(&address, &firstOctet, 1), 0);

    // A name resolves twice: once to judge it, once for the address.
    FakeResolver::asked.clear();
    Variant name = BstrValue(u"plc.invalid");
    ASSERT_EQ(ip->SetValueAndNotify(&name, &status), S_OK);
    EXPECT_EQ(IpAddress(ip.get()), AddressOf("10.20.30.40"));
    EXPECT_EQ(FakeResolver::asked.size(), 2u);

    // A rejected text changes neither the value nor the address.
    Variant unknown = BstrValue(u"unknown.invalid");
    ASSERT_EQ(ip->SetValueAndNotify(&unknown, &status), S_OK);
    // A text that names no address comes back as S_OK with status 129, whereas a value of the
    // wrong type below is an E_FAIL. Callers have to check both.
    EXPECT_EQ(status.bVal, 129);
    EXPECT_EQ(IpAddress(ip.get()), AddressOf("10.20.30.40"));
    VARIANT number = test::MakeScalar(VT_UI4, 1);
    EXPECT_EQ(ip->SetValueAndNotify(&number, &status), E_FAIL);
    EXPECT_EQ(IpAddress(ip.get()), AddressOf("10.20.30.40"));

    ComPtr<IHaxMloCorvaneIpAddressProperty> own;
    ASSERT_EQ(ip->QueryInterface(IID_IHaxMloCorvaneIpAddressProperty, own.OutVoid()), S_OK);
    EXPECT_EQ(own->IpAddress(nullptr), E_FAIL);
    own.Reset();
    ASSERT_EQ(ip->Terminate(), S_OK);
}

// The object is built directly because SetMarkerInterface and InternalQueryInterface are called on
// the class itself. It is never initialized, so the address it hands out is still "none".
TEST_F(IpAddressTest, TheOwnInterfaceIsTheClassMarker)
{
    auto* object = new (std::nothrow) CorvaneIpAddressProperty();
    ASSERT_NE(object, nullptr);
    object->SetMarkerInterface(IID_IHaxMloCorvaneIpAddressProperty);
    ComPtr<IHaxMloCorvaneIpAddressProperty> own;
    ASSERT_EQ(object->InternalQueryInterface(IID_IHaxMloCorvaneIpAddressProperty, own.OutVoid()), S_OK);
    ULONG address = 0;
    EXPECT_EQ(own->IpAddress(&address), S_OK);
    EXPECT_EQ(address, 0xFFFFFFFFu);
    test::ExpectInterfaceOfIdentity(own, IID_IHaxMloProperty);
}

TEST_F(IpAddressTest, TheSocketLibraryIsHeldWhileAttached)
{
    ComPtr<IHaxMloProperty> ip = Create<CorvaneIpAddressProperty>();
    ASSERT_EQ(ip->Initialize(host_.Site()), S_OK);
    EXPECT_EQ(CorvaneWinsockStartCount(), starts_ + 1);
    // A second Initialize fails before the library is touched.
    EXPECT_EQ(ip->Initialize(host_.Site()), E_FAIL);
    EXPECT_EQ(CorvaneWinsockStartCount(), starts_ + 1);
    EXPECT_EQ(ip->Terminate(), S_OK);
    EXPECT_EQ(CorvaneWinsockStartCount(), starts_);
    // A repeated Terminate succeeds but must not undo a second start, or the count would fall
    // below the baseline.
    EXPECT_EQ(ip->Terminate(), S_OK);
    EXPECT_EQ(CorvaneWinsockStartCount(), starts_);

    // Attached, but without sockets: Terminate only detaches.
    CorvaneFailWinsockStartups(10091);
    EXPECT_EQ(ip->Initialize(host_.Site()), E_FAIL);
    CorvaneFailWinsockStartups(0);
    EXPECT_EQ(CorvaneWinsockStartCount(), starts_);
    EXPECT_EQ(ip->Initialize(host_.Site()), E_FAIL); // still attached
    // The failed start never raised the count, so this Terminate must not lower it. It is still
    // needed, since until then the object counts as attached and refuses another Initialize.
    EXPECT_EQ(ip->Terminate(), S_OK);
    EXPECT_EQ(CorvaneWinsockStartCount(), starts_);

    // Attached again, then released without Terminate: the start is undone.
    ASSERT_EQ(ip->Initialize(host_.Site()), S_OK);
    EXPECT_EQ(CorvaneWinsockStartCount(), starts_ + 1);
    ip.Reset();
    EXPECT_EQ(CorvaneWinsockStartCount(), starts_);
}

// Running out of memory has to surface as E_OUTOFMEMORY. Reported as S_OK with status 129, it
// would look like a name that doesn't resolve.
TEST_F(IpAddressTest, OutOfMemoryIsNoVerdict)
{
    CorvaneIpAddressProperty validator;
    Variant value = BstrValue(u"plc.invalid");
    test::ForEachAllocationFailure(
        [&] {
            // Starts at 0, so the 129 expected after a failure must have been written by
            // ValidateValue itself.
            LONG status = 0;
            const HRESULT hr = validator.ValidateValue(&value, &status);
            EXPECT_EQ(status, Succeeded(hr) ? 0 : 129);
            return hr;
        },
        [](HRESULT hr) { EXPECT_EQ(hr, E_OUTOFMEMORY); });
}

TEST_F(IpAddressTest, NullAndOtherTypes)
{
    CorvaneIpAddressProperty validator;
    LONG status = 0;
    VARIANT number = test::MakeScalar(VT_UI4, 0x0100007F);
    EXPECT_EQ(validator.ValidateValue(&number, &status), E_FAIL);
    EXPECT_EQ(status, 129);
    EXPECT_EQ(validator.ValidateValue(nullptr, &status), E_FAIL);
    Variant text = BstrValue(u"10.0.0.1");
    EXPECT_EQ(validator.ValidateValue(&text, nullptr), E_FAIL);
    // Starts at 0 to show that a null text not only returns false but also overwrites the output
    // with "none".
    ULONG address = 0;
    EXPECT_FALSE(ResolveIpv4Address(nullptr, &address));
    EXPECT_EQ(address, 0xFFFFFFFFu);
}

} // namespace
} // namespace corvane::properties
