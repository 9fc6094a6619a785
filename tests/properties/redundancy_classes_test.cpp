// The redundancy scheme and its dependent switches: the scheme texts, the
// host's say over the master/following scheme (validation, choices and the
// fall-back of a stored value), status 2, and attribute 6 from the host's
// redundancy settings.
#include "properties/property_classes.h"
#include "tests/properties/class_test_support.h"
#include "tests/support/fake_host.h"
#include "tests/support/test_bases.h"

#include <gtest/gtest.h>
#include <string>

namespace corvane::properties {
namespace {

using classtest::Construct;
using classtest::ConstructFunction;
using classtest::NumberValue;
using classtest::ReadChoices;
using classtest::StatusByte;

// Differs from E_FAIL, so a test can tell a host failure passed on unchanged from one the property
// raises itself.
constexpr HRESULT kHostFailure = MakeHresult(0x80040155);

// Both helpers work on property_, so a test has to call Attach before it uses them. host_ is the
// fake whose answers steer the property, and tests change it between calls.
class RedundancyFixture : public classtest::AttachedPropertyTest {
protected:
    // Not a passive read: GetValue can ask the host and reset a stored 2 to 0. What host_ allows
    // at the moment of the call therefore decides the result.
    ULONG CurrentValue()
    {
        Variant value;
        // EXPECT is needed here, since a googletest ASSERT returns without a value and this method
        // returns a ULONG.
        EXPECT_EQ(property_->GetValue(&value), S_OK);
        EXPECT_EQ(value.vt, VT_UI4);
        return value.ulVal;
    }
    // Stores `scheme` while the host allows master/following.
    void Store(ULONG scheme)
    {
        // The flag stays 1 after the call. A test that wants the host to refuse has to clear it
        // after Store, not before.
        host_.masterFollowingAllowed = 1;
        Variant value = NumberValue(VT_UI4, scheme);
        classtest::PutAnswer answer = classtest::PutValue(property_.get(), value);
        // A failed ASSERT leaves Store only. The calling test runs on with the value that was
        // there before.
        ASSERT_EQ(answer.hr, S_OK);
        ASSERT_EQ(answer.status.bVal, 0);
    }
};

using RedundancyTypeTest = RedundancyFixture;

struct SchemeTextCase {
    const char16_t* text;
    ULONG scheme;
};

TEST(RedundancySchemeText, ReadsTheSchemeWhateverTypeIsAsked)
{
    // The whole text has to match, in either case. A hyphen for the slash or one trailing space
    // already gives 0, which is also the number of Primary/Backup, so a result of 0 does not prove
    // that the text was recognised.
    const SchemeTextCase cases[] = {
        {u"Primary/Backup", 0},
        {u"active/inactive", 1},
        {u"master/following", 2},
        {u"MASTER/FOLLOWING", 2},
        {u"Primary-Backup", 0},
        {u"Master/Following ", 0},
        {u"", 0},
    };
    ComPtr<RedundancyType> scheme = test::NewProperty<RedundancyType>();
    for (const SchemeTextCase& c : cases) {
        SCOPED_TRACE(test::DescribeText(c.text));
        Bstr text = Bstr::Copy(c.text);
        BSTR pointer = text.get();
        // Neither VT_I4 nor 99 is an expected result, so a call that wrote nothing would fail the
        // checks below.
        Variant out = NumberValue(VT_I4, 99);
        // The requested type VT_BSTR has no effect on the result, which is VT_UI4 for each text.
        ASSERT_EQ(scheme->TextToVariant(&pointer, &out, VT_BSTR), S_OK);
        EXPECT_EQ(out.vt, VT_UI4);
        EXPECT_EQ(out.ulVal, c.scheme);
    }
    // A null BSTR reads like the empty text and gives 0. Only a missing pointer, on the input or
    // the output side, is an error.
    BSTR none = nullptr;
    Variant out;
    EXPECT_EQ(scheme->TextToVariant(&none, &out, VT_UI4), S_OK);
    EXPECT_EQ(out.vt, VT_UI4);
    EXPECT_EQ(out.ulVal, 0u);
    EXPECT_EQ(scheme->TextToVariant(nullptr, &out, VT_UI4), E_FAIL);
    EXPECT_EQ(scheme->TextToVariant(&none, nullptr, VT_UI4), E_FAIL);
}

TEST(RedundancySchemeText, WritesTheSchemeOrTheNumber)
{
    // Formatting does not validate: 3 and 7 name no scheme and come out as their decimal digits
    // with S_OK.
    const std::pair<ULONG, const char16_t*> cases[] = {
        {0, u"Primary/Backup"}, {1, u"Active/Inactive"}, {2, u"Master/Following"}, {3, u"3"}, {7, u"7"},
    };
    ComPtr<RedundancyType> scheme = test::NewProperty<RedundancyType>();
    for (const auto& [number, expected] : cases) {
        Bstr text;
        ASSERT_EQ(scheme->FormatValueText(NumberValue(VT_UI4, number), text.Out()), S_OK);
        EXPECT_EQ(text.view(), expected);
    }
    EXPECT_EQ(scheme->FormatValueText(NumberValue(VT_UI4, 1), nullptr), E_FAIL);
}

TEST_F(RedundancyTypeTest, AssignmentTextsRoundTrip)
{
    Attach(&Construct<RedundancyType>);
    Store(SchemeActiveInactive);
    Bstr text;
    ASSERT_EQ(property_->GetAssignmentText(text.Out()), S_OK);
    EXPECT_EQ(text.view(), u"RedundancyType=\"Active/Inactive\"");
    Variant value;
    // The key name matches in lower case too, and the scheme text arrives already turned into its
    // number instead of as a string.
    ASSERT_EQ(classtest::ParseAssignment(property_.get(), u"redundancytype", u"Master/Following", &value), S_OK);
    EXPECT_EQ(value.vt, VT_UI4);
    EXPECT_EQ(value.ulVal, 2u);
}

// A put has two separate results. A scheme the rules refuse gives hr S_OK with status 129, while a
// host that fails gives its own code in hr, and the status is then not compared.
struct PutCase {
    ULONG scheme;
    // What method 9 answers, or the failure it returns.
    LONG allowed;
    HRESULT hostResult;
    HRESULT hr;
    BYTE status;
    bool asksHost;
};

TEST_F(RedundancyTypeTest, ValidationFollowsTheHost)
{
    // Schemes 0 and 1 pass even when the host answers 0, and 3 or 0xFFFFFFFF is refused even when
    // it answers 1, all without a question. Only scheme 2 asks, and a flag of 7 serves as well as
    // 1.
    const PutCase cases[] = {
        {0, 0, S_OK, S_OK, 0, false},   {1, 0, S_OK, S_OK, 0, false},
        {2, 1, S_OK, S_OK, 0, true},    {2, 7, S_OK, S_OK, 0, true},
        {2, 0, S_OK, S_OK, 129, true},  {2, 1, kHostFailure, kHostFailure, 0, true},
        {3, 1, S_OK, S_OK, 129, false}, {0xFFFFFFFF, 1, S_OK, S_OK, 129, false},
    };
    Attach(&Construct<RedundancyType>);
    for (const PutCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "scheme " << c.scheme << " allowed " << c.allowed);
        // Has to come before the case's own flag is set, because Store overwrites it with 1. It
        // also puts scheme 1 back, the value a refused put must leave in place.
        Store(SchemeActiveInactive);
        host_.masterFollowingAllowed = c.allowed;
        host_.FailCall("GetMasterFollowingAllowed", c.hostResult);
        // Clears the log so that the count below covers the put under test alone.
        host_.ClearLog();
        Variant value = NumberValue(VT_UI4, c.scheme);
        classtest::PutAnswer answer = classtest::PutValue(property_.get(), value);
        EXPECT_EQ(answer.hr, c.hr);
        EXPECT_EQ(host_.CallCount("GetMasterFollowingAllowed"), c.asksHost ? 1 : 0);
        // The host is made willing again before the value is read. Otherwise the read itself could
        // reset a 2 to 0 and hide what the put had stored.
        host_.FailCall("GetMasterFollowingAllowed", S_OK);
        host_.masterFollowingAllowed = 1;
        // Statuses from 128 up mean refused. With {2, 0} the put answers S_OK and 129, so the
        // value read back is still 1.
        const bool stored = c.hr == S_OK && c.status < 128;
        EXPECT_EQ(CurrentValue(), stored ? c.scheme : ULONG{SchemeActiveInactive});
        if (c.hr == S_OK) {
            EXPECT_EQ(answer.status.bVal, c.status);
        }
    }
}

TEST_F(RedundancyTypeTest, MasterFollowingNeedsTheHost)
{
    // Without a site there is nobody to ask about scheme 2, and the put fails outright instead of
    // answering 129.
    ComPtr<IHaxMloProperty> detached = classtest::Create<RedundancyType>();
    Variant value = NumberValue(VT_UI4, SchemeMasterFollowing);
    EXPECT_EQ(classtest::PutValue(detached.get(), value).hr, E_FAIL);

    host_.Refuse(IHaxMloHostDeviceSettings::Iid);
    Attach(&Construct<RedundancyType>);
    EXPECT_EQ(classtest::PutValue(property_.get(), value).hr, E_FAIL);
    EXPECT_EQ(ReadChoices(property_.get()).size(), 0u);
    // The failure code explains the empty list above: the request was refused, it did not succeed
    // with zero choices.
    EXPECT_EQ(classtest::GetAttribute(property_.get(), AttrChoices).hr, E_FAIL);
}

TEST_F(RedundancyTypeTest, AcceptedValuesAreReportedWithStatusTwo)
{
    Attach(&Construct<RedundancyType>);
    // The index is what the host gets back as the first argument of ValueChanged, so 12 identifies
    // this object in the log.
    property_->SetIndex(12);
    Variant value = NumberValue(VT_UI4, SchemeActiveInactive);
    Variant status;
    ASSERT_EQ(property_->SetValueAndNotify(&value, &status), S_OK);
    EXPECT_EQ(status.vt, VT_UI1);
    EXPECT_EQ(status.bVal, 2);
    EXPECT_EQ(host_.Calls().back(), "ValueChanged(12, VT_UI4 1)");
    // Only the output carries the 2: the stored status is the validator's.
    EXPECT_EQ(StatusByte(property_.get()), 0);

    Variant rejected = NumberValue(VT_UI4, 5);
    // A rejected value still returns S_OK. A caller that looks only at the HRESULT would take 5
    // for accepted.
    ASSERT_EQ(property_->SetValueAndNotify(&rejected, status.Out()), S_OK);
    EXPECT_EQ(status.bVal, 129);

    host_.FailCall("GetMasterFollowingAllowed", kHostFailure);
    Variant master = NumberValue(VT_UI4, SchemeMasterFollowing);
    EXPECT_EQ(property_->SetValueAndNotify(&master, status.Out()), kHostFailure);
    // The 129 of the previous call is gone: a failing call leaves the status empty, not stale.
    EXPECT_EQ(status.vt, VT_EMPTY);
}

// A stored master/following value falls back once the host stops allowing
// it: the call that finds it out reports status 2, the next ones 0.
TEST_F(RedundancyTypeTest, DisallowedSchemeFallsBackWhenRead)
{
    Attach(&Construct<RedundancyType>);
    // One object serves both rounds. Store puts 2 back each time, and the round decides which call
    // is the first to notice that the host no longer allows it.
    for (const bool definitionFirst : {true, false}) {
        SCOPED_TRACE(definitionFirst ? "GetDefinition first" : "GetValue first");
        Store(SchemeMasterFollowing);
        host_.masterFollowingAllowed = 0;
        if (!definitionFirst) {
            EXPECT_EQ(CurrentValue(), 0u);
        }
        Variant key;
        Variant value;
        Variant status;
        ASSERT_EQ(property_->GetDefinition(&key, &value, &status), S_OK);
        EXPECT_EQ(value.ulVal, 0u);
        // In the second round GetValue has already reset the value, so GetDefinition finds an
        // ordinary 0 and has no change to report.
        EXPECT_EQ(status.bVal, definitionFirst ? 2 : 0);
        EXPECT_EQ(StatusByte(property_.get()), 0);
        // Allowing the scheme again shows that 0 really replaced the stored 2. A value merely
        // masked on reading would come back here.
        host_.masterFollowingAllowed = 1;
        EXPECT_EQ(CurrentValue(), 0u);
    }
    // A host that cannot say refuses the scheme too.
    Store(SchemeMasterFollowing);
    // Set after Store, whose own put of 2 would fail otherwise. The flag is still 1, so the
    // failure alone brings the value down to 0.
    host_.FailCall("GetMasterFollowingAllowed", kHostFailure);
    EXPECT_EQ(CurrentValue(), 0u);
}

TEST_F(RedundancyTypeTest, ChoicesFollowTheHost)
{
    using classtest::Choice;
    Attach(&Construct<RedundancyType>);
    Store(SchemeMasterFollowing);
    EXPECT_EQ(ReadChoices(property_.get()),
              (std::vector<Choice>{{u"", VT_UI4, 0}, {u"", VT_UI4, 1}, {u"", VT_UI4, 2}}));
    // Listing the choices while scheme 2 is allowed leaves the stored 2 untouched.
    EXPECT_EQ(CurrentValue(), 2u);

    host_.masterFollowingAllowed = 0;
    EXPECT_EQ(ReadChoices(property_.get()), (std::vector<Choice>{{u"", VT_UI4, 0}, {u"", VT_UI4, 1}}));
    // The choices reset the value themselves, also when the host allows it again.
    host_.masterFollowingAllowed = 1;
    EXPECT_EQ(CurrentValue(), 0u);

    // Built for each request, never kept: the choice lookups find nothing.
    Variant scheme = NumberValue(VT_UI4, 0);
    Variant caption;
    // Scheme 0 is in the list just read, and the lookup fails all the same.
    EXPECT_EQ(property_->GetAttribute(AttrCaptionForValue, 0, &scheme, &caption), E_FAIL);

    // A failing host leaves the caller's VARIANTs alone.
    host_.FailCall("GetMasterFollowingAllowed", kHostFailure);
    Variant first = NumberValue(VT_I4, 7);
    Variant second = NumberValue(VT_I4, 8);
    EXPECT_EQ(property_->GetAttribute(AttrChoices, 0, &first, &second), kHostFailure);
    EXPECT_EQ(first.lVal, 7);
    EXPECT_EQ(second.lVal, 8);
}

TEST_F(RedundancyTypeTest, ChoicesOutOfMemory)
{
    Attach(&Construct<RedundancyType>);
    host_.masterFollowingAllowed = 1;
    test::ForEachAllocationFailure(
        [&] {
            // Created inside the lambda so that each run starts with fresh marks. A failed run
            // must leave both as VT_I4, which shows that no half-built list was handed out.
            Variant first = NumberValue(VT_I4, 7);
            Variant second = NumberValue(VT_I4, 8);
            const HRESULT hr = property_->GetAttribute(AttrChoices, 0, &first, &second);
            if (Failed(hr)) {
                EXPECT_EQ(first.vt, VT_I4);
                EXPECT_EQ(second.vt, VT_I4);
            }
            return hr;
        },
        [](HRESULT hr) { EXPECT_EQ(hr, E_OUTOFMEMORY); });
}

// Attribute 6 of the four classes whose applicability the host decides.
struct ApplicabilityCase {
    // Becomes part of the googletest name, so it has to be unique and made of letters and digits.
    const char* name;
    ConstructFunction construct;
    // The host method asked, its interface, and the answer that sets it.
    const char* method;
    IID iid;
    // Besides setting the host's answer, the pointer tells the two kinds of case apart:
    // TheHostAloneDecides compares it with SetMasterOptions.
    void (*answer)(test::FakeHost&, LONG);
};

void SetDeviceCount(test::FakeHost& host, LONG count)
{
    // The cast turns the answer -1 into 4294967295, so it counts as a great many devices.
    host.redundantDeviceCount = static_cast<ULONG>(count);
}
void SetCableCount(test::FakeHost& host, LONG count)
{
    host.cableCount = static_cast<ULONG>(count);
}
void SetMasterOptions(test::FakeHost& host, LONG flag)
{
    host.masterOptionsApply = flag;
}

const ApplicabilityCase kApplicability[] = {
    {"RedundancyType", &Construct<RedundancyType>, "GetRedundantDeviceCount", IHaxMloHostDeviceSettings::Iid,
     &SetDeviceCount},
    {"CableRedundant", &Construct<CableRedundant>, "GetCableCount", IHaxMloHostChannel::Iid, &SetCableCount},
    {"CollectDataNoMaster", &Construct<CollectDataNoMaster>, "GetMasterOptionsApply", IHaxMloHostDeviceSettings::Iid,
     &SetMasterOptions},
    {"WritesAppliedTo", &Construct<WritesAppliedTo>, "GetMasterOptionsApply", IHaxMloHostDeviceSettings::Iid,
     &SetMasterOptions},
};

class ApplicabilityTest : public RedundancyFixture, public ::testing::WithParamInterface<ApplicabilityCase> {
protected:
    classtest::AttributeAnswer Applicable() { return classtest::GetAttribute(property_.get(), AttrApplicable); }
};

TEST_P(ApplicabilityTest, TheHostAloneDecides)
{
    const ApplicabilityCase& c = GetParam();
    // Counts apply from 2 up, flags from any answer but 0. The answer 1 separates the two: one
    // device or one cable is no redundancy, but a flag of 1 is a yes.
    const bool counts = c.answer != &SetMasterOptions;
    // The answer, and whether it makes the class apply.
    const std::pair<LONG, bool> answers[] = {
        {0, false}, {1, !counts}, {2, true}, {5, true}, {-1, true},
    };
    Attach(c.construct);
    // The record's default plays no part.
    VARIANT no = test::MakeBool(false);
    ASSERT_EQ(property_->SetAttribute(AttrApplicable, &no, nullptr), S_OK);
    for (const auto& [answer, applies] : answers) {
        SCOPED_TRACE(::testing::Message() << "host answers " << answer);
        c.answer(host_, answer);
        classtest::AttributeAnswer applicable = Applicable();
        EXPECT_EQ(applicable.hr, S_OK);
        EXPECT_EQ(applicable.first.vt, VT_BOOL);
        EXPECT_EQ(applicable.first.boolVal, applies ? VARIANT_TRUE : VARIANT_FALSE);
    }
    // Five reads make five host calls, so the answer is fetched each time and not kept from an
    // earlier one.
    EXPECT_EQ(host_.CallCount(c.method), 5);
}

TEST_P(ApplicabilityTest, HostFailuresArePassedOn)
{
    const ApplicabilityCase& c = GetParam();
    Attach(c.construct);
    // With 2, all four classes would apply. The VARIANT_FALSE seen below therefore comes from the
    // S_FALSE and not from the host's number.
    c.answer(host_, 2);
    // A success other than S_OK comes back as it is, with nothing written (0).
    host_.FailCall(c.method, S_FALSE);
    classtest::AttributeAnswer quiet = Applicable();
    EXPECT_EQ(quiet.hr, S_FALSE);
    EXPECT_EQ(quiet.first.boolVal, VARIANT_FALSE);

    host_.FailCall(c.method, kHostFailure);
    Variant first = NumberValue(VT_I4, 7);
    EXPECT_EQ(property_->GetAttribute(AttrApplicable, 0, &first, nullptr), kHostFailure);
    EXPECT_EQ(first.vt, VT_I4);

    // The failure is lifted first, so that the E_FAIL below comes from the refused interface and
    // not from the method.
    host_.FailCall(c.method, S_OK);
    host_.Refuse(c.iid);
    EXPECT_EQ(Applicable().hr, E_FAIL);
    EXPECT_EQ(property_->GetAttribute(AttrApplicable, 0, nullptr, nullptr), E_FAIL);
}

std::string ApplicabilityName(const ::testing::TestParamInfo<ApplicabilityCase>& c)
{
    return c.param.name;
}

INSTANTIATE_TEST_SUITE_P(RedundancyClasses, ApplicabilityTest, ::testing::ValuesIn(kApplicability), ApplicabilityName);

using RedundancySwitchTest = RedundancyFixture;

TEST_F(RedundancySwitchTest, CableRedundantReportsStatusTwo)
{
    Attach(&Construct<CableRedundant>);
    Variant on = NumberValue(VT_BOOL, VARIANT_TRUE);
    Variant status;
    ASSERT_EQ(property_->SetValueAndNotify(&on, &status), S_OK);
    EXPECT_EQ(status.bVal, 2);
    // The 2 appears only in the caller's output, as with RedundancyType.
    EXPECT_EQ(StatusByte(property_.get()), 0);
    // PutValue stays the switch's own: status 0.
    Variant off = NumberValue(VT_BOOL, VARIANT_FALSE);
    EXPECT_EQ(classtest::PutValue(property_.get(), off).status.bVal, 0);
    // A value of another type is refused without a status.
    Variant number = NumberValue(VT_UI4, 1);
    EXPECT_EQ(property_->SetValueAndNotify(&number, status.Out()), E_FAIL);
    EXPECT_EQ(status.vt, VT_EMPTY);
}

TEST_F(RedundancySwitchTest, OtherSwitchesReportStatusZero)
{
    for (ConstructFunction construct : {&Construct<CollectDataNoMaster>, &Construct<WritesAppliedTo>}) {
        // No site is attached, so these switches accept a value without any help from a host.
        ComPtr<IHaxMloProperty> property = classtest::CreateProperty(construct);
        Variant on = NumberValue(VT_BOOL, VARIANT_TRUE);
        Variant status;
        ASSERT_EQ(property->SetValueAndNotify(&on, &status), S_OK);
        EXPECT_EQ(status.bVal, 0);
    }
}

TEST_F(RedundancySwitchTest, WritesAppliedToFindsTheCaptionOfTrue)
{
    ComPtr<IHaxMloProperty> writes = classtest::Create<WritesAppliedTo>();
    Variant on = NumberValue(VT_BOOL, VARIANT_TRUE);
    Variant caption;
    // The lookup succeeds on a detached object, where RedundancyType fails even for a scheme it
    // offers.
    ASSERT_EQ(writes->GetAttribute(AttrCaptionForValue, 0, &on, &caption), S_OK);
    EXPECT_EQ(caption.vt, VT_BSTR);
    // Its value is an ordinary switch value: "True" reads as VARIANT_TRUE.
    Variant value;
    ASSERT_EQ(classtest::ParseAssignment(writes.get(), u"WritesAppliedTo", u"True", &value), S_OK);
    EXPECT_EQ(value.boolVal, VARIANT_TRUE);
}

} // namespace
} // namespace corvane::properties
