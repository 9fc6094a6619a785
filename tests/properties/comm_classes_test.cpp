// The operations of the communication classes: the IP port's type check,
// the range bounds, the write-type and switch choices, the texts.
#include "properties/property_classes.h"
#include "tests/properties/class_test_support.h"
#include "tests/support/fake_host.h"
#include "tests/support/test_bases.h"

#include <gtest/gtest.h>

namespace corvane::properties {
namespace {

using classtest::Construct;
using classtest::Create;
using classtest::NumberValue;
using classtest::PutValue;
using classtest::StatusByte;

using CommClassTest = test::AllocationCheckedTest;

// The port is checked by type and not by range: 65536 and 0xFFFFFFFF do not fit a 16-bit port, yet
// each gets S_OK with status 0 and reads back unchanged.
TEST_F(CommClassTest, IpPortAcceptsEveryUnsignedNumber)
{
    ComPtr<IHaxMloProperty> port = Create<CorvaneIPPortProperty>();
    for (ULONG number : {0u, 65535u, 65536u, 0xFFFFFFFFu}) {
        Variant value = NumberValue(VT_UI4, number);
        classtest::PutAnswer put = PutValue(port.get(), value);
        EXPECT_EQ(put.hr, S_OK) << number;
        EXPECT_EQ(put.status.vt, VT_UI1);
        EXPECT_EQ(put.status.bVal, 0) << number;
        Variant stored;
        ASSERT_EQ(port->GetValue(&stored), S_OK);
        EXPECT_EQ(stored.ulVal, number);
    }
}

// The number 80 would be acceptable as VT_UI4, so only its signed type causes the refusal.
// PutValue then fails as a call and leaves the status VARIANT empty, unlike a range rejection,
// which succeeds and carries status 129.
TEST_F(CommClassTest, IpPortRefusesOtherTypesWithoutAVerdict)
{
    ComPtr<IHaxMloProperty> port = Create<CorvaneIPPortProperty>();
    Variant value = NumberValue(VT_I4, 80);
    classtest::PutAnswer put = PutValue(port.get(), value);
    EXPECT_EQ(put.hr, E_FAIL);
    EXPECT_EQ(put.status.vt, VT_EMPTY);
    // A new port reports 129 as well until it is attached, so the refused put leaves the object in
    // its unvalidated state.
    EXPECT_EQ(StatusByte(port.get()), 129);

    // The validator itself: E_FAIL with the status left at 129.
    CorvaneIPPortProperty direct;
    // Starts at 0 so that the 129 expected below can only have been written by the validator.
    LONG status = 0;
    Variant text = classtest::BstrValue(u"80");
    EXPECT_EQ(direct.ValidateValue(&text, &status), E_FAIL);
    EXPECT_EQ(status, 129);
    // A null value and a null status pointer are both answered with E_FAIL instead of being
    // dereferenced.
    EXPECT_EQ(direct.ValidateValue(nullptr, &status), E_FAIL);
    EXPECT_EQ(direct.ValidateValue(&text, nullptr), E_FAIL);
}

// No value is put here: the status goes from 129 to 0 through Initialize alone, so attaching is
// what validates the default.
TEST_F(CommClassTest, IpPortAcceptsItsDefaultOnceAttached)
{
    ComPtr<IHaxMloProperty> port = Create<CorvaneIPPortProperty>();
    EXPECT_EQ(StatusByte(port.get()), 129);
    test::FakeHost host;
    ASSERT_EQ(port->Initialize(host.Site()), S_OK);
    EXPECT_EQ(StatusByte(port.get()), 0);
    // The object must let go of the host before the host counts its interfaces, hence Terminate,
    // then Reset, then the check. The host is declared after the object, so leaving this to the
    // destructors would destroy the host first.
    port->Terminate();
    port.Reset();
    host.ExpectAllReleased();
}

// One put on a new object: `number` is sent as `type`, and `status` is the expected verdict, 0 for
// accepted and 129 for rejected.
struct RangeCase {
    const char* name;
    classtest::ConstructFunction construct;
    VARTYPE type;
    LONGLONG number;
    BYTE status;
};

// GoogleTest finds this by argument lookup and prints it for a failing case. The number is
// included because several rows share one name.
void PrintTo(const RangeCase& c, std::ostream* out)
{
    *out << c.name << " " << c.number;
}

class RangeBoundsTest : public test::AllocationCheckedTest, public ::testing::WithParamInterface<RangeCase> {};

// A rejected value leaves the default in place; an accepted one is stored.
TEST_P(RangeBoundsTest, BoundsAreInclusive)
{
    const RangeCase& c = GetParam();
    ComPtr<IHaxMloProperty> property = classtest::CreateProperty(c.construct);
    // The default is read from the object itself, so the table need not repeat it and stays right
    // if a default changes.
    Variant before;
    ASSERT_EQ(property->GetValue(&before), S_OK);
    Variant value = NumberValue(c.type, c.number);
    classtest::PutAnswer put = PutValue(property.get(), value);
    // A number out of range is still a successful call; the rejection shows only in the status
    // byte.
    ASSERT_EQ(put.hr, S_OK);
    EXPECT_EQ(put.status.bVal, c.status);
    Variant after;
    ASSERT_EQ(property->GetValue(&after), S_OK);
    // For Retry, 100 has status 0 and must read back as 100, while 101 has status 129 and must
    // leave the earlier number. NumberOf widens to LONGLONG, so Version's 4000000000 compares
    // without turning negative.
    EXPECT_EQ(classtest::NumberOf(after), c.status == 0 ? c.number : classtest::NumberOf(before));
}

// The rows sit on both sides of a bound: Priority takes 1 and 10 but not 0 and 11, and Version
// takes 100 and 4000000000 but not 99 and 4000000001. The large Version numbers exceed 2147483647,
// so a signed 32-bit comparison would fail them. No name generator is passed, because names repeat
// and GoogleTest requires unique ones.
INSTANTIATE_TEST_SUITE_P(Catalogue, RangeBoundsTest,
                         ::testing::Values(RangeCase{"Retry", &Construct<CorvaneRetryProperty>, VT_UI1, 0, 0},
                                           RangeCase{"Retry", &Construct<CorvaneRetryProperty>, VT_UI1, 100, 0},
                                           RangeCase{"Retry", &Construct<CorvaneRetryProperty>, VT_UI1, 101, 129},
                                           RangeCase{"Retry", &Construct<CorvaneRetryProperty>, VT_UI1, 255, 129},
                                           RangeCase{"Deadband", &Construct<DeadbandProperty>, VT_UI1, 100, 0},
                                           RangeCase{"Deadband", &Construct<DeadbandProperty>, VT_UI1, 101, 129},
                                           RangeCase{"Version", &Construct<VersionProperty>, VT_UI4, 99, 129},
                                           RangeCase{"Version", &Construct<VersionProperty>, VT_UI4, 100, 0},
                                           RangeCase{"Version", &Construct<VersionProperty>, VT_UI4, 3999999999, 0},
                                           RangeCase{"Version", &Construct<VersionProperty>, VT_UI4, 4000000000, 0},
                                           RangeCase{"Version", &Construct<VersionProperty>, VT_UI4, 4000000001, 129},
                                           RangeCase{"Version", &Construct<VersionProperty>, VT_UI4, 0xFFFFFFFF, 129},
                                           RangeCase{"Priority", &Construct<CorvanePriorityProperty>, VT_UI1, 0, 129},
                                           RangeCase{"Priority", &Construct<CorvanePriorityProperty>, VT_UI1, 1, 0},
                                           RangeCase{"Priority", &Construct<CorvanePriorityProperty>, VT_UI1, 10, 0},
                                           RangeCase{"Priority", &Construct<CorvanePriorityProperty>, VT_UI1, 11,
                                                     129}));

// The name matched against an assignment is the key name "retries"; the class-like "Retry" is
// answered with PROP_E_NAMEMISMATCH.
TEST_F(CommClassTest, RetryMatchesItsKeyNameOnly)
{
    ComPtr<IHaxMloProperty> retry = Create<CorvaneRetryProperty>();
    EXPECT_EQ(classtest::MatchName(retry.get(), u"retries"), S_OK);
    EXPECT_EQ(classtest::MatchName(retry.get(), u"Retry"), PROP_E_NAMEMISMATCH);
}

// The choice list only offers values and does not restrict them: 7 is stored with status 0
// although the list holds just 0, 1 and 2.
TEST_F(CommClassTest, WriteTypeStoresAnyCodeAndListsThree)
{
    ComPtr<IHaxMloProperty> writeType = Create<WriteTypeProperty>();
    Variant value = NumberValue(VT_UI1, 7);
    classtest::PutAnswer put = PutValue(writeType.get(), value);
    EXPECT_EQ(put.hr, S_OK);
    EXPECT_EQ(put.status.bVal, 0);
    Variant stored;
    ASSERT_EQ(writeType->GetValue(&stored), S_OK);
    EXPECT_EQ(stored.bVal, 7);

    // The order matters, since the vectors are compared element by element and the caption lookup
    // below depends on which code comes first.
    const std::vector<classtest::Choice> expected = {{u"", VT_UI1, 0}, {u"", VT_UI1, 1}, {u"", VT_UI1, 2}};
    EXPECT_EQ(classtest::ReadChoices(writeType.get()), expected);

    // The captions are all empty, so the empty caption finds the first code.
    Variant caption = classtest::BstrValue(u"");
    Variant found;
    ASSERT_EQ(writeType->GetAttribute(AttrValueForCaption, 0, &caption, &found), S_OK);
    EXPECT_EQ(found.vt, VT_UI1);
    EXPECT_EQ(found.bVal, 0);
    Variant code = NumberValue(VT_UI1, 7);
    Variant none;
    // Code 7 can be stored but is not in the list, so there is no caption to find and the lookup
    // fails.
    EXPECT_EQ(writeType->GetAttribute(AttrCaptionForValue, 0, &code, &none), E_FAIL);
}

TEST_F(CommClassTest, DescriptionAcceptsEveryText)
{
    ComPtr<IHaxMloProperty> description = Create<DescriptionProperty>();
    // The quoted sample holds the characters that assignment text uses as delimiters; it must come
    // back from GetValue unchanged, without escaping.
    for (std::u16string_view text : {u"", u"Line 7 press", u"\"quoted\" = text"}) {
        Variant value = classtest::BstrValue(text);
        classtest::PutAnswer put = PutValue(description.get(), value);
        EXPECT_EQ(put.hr, S_OK);
        EXPECT_EQ(put.status.bVal, 0);
        Variant stored;
        ASSERT_EQ(description->GetValue(&stored), S_OK);
        EXPECT_EQ(classtest::TextOf(stored), text);
    }
}

// The assignment text is checked before and after one put, which shows that the default is written
// out too and that the boolean appears as the words False and True, not as a number.
TEST_F(CommClassTest, ForceNetworkInterfaceIsASwitch)
{
    ComPtr<IHaxMloProperty> force = Create<ForceNetworkInterfaceProperty>();
    Bstr text;
    ASSERT_EQ(force->GetAssignmentText(text.Out()), S_OK);
    EXPECT_EQ(text.view(), u"ForceNetworkInterface=\"False\"");
    // VARIANT_TRUE is -1, not 1; NumberValue stores it through boolVal after clearing the wider
    // field.
    Variant on = NumberValue(VT_BOOL, VARIANT_TRUE);
    classtest::PutAnswer put = PutValue(force.get(), on);
    EXPECT_EQ(put.hr, S_OK);
    EXPECT_EQ(put.status.bVal, 0);
    ASSERT_EQ(force->GetAssignmentText(text.Out()), S_OK);
    EXPECT_EQ(text.view(), u"ForceNetworkInterface=\"True\"");
}

struct AddressCase {
    const char* name;
    classtest::ConstructFunction construct;
};

class AddressClassTest : public test::AllocationCheckedTest, public ::testing::WithParamInterface<AddressCase> {};

// Without a host, a non-empty address cannot be judged and the put fails with E_FAIL. The empty
// text needs no host: the put succeeds and reports status 129.
TEST_P(AddressClassTest, NeedsTheHostForANonEmptyAddress)
{
    ComPtr<IHaxMloProperty> address = classtest::CreateProperty(GetParam().construct);
    Variant text = classtest::BstrValue(u"40001");
    EXPECT_EQ(PutValue(address.get(), text).hr, E_FAIL);
    Variant empty = classtest::BstrValue(u"");
    classtest::PutAnswer put = PutValue(address.get(), empty);
    EXPECT_EQ(put.hr, S_OK);
    EXPECT_EQ(put.status.bVal, 129);
}

TEST_P(AddressClassTest, TheHostJudgesTheAddress)
{
    test::FakeHost host;
    // The fake host accepts exactly one text, so the differing verdicts below must come from its
    // answer and not from a rule in the property class.
    host.acceptsAddress = [](std::u16string_view text) { return text == u"40001"; };
    ComPtr<IHaxMloProperty> address = classtest::CreateProperty(GetParam().construct);
    ASSERT_EQ(address->Initialize(host.Site()), S_OK);
    Variant good = classtest::BstrValue(u"40001");
    EXPECT_EQ(PutValue(address.get(), good).status.bVal, 0);
    Variant bad = classtest::BstrValue(u"x");
    EXPECT_EQ(PutValue(address.get(), bad).status.bVal, 129);
    // Two puts account for both calls, so Initialize did not ask the host about the address the
    // new object holds.
    EXPECT_EQ(host.CallCount("CheckAddress"), 2);
    address->Terminate();
    address.Reset();
    host.ExpectAllReleased();
}

// The case names become part of the test names, so each must be unique and made of letters, digits
// or underscores.
std::string AddressName(const ::testing::TestParamInfo<AddressCase>& address)
{
    return address.param.name;
}

INSTANTIATE_TEST_SUITE_P(Catalogue, AddressClassTest,
                         ::testing::Values(AddressCase{"StartAddress", &Construct<StartAddressProperty>},
                                           AddressCase{"EndAddress", &Construct<EndAddressProperty>}),
                         AddressName);

// PutValue rewrites the caller's VARIANT: "Vendor.Class" comes back as "Vendor.Class.2". That
// happens even though the text is then refused, so a caller must not expect its input to be
// unchanged after a rejection.
TEST_F(CommClassTest, DistributionNormalisesItsProgId)
{
    ComPtr<IHaxMloProperty> distribution = Create<CorvaneDistributionProperty>();
    Variant value = classtest::BstrValue(u"Vendor.Class");
    classtest::PutAnswer put = PutValue(distribution.get(), value);
    ASSERT_EQ(put.hr, S_OK);
    EXPECT_EQ(classtest::TextOf(value), u"Vendor.Class.2");
    // No such class is registered: the text is refused.
    EXPECT_EQ(put.status.bVal, 129);
    // A class identifier text converts.
    Variant clsid = classtest::BstrValue(u"{7CA60518-BD52-47BF-A255-29AF15B8DE07}");
    put = PutValue(distribution.get(), clsid);
    ASSERT_EQ(put.hr, S_OK);
    EXPECT_EQ(put.status.bVal, 0);
}

} // namespace
} // namespace corvane::properties
