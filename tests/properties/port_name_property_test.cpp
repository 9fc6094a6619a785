// The port name: choices rebuilt from the host's port list on every
// request, ports accepted only when the host allows them, and a current
// port the host no longer knows dropped.
#include "properties/property_classes.h"
#include "tests/properties/class_test_support.h"
#include "tests/support/fake_host.h"
#include "tests/support/test_bases.h"
#include "tests/support/text_variant.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace corvane::properties {
namespace {

using classtest::BstrValue;
using classtest::GetAttribute;
using classtest::TextOf;

// Caption and text value of one choice.
struct PortChoice {
    std::u16string caption;
    std::u16string value;
    bool operator==(const PortChoice&) const = default;
};

void PrintTo(const PortChoice& c, std::ostream* out)
{
    *out << '(' << std::string(c.caption.begin(), c.caption.end()) << ", "
         << std::string(c.value.begin(), c.value.end()) << ')';
}

class PortNameTest : public classtest::AttachedPropertyTest {
protected:
    void SetUp() override
    {
        AttachedPropertyTest::SetUp();
        host_.ports = {{u"COM1", 1, true}, {u"COM2", 2, false}, {u"COM3", 3, true}};
        Attach(&classtest::Construct<CorvanePortNameProperty>);
    }

    classtest::PutAnswer Put(std::u16string_view name)
    {
        Variant value = BstrValue(name);
        return classtest::PutValue(property_.get(), value);
    }
    std::u16string Current()
    {
        Variant value;
        EXPECT_EQ(property_->GetValue(&value), S_OK);
        EXPECT_EQ(value.vt, VT_BSTR);
        return TextOf(value);
    }
    // Attribute 4 as (caption, value) pairs, with its result.
    HRESULT Choices(std::vector<PortChoice>* choices)
    {
        choices->clear();
        classtest::AttributeAnswer answer = GetAttribute(property_.get(), AttrChoices);
        if (Failed(answer.hr)) {
            EXPECT_EQ(answer.first.vt, VT_EMPTY);
            return answer.hr;
        }
        LONG upper = -1;
        EXPECT_EQ(SafeArrayGetUBound(answer.first.parray, 1, &upper), S_OK);
        for (LONG i = 0; i <= upper; ++i) {
            Bstr caption;
            Variant value;
            EXPECT_EQ(SafeArrayGetElement(answer.first.parray, &i, caption.Out()), S_OK);
            EXPECT_EQ(SafeArrayGetElement(answer.second.parray, &i, value.ptr()), S_OK);
            EXPECT_EQ(value.vt, VT_BSTR);
            choices->push_back({std::u16string(caption.view()), TextOf(value)});
        }
        return answer.hr;
    }
};

TEST_F(PortNameTest, ValidationAsksTheHostWhichPortsExistAndMayBeUsed)
{
    struct Case {
        const char16_t* name;
        BYTE status;
        const char16_t* valueAfter;
    };
    // Each from the current value COM1.
    const Case cases[] = {
        {u"COM3", 0, u"COM3"},
        {u"COM2", 129, u"COM1"}, // known, not usable
        {u"COM9", 129, u""},     // unknown: the property drops its port
        {u"com3", 129, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + 4));
        ASSERT_EQ(Put(u"COM1").status.bVal, 0);
        classtest::PutAnswer put = Put(c.name);
        EXPECT_EQ(put.hr, S_OK);
        EXPECT_EQ(put.status.bVal, c.status);
        EXPECT_EQ(Current(), c.valueAfter);
    }
    // The emptied value is what the host hears of.
    ASSERT_EQ(Put(u"COM1").status.bVal, 0);
    host_.ClearLog();
    Variant unknown = BstrValue(u"COM9");
    Variant status;
    EXPECT_EQ(property_->SetValueAndNotify(&unknown, &status), S_OK);
    EXPECT_EQ(host_.Calls().back(), "ValueChanged(4294967295, VT_BSTR \"\")");
}

TEST_F(PortNameTest, ChoicesAreTheUsablePortsAfterTheNoPortChoice)
{
    std::vector<PortChoice> choices;
    ASSERT_EQ(Choices(&choices), S_OK);
    EXPECT_EQ(choices, (std::vector<PortChoice>{{u"", u""}, {u"COM1", u"COM1"}, {u"COM3", u"COM3"}}));

    // With a port chosen there is no empty entry; the list follows the host's.
    ASSERT_EQ(Put(u"COM3").status.bVal, 0);
    host_.ports = {{u"COM3", 3, true}, {u"COM4", 4, true}, {u"COM1", 1, true}};
    ASSERT_EQ(Choices(&choices), S_OK);
    EXPECT_EQ(choices, (std::vector<PortChoice>{{u"COM3", u"COM3"}, {u"COM4", u"COM4"}, {u"COM1", u"COM1"}}));

    // The lookups work on the list of the last request.
    Variant caption = test::MakeText(u"COM4");
    Variant value;
    EXPECT_EQ(property_->GetAttribute(AttrValueForCaption, 0, &caption, &value), S_OK);
    EXPECT_EQ(TextOf(value), u"COM4");
}

TEST_F(PortNameTest, EveryAttributeFirstDropsAPortTheHostNoLongerKnows)
{
    ASSERT_EQ(Put(u"COM3").status.bVal, 0);
    host_.ports = {{u"COM1", 1, true}};
    classtest::AttributeAnswer name = GetAttribute(property_.get(), AttrDisplayName);
    EXPECT_EQ(name.hr, S_OK);
    EXPECT_EQ(Current(), u"");
    std::vector<PortChoice> choices;
    ASSERT_EQ(Choices(&choices), S_OK);
    EXPECT_EQ(choices, (std::vector<PortChoice>{{u"", u""}, {u"COM1", u"COM1"}}));
}

TEST_F(PortNameTest, OddPortListsEndInTheReadsHresultOrFewerChoices)
{
    ASSERT_EQ(Put(u"COM1").status.bVal, 0);
    struct Case {
        const char* name;
        Variant names;
        Variant ids;
        HRESULT hr;
        std::vector<PortChoice> choices;
    };
    Case cases[] = {
        // The third id is missing: the read of element 2 fails.
        {"MoreNamesThanIds",
         test::TextArray({u"COM1", u"COM3", u"COM4"}),
         test::NumberArray(VT_I4, {1, 3}),
         DISP_E_BADINDEX,
         {}},
        {"MoreIdsThanNames", test::TextArray({u"COM1"}), test::NumberArray(VT_UI4, {1, 3}), S_OK, {{u"COM1", u"COM1"}}},
        {"NoNames", test::NullArray(VT_BSTR), test::NumberArray(VT_I4, {1}), E_FAIL, {}},
        {"NamesNotAnArray", test::MakeText(u"COM1"), test::NumberArray(VT_I4, {1}), E_FAIL, {}},
        {"NoIds", test::TextArray({u"COM1"}), test::NullArray(VT_I4), E_INVALIDARG, {}},
        {"IdsAsTexts", test::TextArray({u"COM1"}), test::TextArray({u"1"}), E_INVALIDARG, {}},
        {"IdsNotAnArray", test::TextArray({u"COM1"}), test::MakeText(u"1"), E_INVALIDARG, {}},
        // The arrays are read from index 0 whatever their lower bounds.
        {"NamesFromOne", test::TextArray({u"COM1"}, 1), test::NumberArray(VT_I4, {1}), DISP_E_BADINDEX, {}},
        {"Empty", test::TextArray({}), test::NumberArray(VT_I4, {}), E_FAIL, {}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        host_.ReplaceOut("GetPortList", 0, c.names);
        host_.ReplaceOut("GetPortList", 1, c.ids);
        std::vector<PortChoice> choices;
        EXPECT_EQ(Choices(&choices), c.hr);
        EXPECT_EQ(choices, c.choices);
        EXPECT_EQ(Current(), u"COM1");
    }
    // A list written and then failed is freed; nothing is offered.
    host_.AnswerNormally("GetPortList");
    host_.FailAfterWriting("GetPortList", E_UNEXPECTED);
    std::vector<PortChoice> choices;
    EXPECT_EQ(Choices(&choices), E_FAIL);
}

// Every allocation of a rebuild fails in turn; a failure inside the
// validation that runs first is no answer of the attribute, so some
// attempts succeed. The list keeps what a failed rebuild appended, so only
// the fixture's final count shows that nothing leaked.
TEST_F(PortNameTest, OutOfMemoryWhileRebuildingLeaksNothing)
{
    const std::uint64_t before = CorvaneAllocationCount();
    ASSERT_EQ(GetAttribute(property_.get(), AttrChoices).hr, S_OK);
    const auto allocations = static_cast<std::uint32_t>(CorvaneAllocationCount() - before);
    for (std::uint32_t n = 1; n <= allocations; ++n) {
        SCOPED_TRACE(::testing::Message() << "allocation " << n);
        CorvaneFailAllocationAfter(n, FALSE);
        classtest::AttributeAnswer answer = GetAttribute(property_.get(), AttrChoices);
        CorvaneFailAllocationAfter(0, FALSE);
        EXPECT_EQ(answer.first.vt, Succeeded(answer.hr) ? VT_ARRAY | VT_BSTR : VT_EMPTY);
        EXPECT_EQ(Current(), u"");
    }
    std::vector<PortChoice> choices;
    ASSERT_EQ(Choices(&choices), S_OK);
    EXPECT_EQ(choices.size(), 3u);
}

TEST_F(PortNameTest, APortTheHostCannotJudgeIsNotUsable)
{
    ASSERT_EQ(Put(u"COM1").status.bVal, 0);
    const char* failing[] = {"GetPortText", "IsPortUsable"};
    for (const char* method : failing) {
        SCOPED_TRACE(method);
        host_.FailAfterWriting(method, E_UNEXPECTED);
        EXPECT_EQ(Put(u"COM3").status.bVal, 129);
        std::vector<PortChoice> choices;
        EXPECT_EQ(Choices(&choices), E_FAIL);
        host_.AnswerNormally(method);
    }
    host_.Refuse(IHaxMloHostPortAccess::Iid);
    EXPECT_EQ(Put(u"COM3").status.bVal, 129);
    host_.Answer(IHaxMloHostPortAccess::Iid);
    EXPECT_EQ(Current(), u"COM1");
}

TEST_F(PortNameTest, WithoutThePortInterfaceNothingIsStored)
{
    ASSERT_EQ(Put(u"COM1").status.bVal, 0);
    // A failing lookup is E_FAIL whatever the host answered.
    host_.FailCall("GetPortId", E_ACCESSDENIED);
    EXPECT_EQ(Put(u"COM3").hr, E_FAIL);
    host_.AnswerNormally("GetPortId");
    // The host may replace the name it was lent; its text is the one freed.
    host_.ReplaceOut("GetPortId", 0, test::MakeText(u"replaced"));
    EXPECT_EQ(Put(u"COM3").status.bVal, 0);
    host_.AnswerNormally("GetPortId");

    host_.Refuse(IHaxMloHostPorts::Iid);
    EXPECT_EQ(Put(u"COM1").hr, E_FAIL);
    EXPECT_EQ(GetAttribute(property_.get(), AttrDisplayName).hr, S_OK);
    std::vector<PortChoice> choices;
    EXPECT_EQ(Choices(&choices), E_FAIL);
    EXPECT_EQ(Current(), u"COM3");
    host_.Answer(IHaxMloHostPorts::Iid);

    property_->Terminate();
    EXPECT_EQ(Put(u"COM1").hr, E_FAIL);
    EXPECT_EQ(Choices(&choices), E_FAIL);
    VARIANT number = test::MakeScalar(VT_UI4, 1);
    CorvanePortNameProperty validator;
    LONG status = 0;
    EXPECT_EQ(validator.ValidateValue(&number, &status), E_FAIL);
    EXPECT_EQ(validator.ValidateValue(nullptr, &status), E_FAIL);
}

} // namespace
} // namespace corvane::properties
