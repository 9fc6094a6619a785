#include <corvane/platform/hresult_codes.h>
#include <corvane/platform/loader.h>
#include <corvane/platform/nls.h>

#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {

class LocaleInfoTest : public ::testing::Test {
protected:
    void TearDown() override { CorvaneSetLocaleSeparators(nullptr, nullptr); }

    static std::u16string Read(LCID locale, LCTYPE type)
    {
        OLECHAR buffer[8] = {};
        const INT written = GetLocaleInfoW(locale, type, buffer, 8);
        EXPECT_GT(written, 0);
        return written > 0 ? std::u16string(buffer, static_cast<std::size_t>(written - 1)) : std::u16string();
    }
};

TEST_F(LocaleInfoTest, DefaultSeparators)
{
    for (const LCID locale : {LOCALE_SYSTEM_DEFAULT, LOCALE_USER_DEFAULT}) {
        EXPECT_EQ(Read(locale, LOCALE_STIME), u":");
        EXPECT_EQ(Read(locale, LOCALE_SDECIMAL), u".");
        EXPECT_EQ(Read(locale, LOCALE_STIME | LOCALE_NOUSEROVERRIDE), u":");
    }
}

TEST_F(LocaleInfoTest, SizeQueryAndTooSmallBuffer)
{
    ASSERT_TRUE(CorvaneSetLocaleSeparators(u"h:", nullptr));
    EXPECT_EQ(GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_STIME, nullptr, 0), 3);
    OLECHAR buffer[3] = {u'x', u'x', u'x'};
    SetLastError(0);
    EXPECT_EQ(GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_STIME, buffer, 2), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_STIME, buffer, 3), 3);
    EXPECT_EQ(std::u16string(buffer), u"h:");
}

TEST_F(LocaleInfoTest, BadArguments)
{
    OLECHAR buffer[4];
    struct Case {
        LCID locale;
        LCTYPE type;
        LPWSTR buffer;
        INT capacity;
        DWORD error;
    };
    const Case cases[] = {
        {0x0409, LOCALE_STIME, buffer, 4, static_cast<DWORD>(ERROR_INVALID_PARAMETER)},
        {LOCALE_SYSTEM_DEFAULT, 0x1234, buffer, 4, ERROR_INVALID_FLAGS},
        {LOCALE_SYSTEM_DEFAULT, LOCALE_STIME, nullptr, 4, static_cast<DWORD>(ERROR_INVALID_PARAMETER)},
        {LOCALE_SYSTEM_DEFAULT, LOCALE_STIME, buffer, -1, static_cast<DWORD>(ERROR_INVALID_PARAMETER)},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(GetLocaleInfoW(c.locale, c.type, c.buffer, c.capacity), 0);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

TEST_F(LocaleInfoTest, SettingSeparators)
{
    ASSERT_TRUE(CorvaneSetLocaleSeparators(u".", u","));
    EXPECT_EQ(Read(LOCALE_SYSTEM_DEFAULT, LOCALE_STIME), u".");
    EXPECT_EQ(Read(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL), u",");
    ASSERT_TRUE(CorvaneSetLocaleSeparators(nullptr, u","));
    EXPECT_EQ(Read(LOCALE_SYSTEM_DEFAULT, LOCALE_STIME), u":");
    EXPECT_EQ(Read(LOCALE_SYSTEM_DEFAULT, LOCALE_SDECIMAL), u",");

    // Unusable separators change nothing.
    EXPECT_FALSE(CorvaneSetLocaleSeparators(u"", nullptr));
    EXPECT_FALSE(CorvaneSetLocaleSeparators(u"abcd", nullptr));
    EXPECT_FALSE(CorvaneSetLocaleSeparators(u":", u""));
    EXPECT_EQ(Read(LOCALE_SYSTEM_DEFAULT, LOCALE_SDECIMAL), u",");
    ASSERT_TRUE(CorvaneSetLocaleSeparators(u"abc", nullptr));
    EXPECT_EQ(Read(LOCALE_SYSTEM_DEFAULT, LOCALE_STIME), u"abc");
    EXPECT_EQ(Read(LOCALE_SYSTEM_DEFAULT, LOCALE_SDECIMAL), u".");
}

TEST(LastErrorTest, BelongsToTheCallingThread)
{
    SetLastError(42);
    DWORD seen = 1;
    std::thread other([&seen] {
        seen = GetLastError();
        SetLastError(7);
    });
    other.join();
    EXPECT_EQ(seen, 0u);
    EXPECT_EQ(GetLastError(), 42u);
}

} // namespace
