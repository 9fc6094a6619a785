#include <corvane/platform/fold_case.h>
#include <corvane/platform/hresult_codes.h>
#include <corvane/platform/loader.h>
#include <corvane/platform/nls.h>

#include <gtest/gtest.h>
#include <string>

namespace {

// Converts with a buffer of the exact size the size query reports.
std::string ToBytes(UINT codePage, std::u16string_view text, BOOL* usedDefault = nullptr,
                    const char* defaultChar = nullptr)
{
    const auto count = static_cast<INT>(text.size());
    const INT needed = WideCharToMultiByte(codePage, 0, text.data(), count, nullptr, 0, defaultChar, usedDefault);
    EXPECT_GT(needed, 0);
    std::string out(static_cast<std::size_t>(needed), '\0');
    EXPECT_EQ(WideCharToMultiByte(codePage, 0, text.data(), count, out.data(), needed, defaultChar, usedDefault),
              needed);
    return out;
}

std::u16string ToWide(UINT codePage, std::string_view bytes)
{
    const auto count = static_cast<INT>(bytes.size());
    const INT needed = MultiByteToWideChar(codePage, 0, bytes.data(), count, nullptr, 0);
    EXPECT_GT(needed, 0);
    std::u16string out(static_cast<std::size_t>(needed), u'\0');
    EXPECT_EQ(MultiByteToWideChar(codePage, 0, bytes.data(), count, out.data(), needed), needed);
    return out;
}

TEST(Windows1252Test, EveryByteRoundTrips)
{
    for (const UINT page : {CP_ACP, CP_WINDOWS_1252}) {
        for (int byte = 1; byte < 256; ++byte) {
            const std::string one(1, static_cast<char>(byte));
            const std::u16string wide = ToWide(page, one);
            ASSERT_EQ(wide.size(), 1u);
            BOOL usedDefault = TRUE;
            EXPECT_EQ(ToBytes(page, wide, &usedDefault), one) << byte;
            EXPECT_FALSE(usedDefault);
        }
    }
}

TEST(Windows1252Test, HighControlsAreTheTypographicCharacters)
{
    struct Case {
        unsigned char byte;
        char16_t unit;
    };
    const Case cases[] = {{0x80, 0x20AC}, {0x81, 0x0081}, {0x82, 0x201A}, {0x85, 0x2026}, {0x8A, 0x0160},
                          {0x8D, 0x008D}, {0x8E, 0x017D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x91, 0x2018},
                          {0x96, 0x2013}, {0x99, 0x2122}, {0x9C, 0x0153}, {0x9D, 0x009D}, {0x9F, 0x0178},
                          {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF}, {0x41, 0x0041}};
    for (const Case& c : cases) {
        EXPECT_EQ(ToWide(CP_ACP, std::string(1, static_cast<char>(c.byte))), std::u16string(1, c.unit)) << c.byte;
    }
}

TEST(Windows1252Test, MissingCharactersBecomeTheDefault)
{
    struct Case {
        std::u16string text;
        std::string bytes;
    };
    const Case cases[] = {
        {u"A\u0100B", "A?B"},
        {u"\u0080", "?"},
        {u"\u4E2D\u6587", "??"},
        {u"\U0001F600", "?"},
        {std::u16string(1, u'\xD800'), "?"},
    };
    for (const Case& c : cases) {
        BOOL usedDefault = FALSE;
        EXPECT_EQ(ToBytes(CP_ACP, c.text, &usedDefault), c.bytes);
        EXPECT_TRUE(usedDefault);
    }
    BOOL usedDefault = FALSE;
    EXPECT_EQ(ToBytes(CP_ACP, u"x\u0100", &usedDefault, "#"), "x#");
    EXPECT_EQ(ToBytes(CP_ACP, u"\u20AC5"), "\x80"
                                           "5");
}

TEST(Utf8Test, WellFormedTextRoundTrips)
{
    const std::u16string texts[] = {u"192.168.0.1", u"caf\u00E9", u"\u20AC\u4E2D", u"\U0001F600x", u"\U0010FFFF"};
    const std::string bytes[] = {"192.168.0.1", "caf\xC3\xA9", "\xE2\x82\xAC\xE4\xB8\xAD", "\xF0\x9F\x98\x80x",
                                 "\xF4\x8F\xBF\xBF"};
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        EXPECT_EQ(ToBytes(CP_UTF8, texts[i]), bytes[i]) << i;
        EXPECT_EQ(ToWide(CP_UTF8, bytes[i]), texts[i]) << i;
    }
}

TEST(Utf8Test, MalformedBytesAreReplaced)
{
    struct Case {
        std::string bytes;
        std::u16string text;
    };
    const Case cases[] = {
        {"\x80", u"\uFFFD"},
        {"a\xC3", u"a\uFFFD"},
        {"\xC0\x80", u"\uFFFD\uFFFD"},
        {"\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"\xE2\x82", u"\uFFFD"},
        {"\xE2\x82z", u"\uFFFDz"},
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\xF5", u"\uFFFD"},
        {"\xFF\xFE", u"\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToWide(CP_UTF8, c.bytes), c.text) << c.bytes.size();
    }
    const char bad[] = "\x80";
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bad, 1, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
}

TEST(Utf8Test, UnpairedSurrogatesAreReplaced)
{
    const std::u16string texts[] = {std::u16string(1, u'\xD800'), std::u16string(1, u'\xDC00'),
                                    std::u16string({u'\xDC00', u'\xD800'}), std::u16string({u'\xD83D', u'a'})};
    const std::string bytes[] = {"\xEF\xBF\xBD", "\xEF\xBF\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD",
                                 "\xEF\xBF\xBD"
                                 "a"};
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        EXPECT_EQ(ToBytes(CP_UTF8, texts[i]), bytes[i]) << i;
    }
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, texts[0].data(), 1, nullptr, 0, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
}

TEST(CodePageTest, MinusOneCountsTheTerminator)
{
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"abc", -1, nullptr, 0, nullptr, nullptr), 4);
    char bytes[4];
    ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, u"abc", -1, bytes, 4, nullptr, nullptr), 4);
    EXPECT_STREQ(bytes, "abc");
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xC3\xA9", -1, nullptr, 0), 2);
    OLECHAR wide[2];
    ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xC3\xA9", -1, wide, 2), 2);
    EXPECT_EQ(wide[0], u'\u00E9');
    EXPECT_EQ(wide[1], u'\0');
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"", -1, nullptr, 0, nullptr, nullptr), 1);
}

TEST(CodePageTest, TooSmallBufferIsReported)
{
    char bytes[3] = {'x', 'x', 'x'};
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"abc", -1, bytes, 3, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u20AC", 1, bytes, 2, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    OLECHAR wide[1];
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xF0\x9F\x98\x80", 4, wide, 1), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(CodePageTest, UnusableArguments)
{
    char bytes[4];
    OLECHAR wide[4];
    BOOL usedDefault = FALSE;
    const auto invalid = static_cast<DWORD>(ERROR_INVALID_PARAMETER);
    const INT results[] = {
        WideCharToMultiByte(CP_ACP, 0, nullptr, 1, bytes, 4, nullptr, nullptr),
        WideCharToMultiByte(CP_ACP, 0, u"a", 0, bytes, 4, nullptr, nullptr),
        WideCharToMultiByte(CP_ACP, 0, u"a", -2, bytes, 4, nullptr, nullptr),
        WideCharToMultiByte(CP_ACP, 0, u"a", 1, nullptr, 4, nullptr, nullptr),
        WideCharToMultiByte(CP_ACP, 0, u"a", 1, bytes, -1, nullptr, nullptr),
        WideCharToMultiByte(437, 0, u"a", 1, bytes, 4, nullptr, nullptr),
        WideCharToMultiByte(CP_UTF8, 0, u"a", 1, bytes, 4, "?", nullptr),
        WideCharToMultiByte(CP_UTF8, 0, u"a", 1, bytes, 4, nullptr, &usedDefault),
        MultiByteToWideChar(CP_ACP, 0, nullptr, 1, wide, 4),
        MultiByteToWideChar(CP_ACP, 0, "a", 0, wide, 4),
        MultiByteToWideChar(CP_ACP, 0, "a", 1, nullptr, 4),
        MultiByteToWideChar(20127, 0, "a", 1, wide, 4),
    };
    for (const INT result : results) {
        EXPECT_EQ(result, 0);
    }
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "a", 1, wide, -3), 0);
    EXPECT_EQ(GetLastError(), invalid);
}

TEST(CodePageTest, EmbeddedZerosAreConverted)
{
    const char16_t text[] = {u'a', u'\0', u'b'};
    char bytes[3];
    ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, text, 3, bytes, 3, nullptr, nullptr), 3);
    EXPECT_EQ(std::string(bytes, 3), std::string("a\0b", 3));
}

TEST(CompareNoCaseTest, FoldsAsciiLettersOnly)
{
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int sign;
    };
    const Case cases[] = {
        {u"Timeout", u"TIMEOUT", 0},
        {u"abc", u"abd", -1},
        {u"abc", u"ab", 1},
        {u"", u"", 0},
        {nullptr, u"", 0},
        {u"a", nullptr, 1},
        {u"\u00E9", u"\u00C9", 1},
        {u"[", u"a", -1},
        // Letters fold to lower case, as the C library's comparison does.
        {u"_", u"A", -1},
        {u"Z", u"z", 0},
        // Neighbours of the letters (@ ` [ {) do not fold onto each other.
        {u"@", u"`", -1},
        {u"[", u"{", -1},
        {u"deadBAND", u"Deadband", 0},
        {u"Deadband", u"Deadbands", -1},
        {u"Dead\u0000band", u"Dead", 0},
        {u"\u0130", u"i", 1},
    };
    const auto sign = [](INT value) { return value < 0 ? -1 : value > 0 ? 1 : 0; };
    for (const Case& c : cases) {
        EXPECT_EQ(sign(CorvaneCompareNoCaseW(c.a, c.b)), c.sign);
        // The inline equality that name matching uses agrees with the comparison.
        EXPECT_EQ(corvane::nls::EqualFoldingCase<char16_t>(c.a, c.b), c.sign == 0);
        EXPECT_EQ(corvane::nls::EqualFoldingCase<char16_t>(c.b, c.a), c.sign == 0);
    }
    EXPECT_EQ(CorvaneCompareNoCaseA("NumberOfRegisters", "numberofregisters"), 0);
    EXPECT_EQ(sign(CorvaneCompareNoCaseA("\xC9", "\xE9")), -1);
    EXPECT_EQ(sign(CorvaneCompareNoCaseA("a", "\xE9")), -1);
    EXPECT_EQ(sign(CorvaneCompareNoCaseA(nullptr, "x")), -1);
}

} // namespace
