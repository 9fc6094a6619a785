// The operations of the timing classes: the older plain-millisecond reading
// of the three time-outs, key names that differ from class names, and the
// milliseconds of the durations.
#include "properties/property_classes.h"
#include "tests/properties/class_test_support.h"
#include "tests/support/fake_host.h"
#include "tests/support/test_bases.h"

#include <corvane/core/base_interfaces.h>
#include <corvane/platform/alloc.h>

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace corvane::properties {
namespace {

using classtest::Construct;
using classtest::ConstructFunction;
using classtest::Create;

// Parameters shared by the suites below. The key name is kept apart from the test name because
// parsing needs it as UTF-16 text.
struct Timeout {
    const char* name;
    ConstructFunction construct;
    const char16_t* keyName;
};

constexpr Timeout kTimeouts[] = {
    {"Timeout", &Construct<CorvaneTimeoutProperty>, u"Timeout"},
    {"ConnectTimeout", &Construct<CorvaneConnectTimeoutProperty>, u"ConnectTimeout"},
    {"ReconnectTimer", &Construct<CorvaneReconnectTimerProperty>, u"ReconnectTimer"},
};

struct OlderFormCase {
    // Acts as a threshold: below 200 the text is a count of milliseconds, from 200 up it is passed
    // through as it stands.
    ULONG setting;
    const char16_t* text;
    const char16_t* converted;
    // The status the host gives with the setting: never consulted.
    BYTE settingStatus = 0;
};

// Tenths are cut, not rounded: 1250 gives 01.2. A count that is negative or no number becomes 00.
// 99999999999 is held at the largest ULONG, 4294967295 milliseconds, which is 49 days, 17 hours, 2
// minutes and 47.295 seconds, hence 49:17:02:47.2.
constexpr OlderFormCase kOlderFormCases[] = {
    {150, u"1500", u"01.5"},
    {199, u"1500", u"01.5"},
    {150, u"1500", u"01.5", 129},
    {0, u"1250", u"01.2"},
    {150, u"250", u"0.2"},
    {150, u"60000", u"01:00"},
    {150, u"0", u"00"},
    {150, u"-5", u"00"},
    {150, u"abc", u"00"},
    // A duration text read as a count: 5 milliseconds.
    {150, u"5:00", u"0.0"},
    {150, u"99999999999", u"49:17:02:47.2"},
    // From 200 on, the text is already a duration text.
    {200, u"1500", u"1500"},
    {4000, u"5:00", u"5:00"},
    {200, u"abc", u"abc"},
    {200, u"1500", u"1500", 129},
    // The setting is read unsigned.
    {0xFFFFFFFF, u"1500", u"1500"},
};

// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type it prints.
void PrintTo(const Timeout& timeout, std::ostream* out)
{
    *out << timeout.name;
}
// The status is converted to int because a BYTE would be streamed as a character.
void PrintTo(const OlderFormCase& c, std::ostream* out)
{
    *out << "setting " << c.setting << " status " << int{c.settingStatus} << " " << test::DescribeText(c.text);
}

// The host, and the site attached to a new time-out object.
class TimeoutFixture : public classtest::AttachedPropertyTest {
protected:
    // Works on property_, so Attach or CreateDetached has to come first.
    HRESULT Parse(const char16_t* keyName, const char16_t* text, Variant* out)
    {
        return classtest::ParseAssignment(property_.get(), keyName, text, out);
    }
};

// Each of the three time-outs runs all 16 cases, 48 tests in all, which holds the classes to the
// same conversion.
class OlderFormTest : public TimeoutFixture,
                      public ::testing::WithParamInterface<std::tuple<Timeout, OlderFormCase>> {};

TEST_P(OlderFormTest, ConvertsCountsBelowTheSetting)
{
    const auto& [timeout, c] = GetParam();
    Attach(timeout.construct);
    host_.SetSetting(IHaxMloHostSettings::MillisecondFormSetting, c.setting, c.settingStatus);
    Variant out;
    ASSERT_EQ(Parse(timeout.keyName, c.text, &out), S_OK);
    ASSERT_EQ(out.vt, VT_BSTR);
    EXPECT_EQ(classtest::TextOf(out), c.converted);
    // One question per parse, also when the setting is 200 or more and the text comes back
    // unchanged.
    EXPECT_EQ(host_.CallCount("GetSetting"), 1);
    EXPECT_EQ(host_.Calls().front(), "GetSetting(3, 0, 4)");
}

INSTANTIATE_TEST_SUITE_P(EveryTimeout, OlderFormTest,
                         ::testing::Combine(::testing::ValuesIn(kTimeouts), ::testing::ValuesIn(kOlderFormCases)));

class TimeoutTest : public TimeoutFixture, public ::testing::WithParamInterface<Timeout> {};

// Follows a text all the way to the stored number. Below the threshold, 1500 is parsed to 01.5,
// PutValue stores that text, and the duration interface counts it as 1500 milliseconds.
TEST_P(TimeoutTest, ConvertedTextStoresTheCount)
{
    Attach(GetParam().construct);
    host_.SetSetting(IHaxMloHostSettings::MillisecondFormSetting, 150);
    Variant out;
    ASSERT_EQ(Parse(GetParam().keyName, u"1500", &out), S_OK);
    Variant status;
    ASSERT_EQ(property_->PutValue(&out, &status), S_OK);
    EXPECT_EQ(status.bVal, 0);
    ComPtr<IHaxMloDurationProperty> duration;
    // A second interface of the same object, so it sees the value of each later PutValue and need
    // not be queried again.
    ASSERT_EQ(property_->QueryInterface(IID_IHaxMloDurationProperty, duration.OutVoid()), S_OK);
    ULONG milliseconds = 0;
    ASSERT_EQ(duration->GetMilliseconds(&milliseconds), S_OK);
    EXPECT_EQ(milliseconds, 1500u);

    // The same text as a duration text means 1500 seconds.
    host_.SetSetting(IHaxMloHostSettings::MillisecondFormSetting, 200);
    // The same object now reads the text differently, so the setting is looked up at each parse
    // and not remembered. As a duration, 1500 seconds times 1000 gives 1500000.
    ASSERT_EQ(Parse(GetParam().keyName, u"1500", &out), S_OK);
    ASSERT_EQ(property_->PutValue(&out, status.Out()), S_OK);
    ASSERT_EQ(duration->GetMilliseconds(&milliseconds), S_OK);
    EXPECT_EQ(milliseconds, 1500000u);
}

TEST_P(TimeoutTest, NullTextFailsInTheOlderForm)
{
    Attach(GetParam().construct);
    host_.SetSetting(IHaxMloHostSettings::MillisecondFormSetting, 150);
    Variant out;
    BSTR none = nullptr;
    EXPECT_EQ(property_->ParseAssignment(nullptr, &none, &out), E_FAIL);
    ComPtr<IHaxMloProperty> owned;
    ASSERT_EQ(property_.Query(&owned), S_OK);
    // The cast is unchecked and relies on the time-out classes deriving from PropertyObject. The
    // reference in owned keeps the object alive while the raw pointer is used.
    auto* object = static_cast<core::PropertyObject*>(owned.get());
    // ParseValueText takes no key name, so this failure can only come from the null text.
    EXPECT_EQ(object->ParseValueText(&none, &out), E_FAIL);
    EXPECT_EQ(out.vt, VT_EMPTY);
}

TEST_P(TimeoutTest, OtherNamesAreNotAskedAbout)
{
    Attach(GetParam().construct);
    Variant out;
    // Starting with a valid key name is not enough. The name is compared before the host is asked,
    // so a mismatch costs no GetSetting call.
    EXPECT_EQ(Parse(u"Timeouts", u"1500", &out), PROP_E_NAMEMISMATCH);
    EXPECT_EQ(host_.CallCount("GetSetting"), 0);
}

// Out of memory at any step of the conversion: a failure, nothing handed
// out, nothing leaked.
TEST_P(TimeoutTest, OlderFormOutOfMemory)
{
    Attach(GetParam().construct);
    host_.SetSetting(IHaxMloHostSettings::MillisecondFormSetting, 150);
    // Only the object's own allocations fail: the texts exist already.
    Bstr name = Bstr::Copy(GetParam().keyName);
    // 60000 milliseconds are one minute, so the run that finally succeeds has to give 01:00.
    Bstr text = Bstr::Copy(u"60000");
    test::ForEachAllocationFailure(
        [&] {
            BSTR namePointer = name.get();
            BSTR textPointer = text.get();
            Variant out;
            const HRESULT hr = property_->ParseAssignment(&namePointer, &textPointer, &out);
            // The output has two permitted states, a finished text or VT_EMPTY. A partly converted
            // value must not reach the caller.
            EXPECT_EQ(out.vt, Succeeded(hr) ? VT_BSTR : VT_EMPTY);
            if (Succeeded(hr)) {
                EXPECT_EQ(classtest::TextOf(out), u"01:00");
            }
            return hr;
        },
        [](HRESULT hr) { EXPECT_EQ(hr, E_OUTOFMEMORY); });
}

std::string TimeoutName(const ::testing::TestParamInfo<Timeout>& timeout)
{
    return timeout.param.name;
}

INSTANTIATE_TEST_SUITE_P(EveryTimeout, TimeoutTest, ::testing::ValuesIn(kTimeouts), TimeoutName);

// What the older form needs of the host; without it nothing is converted
// and the failure comes back.
struct HostFailureCase {
    const char* name;
    bool attached;
    // Runs before the object gets its site, so it attaches to a host that already refuses the
    // interface.
    void (*beforeAttach)(test::FakeHost&);
    // Runs once the object is attached, so the arranged failure meets the parse and not the
    // attaching.
    void (*afterAttach)(test::FakeHost&);
    HRESULT hr;
};
constexpr HRESULT kHostFailure = MakeHresult(0x80040155);
const HostFailureCase kHostFailures[] = {
    {"NoSite", false, [](test::FakeHost&) {}, [](test::FakeHost&) {}, E_FAIL},
    {"NoSettings", true, [](test::FakeHost& host) { host.Refuse(IHaxMloHostSettings::Iid); }, [](test::FakeHost&) {},
     E_FAIL},
    {"SettingFails", true, [](test::FakeHost&) {},
     [](test::FakeHost& host) {
         // 150 would choose the conversion if the call succeeded, so the failing call is all that
         // stops it.
         host.SetSetting(IHaxMloHostSettings::MillisecondFormSetting, 150);
         host.FailCall("GetSetting", kHostFailure);
     },
     kHostFailure},
};

class HostFailureTest : public TimeoutFixture,
                        public ::testing::WithParamInterface<std::tuple<Timeout, HostFailureCase>> {};

TEST_P(HostFailureTest, NothingIsConverted)
{
    const auto& [timeout, c] = GetParam();
    c.beforeAttach(host_);
    if (c.attached) {
        Attach(timeout.construct);
    } else {
        CreateDetached(timeout.construct);
    }
    c.afterAttach(host_);
    Variant out;
    // 1500 would also be a valid duration text, yet it is not passed through as a fallback when
    // the setting cannot be read.
    EXPECT_EQ(Parse(timeout.keyName, u"1500", &out), c.hr);
    EXPECT_EQ(out.vt, VT_EMPTY);
}

std::string HostFailureName(const ::testing::TestParamInfo<std::tuple<Timeout, HostFailureCase>>& param)
{
    // Joins both parameters, as in TimeoutNoSite, because either one alone would repeat across the
    // combinations.
    return std::string(std::get<0>(param.param).name) + std::get<1>(param.param).name;
}

INSTANTIATE_TEST_SUITE_P(EveryTimeout, HostFailureTest,
                         ::testing::Combine(::testing::ValuesIn(kTimeouts), ::testing::ValuesIn(kHostFailures)),
                         HostFailureName);

using DurationClassTest = TimeoutFixture;

// The other durations read their texts as the root does, without the host.
TEST_F(DurationClassTest, PollRateReadsTextsAsTheyStand)
{
    Attach(&Construct<PollRateProperty>);
    // A time-out would turn 1500 into 01.5 under this setting. The text staying 1500, with no
    // GetSetting call, shows that this class takes no part in the older form.
    host_.SetSetting(IHaxMloHostSettings::MillisecondFormSetting, 150);
    Variant out;
    ASSERT_EQ(Parse(u"PrimaryPollRate", u"1500", &out), S_OK);
    EXPECT_EQ(classtest::TextOf(out), u"1500");
    EXPECT_EQ(host_.CallCount("GetSetting"), 0);
}

TEST_F(DurationClassTest, KeyNamesDifferFromClassNames)
{
    ComPtr<IHaxMloProperty> pollRate = Create<PollRateProperty>();
    ComPtr<IHaxMloProperty> updateRate = Create<UpdateRateProperty>();
    // The names cross over: PollRateProperty answers to PrimaryPollRate, and plain PollRate
    // belongs to UpdateRateProperty.
    EXPECT_EQ(classtest::MatchName(pollRate.get(), u"PollRate"), PROP_E_NAMEMISMATCH);
    EXPECT_EQ(classtest::MatchName(updateRate.get(), u"PollRate"), S_OK);
    EXPECT_EQ(classtest::MatchName(pollRate.get(), u"PrimaryPollRate"), S_OK);
    EXPECT_EQ(classtest::MatchName(updateRate.get(), u"PrimaryPollRate"), PROP_E_NAMEMISMATCH);
}

TEST_F(DurationClassTest, AccessTimeCountsItsDefaultOnceValidated)
{
    Attach(&Construct<AccessTimeProperty>);
    ComPtr<IHaxMloProperty> fresh = Create<AccessTimeProperty>();
    // The pairs hold borrowed pointers, and fresh and property_ keep the objects alive. Attaching
    // validates the default, so 5:00 counts as 5 x 60 x 1000 = 300000 there, while the unattached
    // object still reports 0.
    for (auto& [property, expected] : {std::pair{fresh.get(), 0u}, std::pair{property_.get(), 300000u}}) {
        ComPtr<IHaxMloDurationProperty> duration;
        ASSERT_EQ(property->QueryInterface(IID_IHaxMloDurationProperty, duration.OutVoid()), S_OK);
        // Starts at 1 so that the 0 expected of the fresh object must have been written by the
        // call.
        ULONG milliseconds = 1;
        ASSERT_EQ(duration->GetMilliseconds(&milliseconds), S_OK);
        EXPECT_EQ(milliseconds, expected);
        Variant value;
        ASSERT_EQ(property->GetValue(&value), S_OK);
        // The text is the same for both objects, so it does not reveal whether the milliseconds
        // have been counted yet.
        EXPECT_EQ(classtest::TextOf(value), u"5:00");
    }
}

TEST_F(DurationClassTest, AssignmentTextOfADefault)
{
    ComPtr<IHaxMloProperty> secondary = Create<SecondaryPollRateProperty>();
    Bstr text;
    // No value was ever put, so the text written is that of the default.
    ASSERT_EQ(secondary->GetAssignmentText(text.Out()), S_OK);
    EXPECT_EQ(text.view(), u"SecondaryPollRate=\"5:00\"");
}

TEST_F(DurationClassTest, SwitchesReadAndWriteBooleanWords)
{
    ComPtr<IHaxMloProperty> enabled = Create<EnabledProperty>();
    Variant value;
    ASSERT_EQ(classtest::ParseAssignment(enabled.get(), u"enabled", u"On", &value), S_OK);
    Variant status;
    ASSERT_EQ(enabled->PutValue(&value, &status), S_OK);
    EXPECT_EQ(status.bVal, 0);
    Bstr text;
    ASSERT_EQ(enabled->GetAssignmentText(text.Out()), S_OK);
    // The word On is not kept: it is stored as a boolean and written back as True, under the key
    // name in its own spelling.
    EXPECT_EQ(text.view(), u"Enabled=\"True\"");
}

} // namespace
} // namespace corvane::properties
