// CLSIDFromString answers a registered ProgID as well as a braced text; this
// runs against the test's own registry file.
#include <corvane/platform/alloc.h>
#include <corvane/platform/com.h>
#include <corvane/platform/registry.h>

#include <gtest/gtest.h>
#include <string_view>
#include <utility>

namespace {

constexpr CLSID kClass = {0x0F1E2D3C, 0x4B5A, 0x6978, {0x87, 0x96, 0xA5, 0xB4, 0xC3, 0xD2, 0xE1, 0xF0}};
constexpr std::u16string_view kClassText = u"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}";

void Register(const char16_t* progId, std::u16string_view clsidText)
{
    corvane::RegKey key;
    const std::u16string path = std::u16string(progId) + u"\\CLSID";
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, key.Out(), nullptr),
              ERROR_SUCCESS);
    const auto bytes = static_cast<DWORD>((clsidText.size() + 1) * sizeof(char16_t));
    ASSERT_EQ(RegSetValueExW(key.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(clsidText.data()), bytes),
              ERROR_SUCCESS);
}

TEST(ProgIdFallbackTest, RegisteredProgIdGivesItsClass)
{
    Register(u"Corvane.GuidTest.Component", kClassText);
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromString(u"Corvane.GuidTest.Component", &clsid), S_OK);
    EXPECT_TRUE(IsEqualCLSID(clsid, kClass));
    // Interface identifiers are never ProgIDs.
    IID iid{};
    EXPECT_EQ(IIDFromString(u"Corvane.GuidTest.Component", &iid), E_INVALIDARG);
}

TEST(ProgIdFallbackTest, UnregisteredOrBrokenProgIdIsRejected)
{
    Register(u"Corvane.GuidTest.Broken", u"not a class identifier");
    // A path is no ProgID, even where the keys below it look like one.
    Register(u"Corvane.GuidTest.Outer\\Inner", kClassText);
    for (const char16_t* text :
         {u"Corvane.GuidTest.Missing", u"Corvane.GuidTest.Broken", u"Corvane.GuidTest.Outer\\Inner", u""}) {
        CLSID clsid = kClass;
        EXPECT_EQ(CLSIDFromString(text, &clsid), CO_E_CLASSSTRING);
        EXPECT_TRUE(IsEqualCLSID(clsid, GUID_NULL));
    }
}

TEST(ProgIdFallbackTest, OutOfMemoryInTheRegistryIsNotABadText)
{
    Register(u"Corvane.GuidTest.Memory", kClassText);
    for (const auto& [name, lookup] : {
             std::pair{"CLSIDFromString", &CLSIDFromString},
             std::pair{"CLSIDFromProgID", &CLSIDFromProgID},
         }) {
        SCOPED_TRACE(name);
        CLSID clsid = kClass;
        // Opening the first key takes a handle from the platform allocator.
        CorvaneFailAllocationAfter(1, TRUE);
        const HRESULT hr = lookup(u"Corvane.GuidTest.Memory", &clsid);
        CorvaneFailAllocationAfter(0, FALSE);
        EXPECT_EQ(hr, E_OUTOFMEMORY);
        EXPECT_TRUE(IsEqualCLSID(clsid, GUID_NULL));
    }
}

} // namespace
