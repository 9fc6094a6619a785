// The HMI platform: its codes, their names both ways, and the stand-alone
// platform that stores nothing.
#include "properties/property_classes.h"
#include "tests/properties/class_test_support.h"
#include "tests/support/test_bases.h"

#include <gtest/gtest.h>

namespace corvane::properties {
namespace {

using classtest::Create;
using classtest::NumberValue;
using classtest::PutValue;

// Checks how HmiPlatformProperty stores, writes, parses and offers its one-byte code. The fixture
// makes a new property for each test and reaches it through its interface, while validation,
// formatting and conversion are also called on a directly built object. Codes 0 to 4 are accepted
// and higher ones get status 129; 0, 1, 2 and 4 have names, and 3 is written as a number. Reading
// is narrower than writing: only a name gives a code other than 0.
class HmiPlatformTest : public test::AllocationCheckedTest {
protected:
    void SetUp() override
    {
        AllocationCheckedTest::SetUp();
        platform_ = Create<HmiPlatformProperty>();
        ASSERT_TRUE(platform_);
    }
    void TearDown() override
    {
        // Released here and not left to the fixture's destructor, which runs after TearDown, so
        // the property's memory is gone before the base class finishes.
        platform_.Reset();
        AllocationCheckedTest::TearDown();
    }

    // Stores `code` (which must be accepted) and answers the assignment text.
    std::u16string AssignmentTextOf(BYTE code)
    {
        Variant value = NumberValue(VT_UI1, code);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this method
        // must return one.
        EXPECT_EQ(PutValue(platform_.get(), value).status.bVal, 0) << int{code};
        Bstr text;
        EXPECT_EQ(platform_->GetAssignmentText(text.Out()), S_OK);
        return std::u16string(text.view());
    }

    ComPtr<IHaxMloProperty> platform_;
};

TEST_F(HmiPlatformTest, StandAloneStoresNothing)
{
    EXPECT_EQ(classtest::StatusByte(platform_.get()), 0);
    BSTR text = nullptr;
    EXPECT_EQ(platform_->GetAssignmentText(&text), S_OK);
    // A null string, not an empty one, is how the property says that it has nothing to write.
    EXPECT_EQ(text, nullptr);
}

TEST_F(HmiPlatformTest, CodesAreStoredByName)
{
    // The same property takes all the codes in turn, so each text also shows that the earlier code
    // was replaced.
    EXPECT_EQ(AssignmentTextOf(1), u"HmiPlatform=\"uLex\"");
    EXPECT_EQ(AssignmentTextOf(2), u"HmiPlatform=\"NORTHGLASS\"");
    EXPECT_EQ(AssignmentTextOf(4), u"HmiPlatform=\"FieldStudio\"");
    // Code 3 has no name: it is accepted and written as its number, which
    // does not read back.
    EXPECT_EQ(AssignmentTextOf(3), u"HmiPlatform=\"3\"");
    Variant read;
    EXPECT_EQ(classtest::ParseAssignment(platform_.get(), u"HmiPlatform", u"3", &read), S_OK);
    EXPECT_EQ(read.vt, VT_UI1);
    EXPECT_EQ(read.bVal, 0);
}

TEST_F(HmiPlatformTest, CodesFromFiveOnAreRejected)
{
    // 5 is the first code past the range and 255 the largest byte. The call itself succeeds each
    // time; the rejection is only in the status byte.
    for (BYTE code : {5, 8, 255}) {
        Variant value = NumberValue(VT_UI1, code);
        classtest::PutAnswer put = PutValue(platform_.get(), value);
        EXPECT_EQ(put.hr, S_OK);
        EXPECT_EQ(put.status.bVal, 129) << int{code};
    }
    // The validator itself judges other types too, without failing.
    HmiPlatformProperty direct;
    LONG status = 0;
    // The number 2 is accepted as a VT_UI1, so the status 129 here comes from the type alone.
    Variant wide = NumberValue(VT_I4, 2);
    EXPECT_EQ(direct.ValidateValue(&wide, &status), S_OK);
    EXPECT_EQ(status, 129);
    // A missing value is an error of the call, not a judgement in `status`.
    EXPECT_EQ(direct.ValidateValue(nullptr, &status), E_FAIL);
}

TEST_F(HmiPlatformTest, FormatsNamesAndOtherCodesAsNumbers)
{
    // Formatting does no range check: 5 and 255, which cannot be stored, still give their digits,
    // and 0 gives a name although it is never written as an assignment.
    struct {
        BYTE code;
        std::u16string_view text;
    } const cases[] = {{0, u"StandAlone"},  {1, u"uLex"}, {2, u"NORTHGLASS"}, {3, u"3"},
                       {4, u"FieldStudio"}, {5, u"5"},    {255, u"255"}};
    HmiPlatformProperty direct;
    for (const auto& c : cases) {
        Bstr text;
        ASSERT_EQ(direct.FormatValueText(NumberValue(VT_UI1, c.code), text.Out()), S_OK) << int{c.code};
        EXPECT_EQ(text.view(), c.text);
    }
}

// A `code` of 0 stands both for the stand-alone name and for a text that names nothing; the
// reading does not tell them apart.
struct NameCase {
    std::u16string_view text;
    BYTE code;
};

class HmiPlatformNameTest : public HmiPlatformTest, public ::testing::WithParamInterface<NameCase> {};

// Names read back without regard to case; anything else, numbers and the
// stand-alone name included, reads as 0 and never fails.
TEST_P(HmiPlatformNameTest, ReadsNamesOnly)
{
    Variant read;
    ASSERT_EQ(classtest::ParseAssignment(platform_.get(), u"HmiPlatform", GetParam().text, &read), S_OK);
    EXPECT_EQ(read.vt, VT_UI1);
    EXPECT_EQ(read.bVal, GetParam().code);
}

// The trailing blank in "uLex " and the cut-off "Northglas" show that the whole text must match;
// "2" shows that the code of NORTHGLASS is not taken as its name.
INSTANTIATE_TEST_SUITE_P(Texts, HmiPlatformNameTest,
                         ::testing::Values(NameCase{u"uLex", 1}, NameCase{u"ULEX", 1}, NameCase{u"northglass", 2},
                                           NameCase{u"NORTHGLASS", 2}, NameCase{u"fieldstudio", 4},
                                           NameCase{u"FieldStudio", 4}, NameCase{u"StandAlone", 0}, NameCase{u"2", 0},
                                           NameCase{u"", 0}, NameCase{u"uLex ", 0}, NameCase{u"Northglas", 0}));

TEST_F(HmiPlatformTest, ConversionAlwaysGivesAByte)
{
    HmiPlatformProperty direct;
    Bstr text = Bstr::Copy(u"FieldStudio");
    // Only borrowed, because the conversion wants the address of a BSTR; `text` still owns the
    // string and frees it.
    BSTR pointer = text.get();
    Variant out;
    // The requested type is ignored.
    ASSERT_EQ(direct.TextToVariant(&pointer, &out, VT_BSTR), S_OK);
    EXPECT_EQ(out.vt, VT_UI1);
    EXPECT_EQ(out.bVal, 4);
    // A null string counts as an empty text and gives 0. `out` held 4 from the call before, so the
    // 0 must have been written by this one. A null address, below, is an error instead.
    BSTR null = nullptr;
    ASSERT_EQ(direct.TextToVariant(&null, &out, VT_UI1), S_OK);
    EXPECT_EQ(out.bVal, 0);
    EXPECT_EQ(direct.TextToVariant(nullptr, &out, VT_UI1), E_FAIL);
    EXPECT_EQ(direct.TextToVariant(&pointer, nullptr, VT_UI1), E_FAIL);
}

TEST_F(HmiPlatformTest, ChoicesAreTheNamedPlatforms)
{
    // Compared as a whole, so the order and the number of choices matter too. Code 3 can be stored
    // but is not offered, as it has no name.
    const std::vector<classtest::Choice> expected = {
        {u"StandAlone", VT_UI1, 0}, {u"uLex", VT_UI1, 1}, {u"NORTHGLASS", VT_UI1, 2}, {u"FieldStudio", VT_UI1, 4}};
    EXPECT_EQ(classtest::ReadChoices(platform_.get()), expected);
    // Choice lookups are exact.
    Variant caption = classtest::BstrValue(u"NORTHGLASS");
    Variant code;
    ASSERT_EQ(platform_->GetAttribute(AttrValueForCaption, 0, &caption, &code), S_OK);
    EXPECT_EQ(code.vt, VT_UI1);
    EXPECT_EQ(code.bVal, 2);
    // Parsing an assignment reads this same text as 2, so the two lookups must not be merged.
    Variant lower = classtest::BstrValue(u"northglass");
    Variant none;
    EXPECT_EQ(platform_->GetAttribute(AttrValueForCaption, 0, &lower, &none), E_FAIL);
}

} // namespace
} // namespace corvane::properties
