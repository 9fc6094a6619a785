#include "core/text/value_text.h"
#include "tests/support/test_bases.h"

#include <corvane/platform/bstr.h>
#include <corvane/platform/variant.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace corvane::test {
namespace {

using core::BuildVariantFromText;
using core::FormatVariantText;

using ValueTextTest = AllocationCheckedTest;

TEST_F(ValueTextTest, DecimalReadingsFollowTheWideIntegerConversion)
{
    struct Case {
        const char16_t* text;
        LONG expected32;
        LONGLONG expected64;
    };
    const Case cases[] = {
        {u"", 0, 0},
        {u"abc", 0, 0},
        {u"12abc", 12, 12},
        {u" \t\r\n\v\f42", 42, 42},
        {u"+5", 5, 5},
        {u"-17 and more", -17, -17},
        {u"- 5", 0, 0},
        {u"+-5", 0, 0},
        {u"0x10", 0, 0},
        {u"007", 7, 7},
        {u"\u00a012", 0, 0}, // only the C library's default-locale white space is skipped
        {u"2147483647", 2147483647, 2147483647},
        {u"-2147483648", -2147483647 - 1, -2147483648LL},
        // Beyond the reading's width the number saturates instead of wrapping.
        {u"2147483648", 2147483647, 2147483648LL},
        {u"-2147483649", -2147483647 - 1, -2147483649LL},
        {u"4294967296", 2147483647, 4294967296LL},
        {u"9223372036854775807", 2147483647, INT64_MAX},
        {u"9223372036854775808", 2147483647, INT64_MAX},
        {u"-9223372036854775808", -2147483647 - 1, INT64_MIN},
        {u"-9223372036854775809", -2147483647 - 1, INT64_MIN},
        {u"123456789012345678901234567890", 2147483647, INT64_MAX},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(core::ReadDecimal32(c.text), c.expected32) << std::u16string(c.text).size();
        EXPECT_EQ(core::ReadDecimal64(c.text), c.expected64) << std::u16string(c.text).size();
    }
    EXPECT_EQ(core::ReadDecimal32(nullptr), 0);
}

// One row: the text, the type asked for, and the integer stored.
struct IntegerCase {
    const char16_t* text;
    VARTYPE vt;
    LONGLONG expected;
};

LONGLONG StoredInteger(const VARIANT& value)
{
    LONGLONG number = 0;
    EXPECT_TRUE(core::ReadIntegerData(value, &number)) << "not an integer type: " << value.vt;
    return number;
}

TEST_F(ValueTextTest, IntegerTypesClampToTheirRange)
{
    const IntegerCase cases[] = {
        {u"-5", VT_I2, -5},
        {u"40000", VT_I2, 32767},
        {u"-40000", VT_I2, -32768},
        {u"abc", VT_I2, 0},
        {u"99999999999", VT_I2, 32767}, // the 32-bit reading saturates, then clamps
        {u"12abc", VT_I4, 12},
        {u"99999999999", VT_I4, 2147483647},
        {u"-99999999999", VT_I4, -2147483648LL},
        {u"99999999999", VT_INT, 2147483647},
        {u"-3000000000", VT_INT, -2147483648LL},
        {u"-129", VT_I1, -128},
        {u"127", VT_I1, 127},
        {u"200", VT_I1, 127},
        {u"300", VT_UI1, 255},
        {u"-1", VT_UI1, 0},
        {u"255", VT_UI1, 255},
        {u"70000", VT_UI2, 65535},
        {u"-1", VT_UI2, 0},
        {u"65535", VT_UI2, 65535},
        {u"4294967296", VT_UI4, 4294967295LL},
        {u"4294967295", VT_UI4, 4294967295LL},
        {u"-5", VT_UI4, 0},
        {u"99999999999999999999", VT_UI4, 4294967295LL},
        {u"4294967296", VT_UINT, 4294967295LL},
        {u"-5", VT_UINT, 0},
        {u"  +17", VT_UINT, 17},
    };
    for (const IntegerCase& c : cases) {
        const Bstr text = Bstr::Copy(c.text);
        Variant value;
        ASSERT_EQ(BuildVariantFromText(text.get(), c.vt, &value), S_OK) << c.vt;
        EXPECT_EQ(value.vt, c.vt);
        EXPECT_EQ(StoredInteger(value), c.expected) << "vt " << c.vt << " text length " << text.size();
    }
}

TEST_F(ValueTextTest, RealNumbersAreReadAndKeptWithinTheNormalRange)
{
    struct Case {
        const char16_t* text;
        VARTYPE vt;
        double expected;
    };
    const Case cases[] = {
        {u"2.5", VT_R8, 2.5},
        {u" +3.25e2xyz", VT_R8, 325.0},
        {u"-1.5E-1", VT_R8, -0.15},
        {u".5", VT_R8, 0.5},
        {u"5.", VT_R8, 5.0},
        {u"1e", VT_R8, 1.0},
        {u"1e+", VT_R8, 1.0},
        {u"12,5", VT_R8, 12.0}, // the period is the decimal point whatever the locale
        {u"0", VT_R8, -DBL_MIN},
        {u"-0", VT_R8, -DBL_MIN},
        {u"abc", VT_R8, -DBL_MIN},
        {u"inf", VT_R8, -DBL_MIN}, // no infinity, no NaN, no hexadecimal: only the decimal form
        {u"nan", VT_R8, -DBL_MIN},
        {u"0x1p3", VT_R8, -DBL_MIN},
        {u"1e999", VT_R8, DBL_MAX},
        {u"-1e999", VT_R8, -DBL_MAX},
        // A positive number below MIN becomes MIN; one that the reading
        // already rounds to zero is zero, and zero becomes -MIN.
        {u"1e-310", VT_R8, DBL_MIN},
        {u"4.9406564584124654e-324", VT_R8, DBL_MIN},
        {u"2e-324", VT_R8, -DBL_MIN},
        {u"1e-999", VT_R8, -DBL_MIN},
        {u"-1e-999", VT_R8, -DBL_MIN},
        {u"-1e-310", VT_R8, -DBL_MIN},
        {u"0.0000000000000000000000000000000000000000001e-300", VT_R8, -DBL_MIN},
        {u"2.2250738585072014e-308", VT_R8, DBL_MIN},
        {u"1.7976931348623157e308", VT_R8, DBL_MAX},
        {u"1.7976931348623159e308", VT_R8, DBL_MAX},
        {u"1e308", VT_R8, 1e308},
        {u"2.5", VT_R4, 2.5},
        {u"0", VT_R4, -static_cast<double>(FLT_MIN)},
        {u"1e300", VT_R4, static_cast<double>(FLT_MAX)},
        {u"-1e300", VT_R4, -static_cast<double>(FLT_MAX)},
        {u"1e-50", VT_R4, static_cast<double>(FLT_MIN)},
        {u"-1e-50", VT_R4, -static_cast<double>(FLT_MIN)},
        {u"1e-999", VT_R4, -static_cast<double>(FLT_MIN)},
        {u"3.4028235e38", VT_R4, static_cast<double>(FLT_MAX)},
        {u"1.1754944e-38", VT_R4, static_cast<double>(FLT_MIN)},
        {u"0.1", VT_R4, static_cast<double>(0.1f)},
    };
    for (const Case& c : cases) {
        const Bstr text = Bstr::Copy(c.text);
        Variant value;
        ASSERT_EQ(BuildVariantFromText(text.get(), c.vt, &value), S_OK);
        ASSERT_EQ(value.vt, c.vt);
        const double stored = c.vt == VT_R4 ? static_cast<double>(value.fltVal) : value.dblVal;
        EXPECT_EQ(stored, c.expected) << "vt " << c.vt << " text length " << text.size();
    }
}

// Decimal real texts whose reading is compared with the C library's.
std::string GeneratedRealText(std::mt19937& random)
{
    std::string text;
    if (random() % 3 == 0) {
        text += random() % 2 == 0 ? '-' : '+';
    }
    const unsigned digits = 1 + random() % 24;
    const unsigned point = random() % (digits + 2);
    for (unsigned i = 0; i < digits; ++i) {
        if (i == point) {
            text += '.';
        }
        text += static_cast<char>('0' + random() % 10);
    }
    if (random() % 4 != 0) {
        text += random() % 2 == 0 ? 'e' : 'E';
        text += std::to_string(static_cast<int>(random() % 700) - 360);
    }
    return text;
}

TEST_F(ValueTextTest, RealReadingIsTheCLibrarys)
{
    std::vector<std::string> texts = {"1e-999",
                                      "1e-310",
                                      "1e-320",
                                      "3e-324",
                                      "2e-324",
                                      "2.4703282292062327e-324",
                                      "2.4703282292062328e-324",
                                      "-1e-400",
                                      "2.2250738585072011e-308",
                                      "1.7976931348623157e308",
                                      "1.7976931348623158e308",
                                      "1.7976931348623159e308",
                                      "1e309",
                                      "-1e99999999999999999999",
                                      "1e-99999999999999999999",
                                      "0e999999",
                                      "000.000",
                                      "0.1",
                                      "123456789012345678901234567890",
                                      "9007199254740993",
                                      "  \t-7.25e+2x",
                                      "1.e5",
                                      ".e5",
                                      "-.5e-1"};
    std::mt19937 random(20260105);
    for (int i = 0; i < 20000; ++i) {
        texts.push_back(GeneratedRealText(random));
    }
    for (const std::string& text : texts) {
        const std::u16string wide(text.begin(), text.end());
        double read = 1.0;
        ASSERT_EQ(core::ReadReal(wide.c_str(), &read), S_OK);
        const double expected = std::strtod(text.c_str(), nullptr);
        // Bit for bit: the sign of a zero counts too.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(read), std::bit_cast<std::uint64_t>(expected)) << text;
    }
}

TEST_F(ValueTextTest, LongRealTextIsReadWhole)
{
    std::u16string text(300, u' ');
    text += u"2.5";
    const Bstr bstr = Bstr::Copy(text);
    Variant value;
    ASSERT_EQ(BuildVariantFromText(bstr.get(), VT_R8, &value), S_OK);
    EXPECT_EQ(value.dblVal, 2.5);
}

TEST_F(ValueTextTest, LongRealTextWithoutMemoryFails)
{
    const Bstr bstr = Bstr::Copy(std::u16string(300, u'7'));
    Variant value;
    CorvaneFailAllocationAfter(1, FALSE);
    EXPECT_EQ(BuildVariantFromText(bstr.get(), VT_R8, &value), E_OUTOFMEMORY);
    EXPECT_EQ(value.vt, VT_EMPTY);
}

TEST_F(ValueTextTest, BooleanWordsIgnoreCase)
{
    struct Case {
        const char16_t* text;
        HRESULT hr;
        VARIANT_BOOL expected;
    };
    const Case cases[] = {
        {u"True", S_OK, VARIANT_TRUE},
        {u"TRUE", S_OK, VARIANT_TRUE},
        {u"on", S_OK, VARIANT_TRUE},
        {u"-1", S_OK, VARIANT_TRUE},
        {u"1", S_OK, VARIANT_TRUE},
        {u"False", S_OK, VARIANT_FALSE},
        {u"false", S_OK, VARIANT_FALSE},
        {u"OFF", S_OK, VARIANT_FALSE},
        {u"0", S_OK, VARIANT_FALSE},
        {u"yes", E_FAIL, 0},
        {u"", E_FAIL, 0},
        {u" 1", E_FAIL, 0},
        {u"1 ", E_FAIL, 0},
        {u"2", E_FAIL, 0},
        {u"Tru", E_FAIL, 0},
        {u"\u00f6n", E_FAIL, 0},
    };
    for (const Case& c : cases) {
        const Bstr text = Bstr::Copy(c.text);
        Variant value;
        EXPECT_EQ(BuildVariantFromText(text.get(), VT_BOOL, &value), c.hr) << text.size();
        if (c.hr == S_OK) {
            EXPECT_EQ(value.vt, VT_BOOL);
            EXPECT_EQ(value.boolVal, c.expected);
        } else {
            EXPECT_EQ(value.vt, VT_EMPTY);
        }
    }
}

TEST_F(ValueTextTest, TextIsCopiedWhole)
{
    const Bstr text = Bstr::Copy(std::u16string_view(u"a\0b", 3));
    Variant value;
    ASSERT_EQ(BuildVariantFromText(text.get(), VT_BSTR, &value), S_OK);
    ASSERT_EQ(value.vt, VT_BSTR);
    EXPECT_NE(value.bstrVal, text.get());
    EXPECT_EQ(std::u16string_view(value.bstrVal, SysStringLen(value.bstrVal)), std::u16string_view(u"a\0b", 3));
}

TEST_F(ValueTextTest, TextCopyWithoutMemoryFails)
{
    const Bstr text = Bstr::Copy(u"COM1");
    Variant value;
    CorvaneFailAllocationAfter(1, FALSE);
    EXPECT_EQ(BuildVariantFromText(text.get(), VT_BSTR, &value), E_OUTOFMEMORY);
    EXPECT_EQ(value.vt, VT_EMPTY);
}

TEST_F(ValueTextTest, TypesWithoutTextFormFail)
{
    const Bstr text = Bstr::Copy(u"1");
    const VARTYPE types[] = {VT_EMPTY,
                             VT_NULL,
                             VT_CY,
                             VT_DATE,
                             VT_ERROR,
                             VT_VARIANT,
                             VT_UNKNOWN,
                             VT_DECIMAL,
                             VT_I8,
                             VT_UI8,
                             static_cast<VARTYPE>(VT_ARRAY | VT_BSTR)};
    for (const VARTYPE vt : types) {
        Variant value;
        EXPECT_EQ(BuildVariantFromText(text.get(), vt, &value), E_FAIL) << vt;
        EXPECT_EQ(value.vt, VT_EMPTY);
    }
}

std::u16string Formatted(const VARIANT& value, HRESULT expected = S_OK)
{
    Bstr text;
    EXPECT_EQ(FormatVariantText(value, text.Out()), expected) << value.vt;
    return std::u16string(text.view());
}

TEST_F(ValueTextTest, NumbersFormatInDecimal)
{
    struct Case {
        VARIANT value;
        const char16_t* expected;
    };
    const Case cases[] = {
        {MakeScalar(VT_I2, -32768), u"-32768"},
        {MakeScalar(VT_I4, -2147483648LL), u"-2147483648"},
        {MakeScalar(VT_INT, 2147483647), u"2147483647"},
        {MakeScalar(VT_I1, -3), u"-3"},
        {MakeScalar(VT_I1, 0x7F), u"127"},
        {MakeScalar(VT_UI1, 200), u"200"},
        {MakeScalar(VT_UI2, 65535), u"65535"},
        {MakeScalar(VT_UI4, 4294967295LL), u"4294967295"},
        {MakeScalar(VT_UINT, 0), u"0"},
        {MakeScalar(VT_BOOL, 1), u"True"},
        {MakeScalar(VT_BOOL, VARIANT_TRUE), u"True"},
        {MakeScalar(VT_BOOL, 0), u"False"},
        {MakeR8(2.5), u"2.500000"},
        {MakeR8(-0.0000004), u"-0.000000"},
        {MakeR8(0.0000016), u"0.000002"},
        {MakeR4(1.5f), u"1.500000"},
        {MakeR4(-FLT_MIN), u"-0.000000"},
        {MakeR4(FLT_MAX), u"340282346638528859811704183484516925440.000000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Formatted(c.value), c.expected);
    }
}

TEST_F(ValueTextTest, RealFormattingIsTheCLibrarys)
{
    // What the C library's "%f" writes, or E_FAIL where it needs more than
    // the 259 characters of the buffer.
    std::vector<double> numbers = {0.0,    -0.0,   0.0078125, -0.0078125, 0.0000005, 2.5e-7,  1e251,
                                   -1e250, -1e251, 1e252,     DBL_MAX,    DBL_MIN,   FLT_MAX, 4503599627370497.5,
                                   1e22,   1e23,   HUGE_VAL,  -HUGE_VAL,  NAN,       -NAN};
    std::mt19937_64 random(20260105);
    for (int i = 0; i < 20000; ++i) {
        numbers.push_back(std::bit_cast<double>(random()));
        numbers.push_back(static_cast<double>(random() % 100000000) / static_cast<double>(1u << (random() % 30)));
    }
    for (const double number : numbers) {
        char expected[400];
        const int length = std::snprintf(expected, sizeof expected, "%f", number);
        ASSERT_GT(length, 0);
        if (length > 259) {
            Formatted(MakeR8(number), E_FAIL);
            continue;
        }
        const std::string text(expected, static_cast<std::size_t>(length));
        EXPECT_EQ(Formatted(MakeR8(number)), std::u16string(text.begin(), text.end())) << text;
    }
}

TEST_F(ValueTextTest, FormattingNeedsTheBufferToHoldTheText)
{
    // 252 integer digits, the point and six decimals are 259 characters.
    EXPECT_EQ(Formatted(MakeR8(1e251)).size(), 259u);
    Formatted(MakeR8(1e252), E_FAIL);
    Formatted(MakeR8(-DBL_MAX), E_FAIL);

    const Bstr longest = Bstr::Copy(std::u16string(259, u'x'));
    EXPECT_EQ(Formatted(MakeScalar(VT_BSTR, 0)), u"");
    VARIANT text = MakeScalar(VT_BSTR, 0);
    text.bstrVal = longest.get();
    EXPECT_EQ(Formatted(text).size(), 259u);
    const Bstr tooLong = Bstr::Copy(std::u16string(260, u'x'));
    text.bstrVal = tooLong.get();
    Formatted(text, E_FAIL);
}

TEST_F(ValueTextTest, FormattingOtherTypesFails)
{
    for (const VARTYPE vt : {VT_EMPTY, VT_NULL, VT_CY, VT_DATE, VT_ERROR, VT_UNKNOWN, VT_I8, VT_UI8}) {
        Formatted(MakeScalar(vt, 0), E_FAIL);
    }
    const VARIANT value = MakeScalar(VT_I4, 1);
    EXPECT_EQ(FormatVariantText(value, nullptr), E_FAIL);
}

TEST_F(ValueTextTest, FormattingWithoutMemoryFails)
{
    BSTR text = nullptr;
    CorvaneFailAllocationAfter(1, FALSE);
    EXPECT_EQ(FormatVariantText(MakeScalar(VT_UI1, 7), &text), E_OUTOFMEMORY);
    EXPECT_EQ(text, nullptr);
}

TEST_F(ValueTextTest, RealNumbersSurviveTheRoundTrip)
{
    for (const double number : {0.5, -12.25, 1234567.875}) {
        const Bstr text = Bstr::Copy(Formatted(MakeR8(number)));
        Variant value;
        ASSERT_EQ(BuildVariantFromText(text.get(), VT_R8, &value), S_OK);
        EXPECT_EQ(value.dblVal, number);
    }
}

} // namespace
} // namespace corvane::test
