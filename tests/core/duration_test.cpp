#include "core/text/duration_text.h"
#include "tests/support/test_bases.h"
#include "tests/support/text_conversions.h"

#include <corvane/core/base_interfaces.h>
#include <corvane/platform/bstr.h>
#include <corvane/platform/variant.h>

#include <gtest/gtest.h>
#include <string>

namespace corvane::test {
namespace {

using core::DurationProperty;

class DurationTest : public AllocationCheckedTest {
protected:
    // The count ParseDuration makes of `text`, or its failure.
    static HRESULT Parse(const char16_t* text, ULONG* milliseconds)
    {
        Variant value = MakeText(text);
        *milliseconds = 12345;
        return DurationProperty::ParseDuration(&value, milliseconds);
    }
    static std::u16string Format(ULONG milliseconds)
    {
        Variant text;
        EXPECT_EQ(DurationProperty::FormatDuration(milliseconds, &text), S_OK);
        EXPECT_EQ(text.vt, VT_BSTR);
        return std::u16string(text.bstrVal, SysStringLen(text.bstrVal));
    }
};

struct ParseCase {
    const char16_t* text;
    HRESULT hr;
    ULONG milliseconds;
};

void ExpectParses(const ParseCase* begin, const ParseCase* end)
{
    for (const ParseCase* c = begin; c != end; ++c) {
        Variant value = MakeText(c->text);
        ULONG milliseconds = 12345;
        EXPECT_EQ(DurationProperty::ParseDuration(&value, &milliseconds), c->hr) << "case " << (c - begin);
        EXPECT_EQ(milliseconds, c->milliseconds) << "case " << (c - begin);
    }
}

TEST_F(DurationTest, ParsesEveryForm)
{
    const ParseCase cases[] = {
        {u"5:00", S_OK, 300000},
        {u"1:02:03", S_OK, 3723000},
        {u"1:00:00:00", S_OK, 86400000},
        {u"6:23:59:59.9", S_OK, 604799900},
        {u"90", S_OK, 90000},
        {u"604799", S_OK, 604799000},
        {u"59", S_OK, 59000},
        {u"0", S_OK, 0},
        {u"00", S_OK, 0},
        {u"2.5", S_OK, 2500},
        {u"05:00.5", S_OK, 300500},
        {u".5", S_OK, 500},
        {u"0.0", S_OK, 0},
        {u"90.5", S_OK, 90500},
        {u"2.", S_OK, 2000},
        {u" 1: 30", S_OK, 90000}, // each number may follow white space
        {u"1:30abc", S_OK, 90000},
        {u"+1:+30", S_OK, 90000},
        {u"0:60", S_OK, 60000}, // zero minutes count as no field: plain seconds
        {u"   ", S_OK, 0},      // white space only fills nothing and counts as zero fields
        {u"", S_OK, 0},
        {u"59:59", S_OK, 3599000},
        {u"23:59:59", S_OK, 86399000},
        {u"604799.9", S_OK, 604799900},
        {u"0:0:0:604799", S_OK, 604799000}, // zero days, hours and minutes: plain seconds
        {u"1.", S_OK, 1000},
        {u"1.x", S_OK, 1000}, // no digit after the separator: no tenths
        {u"-0", S_OK, 0},     // minus zero is zero
        {u"-0:30", S_OK, 30000},
    };
    ExpectParses(std::begin(cases), std::end(cases));
}

TEST_F(DurationTest, RefusesWhatIsNoDuration)
{
    const ParseCase cases[] = {
        {u"604800", E_FAIL, 0},
        {u"1:90", E_FAIL, 0},
        {u"7:00:00:00", E_FAIL, 0},
        {u"24:00:00", E_FAIL, 0},
        {u"2.55", E_FAIL, 0},
        {u"1.2.3", E_FAIL, 0},
        {u"abc", E_FAIL, 0},
        {u"-1", E_FAIL, 0}, // the unsigned reading makes the field huge
        {u"1:-5", E_FAIL, 0},
        {u"4294967296", E_FAIL, 0}, // saturates rather than wrapping to a small number
        {u"4294967296:00", E_FAIL, 0},
        {u"99999999999999999999999", E_FAIL, 0}, // far beyond 32 bits: still saturated
        {u"-4294967296", E_FAIL, 0},             // a saturated field is not negated
        {u":30", E_FAIL, 0},
        {u".0", E_FAIL, 0}, // nothing scanned and no fraction
        {u".", E_FAIL, 0},
        {u"0:0:0:604800", E_FAIL, 0},
        {u"6:24:00:00", E_FAIL, 0},
        {u"1:60:00", E_FAIL, 0},
        {u"1:00:60", E_FAIL, 0},
        {u"01:30:00.55", E_FAIL, 0},
        {u"1:2:3:4:5", S_OK, 93784000}, // four fields are read; the rest is ignored
    };
    ExpectParses(std::begin(cases), std::end(cases));
}

TEST_F(DurationTest, ParseChecksItsArguments)
{
    ULONG milliseconds = 7;
    EXPECT_EQ(DurationProperty::ParseDuration(nullptr, &milliseconds), E_FAIL);
    Variant number;
    number.vt = VT_UI4;
    number.ulVal = 5;
    EXPECT_EQ(DurationProperty::ParseDuration(&number, &milliseconds), E_FAIL);
    EXPECT_EQ(DurationProperty::ParseDuration(&number, nullptr), E_FAIL);
    Variant nullText;
    nullText.vt = VT_BSTR;
    nullText.bstrVal = nullptr;
    EXPECT_EQ(DurationProperty::ParseDuration(&nullText, &milliseconds), E_FAIL);
    EXPECT_EQ(milliseconds, 0u);
}

TEST_F(DurationTest, FractionIsSearchedInTheFirst259Characters)
{
    // A separator beyond the working copy is not seen: the scan stops there.
    std::u16string text = u"5";
    text += std::u16string(300, u' ');
    text += u".55";
    ULONG milliseconds = 0;
    EXPECT_EQ(Parse(text.c_str(), &milliseconds), S_OK);
    EXPECT_EQ(milliseconds, 5000u);
}

TEST_F(DurationTest, FormatsByMagnitude)
{
    struct Case {
        ULONG milliseconds;
        const char16_t* text;
    };
    const Case cases[] = {
        {0, u"00"},
        {500, u"0.5"},
        {50, u"0.0"},
        {999, u"0.9"},
        {5000, u"05"},
        {1250, u"01.2"},
        {59000, u"59"},
        {60000, u"01:00"},
        {65000, u"01:05"},
        {300000, u"05:00"},
        {3599000, u"59:59"},
        {3600000, u"01:00:00"},
        {86399000, u"23:59:59"},
        {86400000, u"1:00:00:00"},
        {90061000, u"1:01:01:01"},
        {604799900, u"6:23:59:59.9"},
        {864000000, u"10:00:00:00"},
        {4294967295u, u"49:17:02:47.2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Format(c.milliseconds), c.text) << c.milliseconds;
    }
}

TEST_F(DurationTest, FormattedTextsParseBackWithinTheLimits)
{
    for (const ULONG milliseconds : {0u, 500u, 5000u, 65000u, 3723000u, 90061000u, 604799900u}) {
        const std::u16string text = Format(milliseconds);
        ULONG parsed = 0;
        EXPECT_EQ(Parse(text.c_str(), &parsed), S_OK);
        EXPECT_EQ(parsed, milliseconds);
    }
    // Ten days and more format to a text that does not parse.
    ULONG parsed = 0;
    EXPECT_EQ(Parse(Format(864000000).c_str(), &parsed), E_FAIL);
}

TEST_F(DurationTest, FormatChecksItsArgumentsAndMemory)
{
    EXPECT_EQ(DurationProperty::FormatDuration(1000, nullptr), E_FAIL);
    Variant text;
    CorvaneFailAllocationAfter(1, FALSE);
    EXPECT_EQ(DurationProperty::FormatDuration(1000, &text), E_OUTOFMEMORY);
    EXPECT_EQ(text.vt, VT_EMPTY);
}

TEST_F(DurationTest, LocaleSeparatorsApply)
{
    ASSERT_TRUE(CorvaneSetLocaleSeparators(u".", u","));
    const ParseCase cases[] = {
        {u"5.00", S_OK, 300000}, {u"1.02.03,5", S_OK, 3723500},
        {u",5", S_OK, 500},      {u"5:00", S_OK, 5000}, // the colon is no separator now: the scan stops at it
        {u"2,55", E_FAIL, 0},    {u"1.90", E_FAIL, 0},
    };
    ExpectParses(std::begin(cases), std::end(cases));
    EXPECT_EQ(Format(90061500), u"1.01.01.01,5");
    EXPECT_EQ(Format(500), u"0,5");

    // Separators of more than one character.
    ASSERT_TRUE(CorvaneSetLocaleSeparators(u" h ", u"::"));
    const ParseCase longer[] = {
        {u"1 h 30", S_OK, 90000},
        {u"1h30", S_OK, 90000}, // white space in the pattern matches any run, none included
        {u"1 h 30::", S_OK, 90000},
        {u"1 h 30::5", E_FAIL, 0}, // nothing may follow a two-character separator
    };
    ExpectParses(std::begin(longer), std::end(longer));
    EXPECT_EQ(Format(90100), u"01 h 30::1");
}

TEST_F(DurationTest, DigitsAloneReadAsTheScanReadsThem)
{
    struct Separators {
        const char16_t* time;
        const char16_t* decimal;
    };
    // Digits in either separator, white space, and more than one character.
    const Separators locales[] = {
        {nullptr, nullptr}, {u".", u","}, {u" h ", u"::"}, {u"5", u"4"}, {u"45", u"."},  {u"1", u"23"},
        {u"0", u"9"},       {u":", u"5"}, {u"9", u"3a"},   {u"7", u" "}, {u"00", u"00"}, {u"12", u"0"},
    };
    const char16_t* const texts[] = {
        u"0",      u"00",     u"000000", u"4",       u"5",       u"9",          u"45",    u"54",
        u"59",     u"60",     u"90",     u"345",     u"1234",    u"12345",      u"59999", u"604799",
        u"604800", u"999999", u"000045", u"1000000", u"0604799", u"4294967296", u"45.",   u"45:",
        u" 45",    u"45 ",    u"+45",    u"-45",     u"4.5",     u"",           u"4,5",   u"1 h 30",
    };
    for (const Separators& locale : locales) {
        ASSERT_TRUE(CorvaneSetLocaleSeparators(locale.time, locale.decimal));
        const std::string where = "time '" + Narrow(locale.time ? locale.time : u":") + "', decimal '" +
                                  Narrow(locale.decimal ? locale.decimal : u".") + "': ";
        for (const char16_t* text : texts) {
            ULONG expected = 12345;
            const HRESULT expectedHr = core::ParseDurationTextByScan(text, &expected);
            ULONG milliseconds = 12345;
            EXPECT_EQ(core::ParseDurationText(text, &milliseconds), expectedHr) << where << Narrow(text);
            EXPECT_EQ(milliseconds, expected) << where << Narrow(text);
        }
    }
}

class DurationPropertyTest : public AllocationCheckedTest {};

TEST_F(DurationPropertyTest, AcceptsParsedTextsAndKeepsTheirLength)
{
    const ComPtr<TestDuration> property = NewProperty<TestDuration>();
    ASSERT_TRUE(property);
    EXPECT_EQ(property->Milliseconds, 0u);

    Variant value = MakeText(u"1:30");
    Variant status;
    ASSERT_EQ(property->PutValue(&value, &status), S_OK);
    EXPECT_EQ(status.vt, VT_UI1);
    EXPECT_EQ(status.bVal, 0);

    ComPtr<IHaxMloDurationProperty> duration;
    ASSERT_EQ(property.As(IID_IHaxMloDurationProperty, &duration), S_OK);
    ULONG milliseconds = 0;
    EXPECT_EQ(duration->GetMilliseconds(&milliseconds), S_OK);
    EXPECT_EQ(milliseconds, 90000u);
    EXPECT_EQ(duration->GetMilliseconds(nullptr), E_FAIL);
}

TEST_F(DurationPropertyTest, EmptyTextIsRejectedWithoutFailing)
{
    const ComPtr<TestDuration> property = NewProperty<TestDuration>();
    ASSERT_TRUE(property);
    for (const bool nullText : {true, false}) {
        Variant value;
        value.vt = VT_BSTR;
        value.bstrVal = nullText ? nullptr : SysAllocString(u"");
        LONG status = 129;
        EXPECT_EQ(property->ValidateValue(&value, &status), S_OK);
        EXPECT_EQ(status, 129);
    }
    Variant value = MakeText(u"");
    Variant status;
    EXPECT_EQ(property->PutValue(&value, &status), S_OK);
    EXPECT_EQ(status.bVal, 129);
    EXPECT_EQ(std::u16string_view(property->Value.bstrVal), u"5:00");
}

TEST_F(DurationPropertyTest, MalformedTextFailsAndKeepsTheLength)
{
    const ComPtr<TestDuration> property = NewProperty<TestDuration>();
    ASSERT_TRUE(property);
    LONG preset = 129;
    ASSERT_EQ(property->RevalidateValue(&preset), S_OK);
    EXPECT_EQ(property->Milliseconds, 300000u);

    for (const char16_t* text : {u"2.55", u"abc", u"24:00:00"}) {
        Variant value = MakeText(text);
        Variant status;
        EXPECT_EQ(property->PutValue(&value, &status), E_FAIL);
        EXPECT_EQ(status.vt, VT_EMPTY);
        EXPECT_EQ(property->Milliseconds, 300000u);
    }
    Variant number;
    number.vt = VT_UI4;
    LONG status = 129;
    EXPECT_EQ(property->ValidateValue(&number, &status), E_FAIL);
    EXPECT_EQ(property->ValidateValue(nullptr, &status), E_FAIL);
}

TEST_F(DurationPropertyTest, AFailedStoreKeepsTheLengthOfTheCurrentText)
{
    const ComPtr<TestDuration> property = NewProperty<TestDuration>();
    ASSERT_TRUE(property);
    LONG preset = 129;
    ASSERT_EQ(property->RevalidateValue(&preset), S_OK);
    Variant value = MakeText(u"1:30");
    ForEachAllocationFailure(
        [&] {
            Variant status;
            return property->PutValue(&value, &status);
        },
        [&](HRESULT hr) {
            EXPECT_EQ(hr, E_OUTOFMEMORY);
            EXPECT_EQ(std::u16string_view(property->Value.bstrVal), u"5:00");
            ULONG milliseconds = 0;
            EXPECT_EQ(property->GetMilliseconds(&milliseconds), S_OK);
            EXPECT_EQ(milliseconds, 300000u);
        });
    EXPECT_EQ(property->Milliseconds, 90000u);
}

TEST_F(DurationPropertyTest, AnswersItsInterfaceFromTheObjectsIdentity)
{
    const ComPtr<TestDuration> property = NewProperty<TestDuration>();
    ASSERT_TRUE(property);
    ExpectInterfaceOfIdentity(property, IID_IHaxMloDurationProperty);
    ComPtr<IUnknown> range;
    EXPECT_EQ(property.As(IID_IHaxMloRangeProperty, &range), E_NOINTERFACE);
    EXPECT_FALSE(range);
}

TEST_F(DurationPropertyTest, AssignmentTextCarriesTheDurationText)
{
    const ComPtr<TestDuration> property = NewProperty<TestDuration>();
    ASSERT_TRUE(property);
    Bstr text;
    ASSERT_EQ(property->GetAssignmentText(text.Out()), S_OK);
    EXPECT_EQ(text.view(), u"Timeout=\"5:00\"");
}

} // namespace
} // namespace corvane::test
