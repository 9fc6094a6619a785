// The protocol texts: fetched from the host at every definition, never
// stored, and any value accepted.
#include "properties/property_classes.h"
#include "tests/properties/class_test_support.h"
#include "tests/support/fake_host.h"
#include "tests/support/test_bases.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace corvane::properties {
namespace {

using classtest::TextOf;

// Runs the same tests over two properties whose text comes from the host, each row naming the
// class, its key and where the host keeps the text. The fixture gives both sources the same text
// and creates the property detached; a test attaches it with Initialize and then calls Define,
// which gathers the result and the three outputs of GetDefinition. Without the host's interface
// the definition itself fails, whereas a failing host call still gives a definition, with an empty
// text and status 129.
struct ProtocolCase {
    const char* name;
    classtest::ConstructFunction construct;
    std::u16string_view keyName;
    // The host method in the call log, and the interface it belongs to.
    const char* method;
    const IID* source;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ProtocolCase; failure messages then show the name instead of raw bytes.
void PrintTo(const ProtocolCase& c, std::ostream* out)
{
    *out << c.name;
}

class ProtocolTextTest : public classtest::AttachedPropertyTest, public ::testing::WithParamInterface<ProtocolCase> {
protected:
    void SetUp() override
    {
        AttachedPropertyTest::SetUp();
        // Both sources get the same text, so the tests can expect "P" without knowing which class
        // they run for.
        host_.deviceProtocol = u"P";
        host_.channelTexts[IHaxMloHostChannel::ProtocolNameText] = u"P";
        CreateDetached(GetParam().construct);
    }

    struct Definition {
        HRESULT hr;
        Variant key;
        Variant value;
        Variant status;
    };
    Definition Define()
    {
        // New outputs for every call, so one found empty after a failure was not merely left over
        // from an earlier definition.
        Definition d;
        d.hr = property_->GetDefinition(&d.key, &d.value, &d.status);
        return d;
    }
};

TEST_P(ProtocolTextTest, NeedsTheHostForItsDefinition)
{
    Definition d = Define();
    EXPECT_EQ(d.hr, E_FAIL);
    EXPECT_EQ(d.key.vt, VT_EMPTY);
    Variant value;
    // The stored value needs no host: it starts as an empty text, already of type VT_BSTR.
    ASSERT_EQ(property_->GetValue(&value), S_OK);
    EXPECT_EQ(value.vt, VT_BSTR);
    EXPECT_EQ(TextOf(value), u"");

    // Attached to a host without the interface: the same.
    host_.Refuse(*GetParam().source);
    // Attaching succeeds even though the interface is refused; its absence shows only when a
    // definition is asked for.
    ASSERT_EQ(property_->Initialize(host_.Site()), S_OK);
    EXPECT_EQ(Define().hr, E_FAIL);
    EXPECT_EQ(property_->GetDefinition(nullptr, &value, &value), E_FAIL);
}

TEST_P(ProtocolTextTest, DefinitionCarriesTheHostsCurrentText)
{
    ASSERT_EQ(property_->Initialize(host_.Site()), S_OK);
    Definition d = Define();
    ASSERT_EQ(d.hr, S_OK);
    EXPECT_EQ(TextOf(d.key), GetParam().keyName);
    EXPECT_EQ(d.value.vt, VT_BSTR);
    EXPECT_EQ(TextOf(d.value), u"P");
    EXPECT_EQ(d.status.vt, VT_UI1);
    EXPECT_EQ(d.status.bVal, 0);

    // Asked again at every definition, never kept.
    host_.deviceProtocol = u"Q";
    host_.channelTexts[IHaxMloHostChannel::ProtocolNameText] = u"Q";
    EXPECT_EQ(TextOf(Define().value), u"Q");
    // One call for each of the two definitions, which also shows that Initialize does not fetch
    // the text.
    EXPECT_EQ(host_.CallCount(GetParam().method), 2);
    EXPECT_EQ(host_.References(*GetParam().source), 0);
}

TEST_P(ProtocolTextTest, AFailingHostGivesTheEmptyTextRejected)
{
    ASSERT_EQ(property_->Initialize(host_.Site()), S_OK);
    // Running out of memory inside the host is treated like any other failure of its call: the
    // definition succeeds and the status byte carries the rejection.
    for (HRESULT failure : {E_FAIL, E_OUTOFMEMORY}) {
        host_.FailCall(GetParam().method, failure);
        Definition d = Define();
        ASSERT_EQ(d.hr, S_OK);
        EXPECT_EQ(TextOf(d.key), GetParam().keyName);
        EXPECT_EQ(d.value.vt, VT_BSTR);
        // A null BSTR also stands for an empty text, so the pointer is checked separately to make
        // sure that a real string was made.
        EXPECT_NE(d.value.bstrVal, nullptr);
        EXPECT_EQ(TextOf(d.value), u"");
        EXPECT_EQ(d.status.bVal, 129);
    }
}

// A text written before a failure is freed and not shown; a null text
// shows as the empty one.
TEST_P(ProtocolTextTest, OddAnswersOfTheHost)
{
    ASSERT_EQ(property_->Initialize(host_.Site()), S_OK);
    // The host has already written "P" when it fails, so the property must go by the result and
    // not by the presence of a text.
    host_.FailAfterWriting(GetParam().method, E_FAIL);
    Definition failed = Define();
    ASSERT_EQ(failed.hr, S_OK);
    EXPECT_EQ(TextOf(failed.value), u"");
    EXPECT_EQ(failed.status.bVal, 129);

    host_.AnswerNormally(GetParam().method);
    // A plain VARIANT with a null string; it owns nothing, so it needs no clearing. The host's
    // call still succeeds, which is why the status below is 0 and not 129.
    VARIANT nullText{};
    nullText.vt = VT_BSTR;
    host_.ReplaceOut(GetParam().method, 0, nullText);
    Definition empty = Define();
    ASSERT_EQ(empty.hr, S_OK);
    EXPECT_NE(empty.value.bstrVal, nullptr);
    EXPECT_EQ(TextOf(empty.value), u"");
    EXPECT_EQ(empty.status.bVal, 0);

    // A success other than S_OK is a success.
    host_.AnswerNormally(GetParam().method);
    // Here the host writes "P" and answers S_FALSE, so a comparison with S_OK would wrongly
    // discard the text.
    host_.FailAfterWriting(GetParam().method, S_FALSE);
    Definition partly = Define();
    EXPECT_EQ(TextOf(partly.value), u"P");
    EXPECT_EQ(partly.status.bVal, 0);
}

TEST_P(ProtocolTextTest, StoresAValueButNeverShowsOrWritesIt)
{
    ASSERT_EQ(property_->Initialize(host_.Site()), S_OK);
    Variant x = classtest::BstrValue(u"X");
    // The stored "X" comes back from GetValue alone; the definition still shows the host's "P" and
    // no assignment is written.
    classtest::PutAnswer put = classtest::PutValue(property_.get(), x);
    EXPECT_EQ(put.hr, S_OK);
    EXPECT_EQ(put.status.bVal, 0);
    Variant stored;
    ASSERT_EQ(property_->GetValue(&stored), S_OK);
    EXPECT_EQ(TextOf(stored), u"X");
    EXPECT_EQ(TextOf(Define().value), u"P");

    BSTR text = nullptr;
    EXPECT_EQ(property_->GetAssignmentText(&text), S_OK);
    EXPECT_EQ(text, nullptr);
    // Only texts are values.
    Variant number = classtest::NumberValue(VT_UI4, 1);
    // A wrong type fails the call itself, unlike a rejected value, which is reported in the status
    // byte.
    EXPECT_EQ(classtest::PutValue(property_.get(), number).hr, E_FAIL);
}

// Each allocation of a definition (the key name, the host's text, its copy)
// failing in turn: a failure leaves the outputs empty, nothing leaks.
TEST_P(ProtocolTextTest, OutOfMemoryLeavesNothingBehind)
{
    ASSERT_EQ(property_->Initialize(host_.Site()), S_OK);
    for (std::uint32_t n = 1; n <= 3; ++n) {
        SCOPED_TRACE(::testing::Message() << "allocation " << n);
        // Taken before the inner block, whose end frees the definition, so the comparison after it
        // sees only what GetDefinition left behind.
        const std::int64_t live = CorvaneLiveAllocations();
        {
            CorvaneFailAllocationAfter(n, FALSE);
            Definition d = Define();
            // Disarmed before the checks, so a failure that was not used up cannot strike a later
            // allocation.
            CorvaneFailAllocationAfter(0, FALSE);
            // Not every n has to fail the call, since a host that cannot deliver its text still
            // gives a definition. When the call does fail it answers E_FAIL, not E_OUTOFMEMORY.
            if (Failed(d.hr)) {
                EXPECT_EQ(d.hr, E_FAIL);
                EXPECT_EQ(d.key.vt, VT_EMPTY);
                EXPECT_EQ(d.value.vt, VT_EMPTY);
                EXPECT_EQ(d.status.vt, VT_EMPTY);
            }
        }
        EXPECT_EQ(CorvaneLiveAllocations(), live);
    }
}

// In each row the method must belong to the interface beside it: the tests fail and count calls by
// the method's name, but refuse and count references by the interface.
INSTANTIATE_TEST_SUITE_P(Classes, ProtocolTextTest,
                         ::testing::Values(ProtocolCase{"DeviceProtocol", &classtest::Construct<DeviceProtocolProperty>,
                                                        u"DeviceProtocol", "GetDeviceProtocol",
                                                        &IHaxMloHostDeviceSettings::Iid},
                                           ProtocolCase{"ProtocolName", &classtest::Construct<ProtocolName>,
                                                        u"ProtocolName", "GetChannelText", &IHaxMloHostChannel::Iid}),
                         classtest::CaseName<ProtocolCase>);

// Checks the argument as well: the call counts above go by the method's name, while the log entry
// shows which text was asked for.
TEST(ProtocolNameTest, AsksForTheProtocolNameText)
{
    test::FakeHost host;
    ComPtr<IHaxMloProperty> name = classtest::Create<ProtocolName>();
    ASSERT_EQ(name->Initialize(host.Site()), S_OK);
    Variant key;
    Variant value;
    Variant status;
    ASSERT_EQ(name->GetDefinition(&key, &value, &status), S_OK);
    EXPECT_THAT(host.Calls(), ::testing::Contains("GetChannelText(9)"));
    // No fixture does this here, so the property is detached by hand while the host still exists.
    name->Terminate();
}

} // namespace
} // namespace corvane::properties
