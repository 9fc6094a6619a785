// The item name: a new name is reserved with the host before it is taken,
// the former name goes back to the host, and Terminate hands back the
// current one.
#include "properties/property_classes.h"
#include "tests/properties/class_test_support.h"
#include "tests/support/fake_host.h"
#include "tests/support/test_bases.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace corvane::properties {
namespace {

using classtest::BstrValue;
using classtest::StatusByte;
using classtest::TextOf;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The host gives out name scope 7 and refuses just the name in refused_. The property starts
// detached, so each test decides when to attach it and what the host answers at that moment.
class ItemNameTest : public classtest::AttachedPropertyTest {
protected:
    void SetUp() override
    {
        AttachedPropertyTest::SetUp();
        host_.nameScope = 7;
        host_.allowsName = [this](std::u16string_view name) { return name != refused_; };
        CreateDetached(&classtest::Construct<CorvaneNameProperty>);
    }
    // Attached and holding `current`, with the log cleared.
    void AttachWith(std::u16string_view current)
    {
        // ASSERT in a helper leaves only the helper, so the test itself runs on after a failure
        // here. The log is cleared last, which keeps the reservation of the starting name out of
        // the calls a test compares.
        ASSERT_EQ(property_->Initialize(host_.Site()), S_OK);
        Variant value = BstrValue(current);
        ASSERT_EQ(classtest::PutValue(property_.get(), value).status.bVal, 0);
        host_.ClearLog();
    }
    std::u16string Current()
    {
        Variant value;
        EXPECT_EQ(property_->GetValue(&value), S_OK);
        return TextOf(value);
    }

    std::u16string refused_ = u"Taken";
};

// Compares the candidate with the name held before any host call. A freshly attached object holds
// the empty name, so an empty text counts as unchanged and needs no reservation.
TEST_F(ItemNameTest, TheCurrentNameIsAcceptedWithoutAskingTheHost)
{
    ASSERT_EQ(property_->Initialize(host_.Site()), S_OK);
    EXPECT_EQ(StatusByte(property_.get()), 0);
    Variant same = BstrValue(u"");
    EXPECT_EQ(classtest::PutValue(property_.get(), same).status.bVal, 0);
    EXPECT_EQ(host_.CallCount("GetNameScope") + host_.CallCount("ReserveName") + host_.CallCount("ReleaseName"), 0);
    // Detaches the object, because AttachWith initializes the same one again.
    property_->Terminate();
    // A copy ends at the first zero character, so this is the current name too.
    AttachWith(u"Pump");
    // The explicit length 6 keeps the zero and the x in the view; built from the pointer alone, it
    // would end after the four letters of Pump.
    Variant withZero = BstrValue(std::u16string_view(u"Pump\0x", 6));
    EXPECT_EQ(classtest::PutValue(property_.get(), withZero).status.bVal, 0);
    EXPECT_EQ(host_.CallCount("GetNameScope") + host_.CallCount("ReserveName") + host_.CallCount("ReleaseName"), 0);
    property_->Terminate();
}

// One rename starting from Pump. The calls are compared as a whole list, so an extra, missing or
// reordered host call fails the case.
struct RenameCase {
    const char* name;
    const char16_t* candidate;
    BYTE status;
    HRESULT notified;
    std::u16string_view valueAfter;
    std::vector<std::string> calls;
};

// GoogleTest finds this by its name and prints the case's name in messages instead of the raw
// bytes of the struct.
void PrintTo(const RenameCase& c, std::ostream* out)
{
    *out << c.name;
}

class ItemRenameTest : public ItemNameTest, public ::testing::WithParamInterface<RenameCase> {};

// The new name is reserved before the old one is released, so a refusal leaves the item with the
// name it had. A refused name releases nothing, yet ValueChanged is still sent, carrying the old
// value.
TEST_P(ItemRenameTest, ANewNameIsReservedAndTheFormerOneReleased)
{
    const RenameCase& c = GetParam();
    AttachWith(u"Pump");
    // The VARIANT is filled by hand so that bstrVal can be a null pointer, which the NullText case
    // needs to tell apart from an empty string.
    Variant candidate = BstrValue(u"");
    candidate.Clear();
    candidate.vt = VT_BSTR;
    candidate.bstrVal = c.candidate != nullptr ? SysAllocString(c.candidate) : nullptr;
    Variant status;
    EXPECT_EQ(property_->SetValueAndNotify(&candidate, &status), c.notified);
    EXPECT_EQ(status.bVal, c.status);
    EXPECT_EQ(Current(), c.valueAfter);
    EXPECT_EQ(host_.Calls(), c.calls);
    property_->Terminate();
}

// OtherCase shows that names are compared with regard to case: pump is reserved as a new name
// although Pump is held. NullText reaches the host as null but is read back and notified as an
// empty text.
INSTANTIATE_TEST_SUITE_P(
    Names, ItemRenameTest,
    ::testing::Values(RenameCase{"OtherCase",
                                 u"pump",
                                 0,
                                 S_OK,
                                 u"pump",
                                 {"GetNameScope()", "ReserveName(\"pump\", 7)", "ReleaseName(\"Pump\")",
                                  "ValueChanged(4294967295, VT_BSTR \"pump\")"}},
                      RenameCase{"Refused",
                                 u"Taken",
                                 129,
                                 PROP_E_NAMEREJECTED,
                                 u"Pump",
                                 {"GetNameScope()", "ReserveName(\"Taken\", 7)",
                                  "ValueChanged(4294967295, VT_BSTR \"Pump\")"}},
                      // A null text differs from every non-null one.
                      RenameCase{"NullText",
                                 nullptr,
                                 0,
                                 S_OK,
                                 u"",
                                 {"GetNameScope()", "ReserveName(null, 7)", "ReleaseName(\"Pump\")",
                                  "ValueChanged(4294967295, VT_BSTR \"\")"}}),
    [](const ::testing::TestParamInfo<RenameCase>& param) { return std::string(param.param.name); });

// Fails each host call of a rename in turn. PutValue must pass the host's HRESULT on, leave the
// status empty and keep Pump, even when ReserveName has already written its answer before failing.
TEST_F(ItemNameTest, FailingHostMethodsStoreNothingAndReleaseEverything)
{
    struct Failure {
        const char* method;
        bool afterWriting;
    };
    for (const Failure& f : {Failure{"GetNameScope", false}, Failure{"ReserveName", false},
                             Failure{"ReserveName", true}, Failure{"ReleaseName", false}}) {
        SCOPED_TRACE(::testing::Message() << f.method << (f.afterWriting ? " after writing" : ""));
        AttachWith(u"Pump");
        if (f.afterWriting) {
            host_.FailAfterWriting(f.method, E_ACCESSDENIED);
        } else {
            host_.FailCall(f.method, E_ACCESSDENIED);
        }
        Variant candidate = BstrValue(u"Valve");
        Variant status;
        EXPECT_EQ(property_->PutValue(&candidate, &status), E_ACCESSDENIED);
        EXPECT_EQ(status.vt, VT_EMPTY);
        EXPECT_EQ(Current(), u"Pump");
        EXPECT_EQ(host_.References(IHaxMloHostItem::Iid), 0);
        // The name the host agreed to is not handed back when the host failed.
        EXPECT_EQ(host_.CallCount("ReleaseName"), std::string(f.method) == "ReleaseName" ? 1 : 0);
        // Normal answers must be back before the next round, whose AttachWith reserves a name
        // through the same host.
        host_.AnswerNormally(f.method);
        property_->Terminate();
    }
}

// Each failed run must leave Pump in place and hold no reference to the host's item. The run that
// finally succeeds stores Valve, which is why the name is read once more after the loop.
TEST_F(ItemNameTest, OutOfMemoryStoresNothing)
{
    AttachWith(u"Pump");
    Variant candidate = BstrValue(u"Valve");
    test::ForEachAllocationFailure(
        [&] {
            Variant status;
            return property_->PutValue(&candidate, &status);
        },
        [&](HRESULT hr) {
            EXPECT_EQ(hr, E_OUTOFMEMORY);
            EXPECT_EQ(Current(), u"Pump");
            EXPECT_EQ(host_.References(IHaxMloHostItem::Iid), 0);
        });
    EXPECT_EQ(Current(), u"Valve");
    property_->Terminate();
}

TEST_F(ItemNameTest, WithoutTheHostsItemInterfaceOnlyTheCurrentNameValidates)
{
    Variant other = BstrValue(u"Valve");
    Variant status;
    EXPECT_EQ(property_->PutValue(&other, &status), E_FAIL); // not attached
    // Refused before Initialize, which still succeeds: a missing item interface shows only when a
    // different name has to be reserved.
    host_.Refuse(IHaxMloHostItem::Iid);
    ASSERT_EQ(property_->Initialize(host_.Site()), S_OK);
    EXPECT_EQ(StatusByte(property_.get()), 0);
    EXPECT_EQ(property_->PutValue(&other, &status), E_FAIL);
    EXPECT_EQ(property_->SetValueAndNotify(&other, &status), E_FAIL);
    EXPECT_EQ(Current(), u"");
    // Terminate hands back nothing, and does not fail for it.
    EXPECT_EQ(property_->Terminate(), S_OK);
    EXPECT_EQ(host_.CallCount("ReleaseName"), 0);
    VARIANT number = test::MakeScalar(VT_UI4, 1);
    CorvaneNameProperty validator;
    // Starts at 0, so the 129 shows that a wrong type sets the verdict as well as returning
    // E_FAIL.
    LONG verdict = 0;
    EXPECT_EQ(validator.ValidateValue(&number, &verdict), E_FAIL);
    EXPECT_EQ(verdict, 129);
    EXPECT_EQ(validator.ValidateValue(nullptr, &verdict), E_FAIL);
}

// The first Terminate detaches the object, so the second finds nothing to hand back and makes no
// host call.
TEST_F(ItemNameTest, TerminateHandsBackTheCurrentNameOnce)
{
    AttachWith(u"Pump");
    EXPECT_EQ(property_->Terminate(), S_OK);
    EXPECT_THAT(host_.Calls(), ElementsAre("ReleaseName(\"Pump\")"));
    host_.ClearLog();
    EXPECT_EQ(property_->Terminate(), S_OK);
    EXPECT_THAT(host_.Calls(), IsEmpty());

    // A failing hand-back does not make Terminate fail.
    host_.FailCall("ReleaseName", E_UNEXPECTED);
    ASSERT_EQ(property_->Initialize(host_.Site()), S_OK);
    EXPECT_EQ(property_->Terminate(), S_OK);
    // No name was put after the second Initialize, so this one call shows that Terminate hands a
    // name back for an object that was merely attached again.
    EXPECT_EQ(host_.CallCount("ReleaseName"), 1);
}

} // namespace
} // namespace corvane::properties
