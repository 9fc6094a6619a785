// The register count bounded by the host's count, and the priority that
// applies only where the owning item does not follow a master.
#include "properties/property_classes.h"
#include "tests/properties/class_test_support.h"
#include "tests/support/counted_unknown.h"
#include "tests/support/fake_host.h"
#include "tests/support/test_bases.h"

#include <corvane/core/base_interfaces.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace corvane::properties {
namespace {

using classtest::NumberValue;
using classtest::PutValue;
using classtest::TextOf;

// Tests two properties whose answers depend on a fake host: a register count limited by the host's
// count, and a priority whose attribute 6 is worked out from property 8 of the owning item. Both
// fixtures create their property detached, so a test can arrange the host first and attach with
// Initialize afterwards, or stay without a host. Later changes to the host show which answers are
// fetched anew and which are kept. Several tests also check that references taken on the host's
// objects are given back.
struct Range {
    // The bounds start at -1, which no test expects, so a GetRange that succeeds without writing
    // them is noticed.
    LONG minimum = -1;
    LONG maximum = -1;
    ULONG type = 0;
};

// Goes on after a failed query, because a fatal assertion cannot be used in a function that
// returns a value; the caller then sees the starting values.
Range RangeOf(IHaxMloProperty* property)
{
    ComPtr<IHaxMloRangeProperty> range;
    EXPECT_EQ(property->QueryInterface(IID_IHaxMloRangeProperty, range.OutVoid()), S_OK);
    Range answer;
    if (range) {
        EXPECT_EQ(range->GetRange(&answer.minimum, &answer.maximum, &answer.type), S_OK);
    }
    return answer;
}

class RegisterCountTest : public classtest::AttachedPropertyTest {
protected:
    void SetUp() override
    {
        AttachedPropertyTest::SetUp();
        CreateDetached(&classtest::Construct<NumberOfRegistersProperty>);
    }

    // Answers the status byte, 0 for accepted and 129 for rejected. A rejected count is still a
    // successful call, so `hr` is checked here for both.
    BYTE Put(ULONG count)
    {
        Variant value = NumberValue(VT_UI4, count);
        classtest::PutAnswer put = PutValue(property_.get(), value);
        EXPECT_EQ(put.hr, S_OK) << count;
        return put.status.bVal;
    }
    // The text is a suffix with a leading blank, such as " (1 - 16)", and is empty when the host
    // gives no count.
    std::u16string Description()
    {
        classtest::AttributeAnswer answer = classtest::GetAttribute(property_.get(), AttrDescription);
        EXPECT_EQ(answer.hr, S_OK);
        EXPECT_EQ(answer.first.vt, VT_BSTR);
        return TextOf(answer.first);
    }
};

TEST_F(RegisterCountTest, BoundedByTheHostsCount)
{
    host_.registerCount = 16;
    ASSERT_EQ(property_->Initialize(host_.Site()), S_OK);
    // With a count of 16 both ends are tried: 16 is the last value accepted, 17 lies above it, and
    // 0 lies below the fixed minimum of 1.
    EXPECT_EQ(Put(16), 0);
    EXPECT_EQ(Put(17), 129);
    EXPECT_EQ(Put(0), 129);
    const Range range = RangeOf(property_.get());
    EXPECT_EQ(range.minimum, 1);
    EXPECT_EQ(range.maximum, 16);
    EXPECT_EQ(range.type, VT_UI4);
    EXPECT_EQ(Description(), u" (1 - 16)");
    EXPECT_THAT(host_.Calls(), ::testing::Contains("GetRegisterCount(0)"));
    // The property gives the interface back after each use, so it holds no reference on the host
    // between calls.
    EXPECT_EQ(host_.References(IHaxMloHostDeviceAddressing::Iid), 0);
}

TEST_F(RegisterCountTest, WithoutACountEveryValueIsAccepted)
{
    // Initialize has not been called, so there is no host to ask. Even 0 passes, which shows that
    // the minimum of 1 is enforced only together with a host's count.
    for (ULONG count : {0u, 1u, 4294967295u}) {
        EXPECT_EQ(Put(count), 0) << count;
    }
    EXPECT_EQ(Description(), u"");
    // The range then reads 1 to 1, although larger values were just accepted: this maximum is only
    // a starting value, not a limit that Put applies.
    EXPECT_EQ(RangeOf(property_.get()).maximum, 1);
}

TEST_F(RegisterCountTest, KeepsTheLastCountObtained)
{
    host_.registerCount = 16;
    // Attaching fetches the count, which sets the maximum to 16 before the host changes below.
    ASSERT_EQ(property_->Initialize(host_.Site()), S_OK);
    // Every way of reporting no count: none known, a failing call, no interface.
    host_.registerCount = 0;
    // 100 is above the remembered 16, so accepting it shows that values are judged by a count
    // fetched now, never by the one kept for GetRange.
    EXPECT_EQ(Put(100), 0);
    // A usable count again, so that only the failing call can explain why 100 is accepted and no
    // range is described.
    host_.registerCount = 20;
    host_.FailCall("GetRegisterCount", E_FAIL);
    EXPECT_EQ(Put(100), 0);
    EXPECT_EQ(Description(), u"");
    // Lifts the failure first, which leaves the refused interface as the only reason for having no
    // count.
    host_.FailCall("GetRegisterCount", S_OK);
    host_.Refuse(IHaxMloHostDeviceAddressing::Iid);
    EXPECT_EQ(Put(100), 0);
    EXPECT_EQ(RangeOf(property_.get()).maximum, 16);

    // Attribute 1 shows the host's count but leaves the maximum alone.
    host_.Answer(IHaxMloHostDeviceAddressing::Iid);
    EXPECT_EQ(Description(), u" (1 - 20)");
    EXPECT_EQ(RangeOf(property_.get()).maximum, 16);
}

// A count written before a failure is no count.
TEST_F(RegisterCountTest, ACountFromAFailingCallIsIgnored)
{
    host_.registerCount = 16;
    // The host writes 16 and then reports E_FAIL, so the property has to go by the result and not
    // by the number. The maximum stays at 1, as it is without a host.
    host_.FailAfterWriting("GetRegisterCount", E_FAIL);
    ASSERT_EQ(property_->Initialize(host_.Site()), S_OK);
    EXPECT_EQ(Put(100), 0);
    EXPECT_EQ(Description(), u"");
    EXPECT_EQ(RangeOf(property_.get()).maximum, 1);
}

TEST_F(RegisterCountTest, ACountBeyondTheSignedRangeStaysUnsigned)
{
    // Above 2147483647, the largest LONG. Held in the LONG that GetRange fills, it reads as
    // -1294967296, and the cast back to ULONG below recovers it. A signed comparison would get
    // both Put calls and the description wrong.
    host_.registerCount = 3000000000u;
    ASSERT_EQ(property_->Initialize(host_.Site()), S_OK);
    EXPECT_EQ(Put(3000000000u), 0);
    EXPECT_EQ(Put(3000000001u), 129);
    EXPECT_EQ(static_cast<ULONG>(RangeOf(property_.get()).maximum), 3000000000u);
    EXPECT_EQ(Description(), u" (1 - 3000000000)");
}

TEST_F(RegisterCountTest, OtherAttributesAreTheRoots)
{
    host_.registerCount = 16;
    ASSERT_EQ(property_->Initialize(host_.Site()), S_OK);
    classtest::AttributeAnswer name = classtest::GetAttribute(property_.get(), AttrDisplayName);
    EXPECT_EQ(name.hr, S_OK);
    EXPECT_EQ(TextOf(name.first), u"");
    // The outputs are required, even where the host has a count to describe.
    EXPECT_EQ(property_->GetAttribute(AttrDescription, 0, nullptr, nullptr), E_FAIL);
    // Attaching has already asked for the count, so the log is cleared to show that the help
    // context does not ask again.
    host_.ClearLog();
    EXPECT_EQ(classtest::GetAttribute(property_.get(), AttrHelpContext).hr, S_OK);
    EXPECT_EQ(host_.CallCount("GetRegisterCount"), 0);
}

TEST_F(RegisterCountTest, OutOfMemoryInTheDescription)
{
    host_.registerCount = 16;
    ASSERT_EQ(property_->Initialize(host_.Site()), S_OK);
    test::ForEachAllocationFailure(
        [&] {
            // Both outputs are made inside the body, so each run starts with empty ones and
            // VT_EMPTY after a failure cannot be left over from an earlier run.
            Variant first;
            Variant second;
            const HRESULT hr = property_->GetAttribute(AttrDescription, 0, &first, &second);
            if (Failed(hr)) {
                EXPECT_EQ(first.vt, VT_EMPTY);
            }
            return hr;
        },
        [](HRESULT hr) { EXPECT_EQ(hr, E_OUTOFMEMORY); });
}

// The owning item's follows-master switch, with its reads counted and its
// answers made to fail on request.
class FollowsMaster final : public test::TestProperty {
public:
    // `applies` becomes the answer to attribute 6 and `on` becomes the value, the two things that
    // the priority asks of property 8.
    FollowsMaster(bool applies, bool on) noexcept : TestProperty(VT_BOOL)
    {
        ApplicableDefault = applies;
        Value.boolVal = on ? VARIANT_TRUE : VARIANT_FALSE;
    }
    HRESULT GetAttribute(LONG code, LONG reserved, VARIANT* first, VARIANT* second) noexcept override
    {
        // Only attribute 6 can be made to fail; other codes still reach the base class.
        if (code == AttrApplicable && attributeFailure != S_OK) {
            return attributeFailure;
        }
        return TestProperty::GetAttribute(code, reserved, first, second);
    }
    HRESULT GetValue(VARIANT* value) noexcept override
    {
        // Counted before the failure is looked at, so a failing read counts as well.
        ++reads;
        return valueFailure != S_OK ? valueFailure : TestProperty::GetValue(value);
    }

    int reads = 0;
    HRESULT attributeFailure = S_OK;
    HRESULT valueFailure = S_OK;
};

// COM shows a count only as the result of AddRef and Release, so one reference is added and taken
// back: with 2 holders the count goes to 3 and Release answers 2. The object must be held by
// someone, or this Release would destroy it.
LONG ReferencesOf(IUnknown* object)
{
    object->AddRef();
    return static_cast<LONG>(object->Release());
}

class PriorityTest : public classtest::AttachedPropertyTest {
protected:
    void SetUp() override
    {
        AttachedPropertyTest::SetUp();
        CreateDetached(&classtest::Construct<CorvanePriorityProperty>);
    }
    void TearDown() override
    {
        // Property 8 is held by the host and by the test; both let go before the base class tears
        // down the rest.
        host_.SetOwnProperty(IHaxMloHostItemProperties::FollowsMaster, nullptr);
        followsMaster_.Reset();
        AttachedPropertyTest::TearDown();
    }

    // Property 8 of the owning item, held by the test and the host.
    FollowsMaster& Own(bool applies, bool on)
    {
        // On a second call the previous switch lives on in the host until the next line replaces
        // it there.
        followsMaster_ = test::NewProperty<FollowsMaster>(applies, on);
        host_.SetOwnProperty(IHaxMloHostItemProperties::FollowsMaster, followsMaster_->Identity());
        return *followsMaster_.get();
    }

    // Attribute 6; `first` starts as a VT_I4 marker that a failure leaves alone.
    classtest::AttributeAnswer Applicable()
    {
        classtest::AttributeAnswer answer;
        answer.first.vt = VT_I4;
        answer.first.lVal = 77;
        answer.hr = property_->GetAttribute(AttrApplicable, 0, &answer.first, &answer.second);
        return answer;
    }

    ComPtr<FollowsMaster> followsMaster_;
};

TEST_F(PriorityTest, AppliesWhereTheItemFollowsNoMaster)
{
    // The answer is `applies` and not `on`. Where property 8 does not apply the result is already
    // settled, so its value is not read and `reads` stays 0.
    struct {
        bool applies;
        bool on;
        VARIANT_BOOL answer;
        int reads;
    } const cases[] = {
        {true, false, VARIANT_TRUE, 1},
        {true, true, VARIANT_FALSE, 1},
        {false, false, VARIANT_FALSE, 0},
        {false, true, VARIANT_FALSE, 0},
    };
    // Attached once for all the rows, while Own replaces property 8 in each, so the property has
    // to fetch the object again for every answer.
    ASSERT_EQ(property_->Initialize(host_.Site()), S_OK);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "applies " << c.applies << ", on " << c.on);
        FollowsMaster& property8 = Own(c.applies, c.on);
        classtest::AttributeAnswer answer = Applicable();
        ASSERT_EQ(answer.hr, S_OK);
        EXPECT_EQ(answer.first.vt, VT_BOOL);
        EXPECT_EQ(answer.first.boolVal, c.answer);
        EXPECT_EQ(property8.reads, c.reads);
        // Held by the test and the host only.
        EXPECT_EQ(ReferencesOf(property8.Identity()), 2);
    }
    EXPECT_THAT(host_.Calls(), ::testing::Contains("GetPropertyObject(8)"));
}

TEST_F(PriorityTest, FailuresGiveNoAnswer)
{
    ASSERT_EQ(property_->Initialize(host_.Site()), S_OK);
    // Each row breaks one step on the way to the answer: the item interface, its call, the object
    // it gives, that object's attribute 6 and its value. A failure code from a step is passed on
    // as it is; a step that yields nothing usable gives E_FAIL.
    struct Case {
        const char* name;
        std::function<void(test::FakeHost&, FollowsMaster&)> arrange;
        HRESULT expected;
    };
    // An object that is not a property. It lives on the stack, so the host must drop it before
    // this test returns.
    test::CountedUnknown notAProperty;
    // Put in place of the host's output, this makes the call succeed with a null object.
    Variant noObject;
    noObject.vt = VT_UNKNOWN;
    noObject.punkVal = nullptr;
    const Case cases[] = {
        {"the item writes property 8 and fails",
         [](test::FakeHost& host, FollowsMaster&) { host.FailAfterWriting("GetPropertyObject", E_ACCESSDENIED); },
         E_ACCESSDENIED},
        {"the item answers S_OK without an object",
         [&](test::FakeHost& host, FollowsMaster&) { host.ReplaceOut("GetPropertyObject", 0, noObject); }, E_FAIL},
        {"no item interface", [](test::FakeHost& host, FollowsMaster&) { host.Refuse(IHaxMloHostItemProperties::Iid); },
         E_FAIL},
        {"the item call fails",
         [](test::FakeHost& host, FollowsMaster&) { host.FailCall("GetPropertyObject", E_ACCESSDENIED); },
         E_ACCESSDENIED},
        {"no property 8",
         [](test::FakeHost& host, FollowsMaster&) {
             host.SetOwnProperty(IHaxMloHostItemProperties::FollowsMaster, nullptr);
         },
         E_FAIL},
        {"property 8 is no property",
         [&](test::FakeHost& host, FollowsMaster&) {
             host.SetOwnProperty(IHaxMloHostItemProperties::FollowsMaster, &notAProperty);
         },
         E_FAIL},
        {"its attribute fails", [](test::FakeHost&, FollowsMaster& p) { p.attributeFailure = E_UNEXPECTED; },
         E_UNEXPECTED},
        {"its value fails", [](test::FakeHost&, FollowsMaster& p) { p.valueFailure = E_ACCESSDENIED; }, E_ACCESSDENIED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With nothing broken this switch would make the answer VARIANT_TRUE, so a failure can
        // come only from what the row arranges.
        FollowsMaster& property8 = Own(true, false);
        c.arrange(host_, property8);
        classtest::AttributeAnswer answer = Applicable();
        EXPECT_EQ(answer.hr, c.expected);
        EXPECT_EQ(answer.first.vt, VT_I4);
        EXPECT_EQ(answer.first.lVal, 77);
        // Two rows take the switch out of the host, which leaves the test as its only holder; in
        // the others the host's reference makes it 2. Either way the property has kept none.
        EXPECT_EQ(ReferencesOf(property8.Identity()), host_.OwnProperty(8) == property8.Identity() ? 2 : 1);
        // The host outlives the row, so its faults are undone here. Those set on the switch need
        // no undoing, because Own makes a new one.
        host_.Answer(IHaxMloHostItemProperties::Iid);
        host_.AnswerNormally("GetPropertyObject");
        EXPECT_EQ(host_.References(IHaxMloHostItemProperties::Iid), 0);
    }
    // The last row that replaced property 8 is long past, but this makes sure the host holds
    // nothing before the count is read; 1 is the object's own reference.
    host_.SetOwnProperty(IHaxMloHostItemProperties::FollowsMaster, nullptr);
    EXPECT_EQ(notAProperty.ReferenceCount(), 1u);
}

TEST_F(PriorityTest, WithoutASiteAttributeSixFails)
{
    // Never attached, so the owning item cannot be reached and no default answer is given.
    EXPECT_EQ(Applicable().hr, E_FAIL);
    EXPECT_EQ(property_->GetAttribute(AttrApplicable, 0, nullptr, nullptr), E_FAIL);
    // The other codes are the root's.
    EXPECT_EQ(classtest::GetAttribute(property_.get(), AttrHelpContext).first.uintVal, 1108u);
}

// Attribute 6 answers from property 8, while storing follows the platform.
TEST_F(PriorityTest, StoringFollowsThePlatformNotPropertyEight)
{
    host_.SetSetting(IHaxMloHostSettings::PlatformSetting, 2);
    Own(true, false);
    ASSERT_EQ(property_->Initialize(host_.Site()), S_OK);
    // With platform setting 2 and a mask of 1 no assignment text is written, although attribute 6
    // still answers VARIANT_TRUE because property 8 applies and is off.
    Variant mask = NumberValue(VT_UI2, 1);
    Variant unused;
    ASSERT_EQ(property_->SetAttribute(AttrPlatformMask, &mask, &unused), S_OK);
    EXPECT_EQ(Applicable().first.boolVal, VARIANT_TRUE);
    BSTR text = nullptr;
    EXPECT_EQ(property_->GetAssignmentText(&text), S_OK);
    EXPECT_EQ(text, nullptr);
}

} // namespace
} // namespace corvane::properties
