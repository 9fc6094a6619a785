#include "oleaut_test_support.h"

#include <corvane/platform/bstr.h>

#include <cstring>
#include <limits>

namespace corvane::test {
namespace {

using BstrTest = AllocationCheckedTest;

std::uint32_t PrefixOf(BSTR text)
{
    std::uint32_t prefix = 0;
    std::memcpy(&prefix, reinterpret_cast<const unsigned char*>(text) - sizeof(prefix), sizeof(prefix));
    return prefix;
}

TEST_F(BstrTest, LayoutIsByteCountTextAndZero)
{
    BSTR text = SysAllocString(u"Port");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(PrefixOf(text), 8u);
    EXPECT_EQ(SysStringLen(text), 4u);
    EXPECT_EQ(SysStringByteLen(text), 8u);
    EXPECT_EQ(std::u16string_view(text, 4), u"Port");
    EXPECT_EQ(text[4], u'\0');
    SysFreeString(text);
}

// A constant in static storage reads as an allocated text does, and its
// copies are ordinary texts.
TEST_F(BstrTest, StaticTextHasTheLayoutOfAnAllocatedOne)
{
    static constexpr StaticBstr port{u"Port"};
    EXPECT_EQ(PrefixOf(port.get()), 8u);
    EXPECT_EQ(SysStringLen(port.get()), 4u);
    EXPECT_EQ(port.get()[4], u'\0');
    EXPECT_EQ(BstrView(port.get()), u"Port");

    static constexpr StaticBstr empty{u""};
    EXPECT_EQ(SysStringLen(empty.get()), 0u);
    EXPECT_EQ(empty.get()[0], u'\0');

    VARIANT text{}; // a plain VARIANT: the constant is nobody's to free
    text.vt = VT_BSTR;
    text.bstrVal = port.get();
    Variant copy;
    ASSERT_EQ(VariantCopy(&copy, &text), S_OK);
    EXPECT_NE(copy.bstrVal, port.get());
    EXPECT_EQ(BstrView(copy.bstrVal), u"Port");
}

TEST_F(BstrTest, NullInputs)
{
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysStringByteLen(nullptr), 0u);
    SysFreeString(nullptr);
}

TEST_F(BstrTest, AllocStringLenWithoutTextGivesZeroCharacters)
{
    struct Case {
        UINT length;
    };
    for (const Case c : {Case{0}, Case{1}, Case{17}}) {
        BSTR text = SysAllocStringLen(nullptr, c.length);
        ASSERT_NE(text, nullptr) << c.length;
        EXPECT_EQ(SysStringLen(text), c.length);
        for (UINT i = 0; i <= c.length; ++i) {
            EXPECT_EQ(text[i], u'\0');
        }
        SysFreeString(text);
    }
}

TEST_F(BstrTest, AllocStringLenKeepsEmbeddedZeros)
{
    const OLECHAR source[] = {u'a', u'\0', u'b'};
    BSTR text = SysAllocStringLen(source, 3);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(SysStringLen(text), 3u);
    EXPECT_EQ(std::u16string_view(text, 3), std::u16string_view(source, 3));
    SysFreeString(text);
}

TEST_F(BstrTest, HugeLengthsFailWithoutAllocating)
{
    const std::uint64_t before = CorvaneAllocationCount();
    EXPECT_EQ(SysAllocStringLen(nullptr, std::numeric_limits<UINT>::max()), nullptr);
    EXPECT_EQ(SysAllocStringLen(nullptr, std::numeric_limits<UINT>::max() / 2), nullptr);
    EXPECT_EQ(SysAllocStringByteLen(nullptr, std::numeric_limits<UINT>::max()), nullptr);
    EXPECT_EQ(CorvaneAllocationCount(), before);
}

TEST_F(BstrTest, ByteLengthKeepsOddCounts)
{
    BSTR bytes = SysAllocStringByteLen("abc", 3);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(SysStringByteLen(bytes), 3u);
    EXPECT_EQ(SysStringLen(bytes), 1u);
    EXPECT_EQ(std::memcmp(bytes, "abc\0\0", 5), 0);
    SysFreeString(bytes);
}

TEST_F(BstrTest, ReAllocReplacesAndMayCopyFromItself)
{
    BSTR text = SysAllocString(u"Timeout");
    ASSERT_EQ(SysReAllocStringLen(&text, text + 4, 3), TRUE);
    EXPECT_EQ(std::u16string_view(text, SysStringLen(text)), u"out");
    ASSERT_EQ(SysReAllocString(&text, u"Retries"), TRUE);
    EXPECT_EQ(std::u16string_view(text, SysStringLen(text)), u"Retries");
    SysFreeString(text);
}

TEST_F(BstrTest, ReAllocFailureKeepsOldText)
{
    BSTR text = SysAllocString(u"old");
    CorvaneFailAllocationAfter(1, FALSE);
    EXPECT_EQ(SysReAllocString(&text, u"new"), FALSE);
    EXPECT_EQ(std::u16string_view(text, SysStringLen(text)), u"old");
    SysFreeString(text);
}

TEST_F(BstrTest, AllocationFailureGivesNull)
{
    CorvaneFailAllocationAfter(1, FALSE);
    EXPECT_EQ(SysAllocString(u"x"), nullptr);
    BSTR next = SysAllocString(u"x");
    EXPECT_NE(next, nullptr);
    SysFreeString(next);
}

TEST_F(BstrTest, WrapperOwnsAndViews)
{
    Bstr empty;
    EXPECT_FALSE(empty.ok());
    EXPECT_EQ(empty.view(), u"");
    EXPECT_EQ(empty.size(), 0u);

    Bstr text = Bstr::Copy(std::u16string_view(u"Deadband"));
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(text.view(), u"Deadband");
    Bstr moved = std::move(text);
    EXPECT_FALSE(text.ok());
    EXPECT_EQ(moved.view(), u"Deadband");

    Bstr blank = Bstr::Copy(std::u16string_view());
    EXPECT_TRUE(blank.ok());
    EXPECT_EQ(blank.size(), 0u);

    *moved.Out() = SysAllocString(u"x");
    EXPECT_EQ(moved.view(), u"x");
    BSTR raw = moved.Detach();
    EXPECT_FALSE(moved.ok());
    SysFreeString(raw);
}

} // namespace
} // namespace corvane::test
