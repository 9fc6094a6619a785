#include <corvane/platform/com.h>

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

// {44EC053A-400F-11D0-9DCD-00A0C90391D3}
constexpr CLSID kRegistrar = {0x44EC053A, 0x400F, 0x11D0, {0x9D, 0xCD, 0x00, 0xA0, 0xC9, 0x03, 0x91, 0xD3}};
constexpr GUID kFilled = {0xDEADBEEF, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};

// Reads `text` both as a class and as an interface identifier.
void ExpectRead(const char16_t* text, HRESULT classResult, HRESULT interfaceResult, const GUID& expected)
{
    CLSID clsid = kFilled;
    EXPECT_EQ(CLSIDFromString(text, &clsid), classResult);
    EXPECT_TRUE(IsEqualCLSID(clsid, expected));
    IID iid = kFilled;
    EXPECT_EQ(IIDFromString(text, &iid), interfaceResult);
    EXPECT_TRUE(IsEqualIID(iid, expected));
}

TEST(GuidTextTest, BracedTextsOfAnyCaseAreRead)
{
    for (const char16_t* text : {u"{44EC053A-400F-11D0-9DCD-00A0C90391D3}", u"{44ec053a-400f-11d0-9dcd-00a0c90391d3}",
                                 u"{44eC053a-400F-11d0-9DcD-00a0C90391d3}"}) {
        ExpectRead(text, S_OK, S_OK, kRegistrar);
    }
}

TEST(GuidTextTest, ExtremeValues)
{
    CLSID clsid = kFilled;
    ASSERT_EQ(CLSIDFromString(u"{00000000-0000-0000-0000-000000000000}", &clsid), S_OK);
    EXPECT_TRUE(IsEqualCLSID(clsid, GUID_NULL));
    ASSERT_EQ(CLSIDFromString(u"{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}", &clsid), S_OK);
    EXPECT_EQ(clsid.Data1, 0xFFFFFFFFu);
    EXPECT_EQ(clsid.Data2, 0xFFFF);
    EXPECT_EQ(clsid.Data4[7], 0xFF);
}

TEST(GuidTextTest, OtherShapesAreRejected)
{
    const char16_t* const bad[] = {
        u"",
        u"{",
        u"{}",
        u"44EC053A-400F-11D0-9DCD-00A0C90391D3",
        u"{44EC053A-400F-11D0-9DCD-00A0C90391D3",
        u"{44EC053A-400F-11D0-9DCD-00A0C90391D3}x",
        u"{44EC053A-400F-11D0-9DCD-00A0C90391D}",
        u"{44EC053A-400F-11D0-9DCD-00A0C90391D33}",
        u"{44EC053A400F-11D0-9DCD-00A0C90391D3}",
        u"{44EC053A-400F-11D09DCD-00A0C90391D3-}",
        u"{44EC053G-400F-11D0-9DCD-00A0C90391D3}",
        u"{44EC053A-400F-11D0-9DCD-00A0C90391D3)",
        u"(44EC053A-400F-11D0-9DCD-00A0C90391D3}",
        u"{ 44EC053A-400F-11D0-9DCD-00A0C90391D3}",
        u"{+4EC053A-400F-11D0-9DCD-00A0C90391D3}",
        u"Corvane.NotRegistered",
    };
    for (const char16_t* text : bad) {
        SCOPED_TRACE(std::u16string(text).size());
        ExpectRead(text, CO_E_CLASSSTRING, E_INVALIDARG, GUID_NULL);
    }
}

TEST(GuidTextTest, ShortTextsAreNotReadPastTheirEnd)
{
    // Each prefix of a valid text lives in a buffer of exactly its size.
    const std::u16string whole = u"{44EC053A-400F-11D0-9DCD-00A0C90391D3}";
    for (std::size_t length = 0; length < whole.size(); ++length) {
        const std::u16string prefix = whole.substr(0, length);
        auto exact = std::make_unique<char16_t[]>(length + 1);
        prefix.copy(exact.get(), length);
        CLSID clsid{};
        EXPECT_EQ(CLSIDFromString(exact.get(), &clsid), CO_E_CLASSSTRING) << length;
    }
}

TEST(GuidTextTest, NullArguments)
{
    // A null text stands for the null GUID.
    ExpectRead(nullptr, S_OK, S_OK, GUID_NULL);
    EXPECT_EQ(CLSIDFromString(u"{44EC053A-400F-11D0-9DCD-00A0C90391D3}", nullptr), E_INVALIDARG);
    EXPECT_EQ(IIDFromString(u"{44EC053A-400F-11D0-9DCD-00A0C90391D3}", nullptr), E_INVALIDARG);
    EXPECT_EQ(StringFromGUID2(kRegistrar, nullptr, 39), 0);
}

TEST(GuidTextTest, StringFromGuidWritesUpperCaseBracedText)
{
    OLECHAR buffer[40];
    ASSERT_EQ(StringFromGUID2(kRegistrar, buffer, 40), 39);
    EXPECT_EQ(std::u16string(buffer), u"{44EC053A-400F-11D0-9DCD-00A0C90391D3}");
    ASSERT_EQ(StringFromGUID2(kFilled, buffer, 39), 39);
    EXPECT_EQ(std::u16string(buffer), u"{DEADBEEF-1234-5678-0102-030405060708}");
    CLSID back{};
    ASSERT_EQ(CLSIDFromString(buffer, &back), S_OK);
    EXPECT_TRUE(IsEqualCLSID(back, kFilled));
}

TEST(GuidTextTest, StringFromGuidNeedsRoomForTheTerminator)
{
    for (const INT capacity : {-1, 0, 1, 38}) {
        OLECHAR buffer[39];
        buffer[0] = u'x';
        EXPECT_EQ(StringFromGUID2(kRegistrar, buffer, capacity), 0) << capacity;
        EXPECT_EQ(buffer[0], u'x');
    }
}

} // namespace
