// The master access path among the host's items: applicability, the choice
// of masters (one follower per master, no circles), names resolved now or
// later, validation before and after resolution, the assignment text, and
// every odd or failing answer of the item list ending cleanly.
#include "properties/property_classes.h"
#include "tests/properties/class_test_support.h"
#include "tests/support/fake_host.h"
#include "tests/support/test_bases.h"
#include "tests/support/text_variant.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace corvane::properties {
namespace {

using classtest::Choice;
using classtest::NumberValue;
using classtest::ReadChoices;

constexpr HRESULT kHostFailure = MakeHresult(0x80040155);

std::vector<Choice> Masters(std::initializer_list<std::pair<const char16_t*, ULONG>> masters)
{
    std::vector<Choice> choices;
    for (const auto& [name, id] : masters) {
        choices.push_back({name, VT_UI4, id});
    }
    return choices;
}

// The host of the examples: A (1, the owning item), B (2), C (3) and D (4),
// nobody following anybody, on a channel of two cables.
class MasterAccessPathTest : public test::AllocationCheckedTest {
protected:
    void SetUp() override
    {
        AllocationCheckedTest::SetUp();
        Start();
    }
    void TearDown() override
    {
        Stop();
        AllocationCheckedTest::TearDown();
    }
    // A new host and object (the host's platform blocks go with it in Stop).
    void Start()
    {
        host_ = std::make_unique<test::FakeHost>();
        host_->cableCount = 2;
        for (const auto& [id, name] : {std::pair{1u, u"A"}, {2u, u"B"}, {3u, u"C"}, {4u, u"D"}}) {
            host_->AddItem(id, name);
        }
        property_ = classtest::Create<MasterAccessPath>();
        ASSERT_TRUE(property_);
        ASSERT_EQ(property_->Initialize(host_->Site()), S_OK);
        host_->ClearLog();
    }
    void Stop()
    {
        if (property_) {
            property_->Terminate();
            property_.Reset();
        }
        host_->ExpectAllReleased();
        host_.reset();
    }
    void Restart()
    {
        Stop();
        Start();
    }

    test::FakeItem& Item(ULONG id) { return *host_->FindItem(id); }
    void OwnFollows(bool follows) { Item(1).SetMaster(follows); }

    ULONG CurrentValue()
    {
        Variant value;
        EXPECT_EQ(property_->GetValue(&value), S_OK);
        EXPECT_EQ(value.vt, VT_UI4);
        return value.ulVal;
    }
    classtest::PutAnswer Put(ULONG id)
    {
        Variant value = NumberValue(VT_UI4, id);
        return classtest::PutValue(property_.get(), value);
    }
    HRESULT Parse(const char16_t* text, Variant* out)
    {
        return classtest::ParseAssignment(property_.get(), u"MasterAccessPath", text, out);
    }
    std::u16string AssignmentText()
    {
        Bstr text;
        EXPECT_EQ(property_->GetAssignmentText(text.Out()), S_OK);
        return std::u16string(text.view());
    }
    // Resolves the name of C, so that validation asks the host.
    void Resolve()
    {
        OwnFollows(true);
        Variant out;
        ASSERT_EQ(Parse(u"C", &out), S_OK);
        ASSERT_EQ(out.ulVal, 3u);
    }

    std::unique_ptr<test::FakeHost> host_;
    ComPtr<IHaxMloProperty> property_;
};

TEST_F(MasterAccessPathTest, AppliesToAFollowingItemOnARedundantChannel)
{
    struct Case {
        ULONG cables;
        bool follows;
        VARIANT_BOOL applicable;
        int propertyReads;
    };
    const Case cases[] = {
        {2, false, VARIANT_FALSE, 1}, {2, true, VARIANT_TRUE, 1},  {0xFFFFFFFF, true, VARIANT_TRUE, 1},
        {1, true, VARIANT_FALSE, 0},  {0, true, VARIANT_FALSE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.cables << " cables, follows " << c.follows);
        host_->cableCount = c.cables;
        OwnFollows(c.follows);
        host_->ClearLog();
        classtest::AttributeAnswer answer = classtest::GetAttribute(property_.get(), AttrApplicable);
        EXPECT_EQ(answer.hr, S_OK);
        EXPECT_EQ(answer.first.vt, VT_BOOL);
        EXPECT_EQ(answer.first.boolVal, c.applicable);
        EXPECT_EQ(host_->CallCount("Item1.Property8.GetValue"), c.propertyReads);
    }
}

TEST_F(MasterAccessPathTest, ApplicabilityFailures)
{
    OwnFollows(true);
    // The cable count's failure leaves the answer alone.
    host_->FailCall("GetCableCount", kHostFailure);
    Variant first = NumberValue(VT_I4, 7);
    EXPECT_EQ(property_->GetAttribute(AttrApplicable, 0, &first, nullptr), kHostFailure);
    EXPECT_EQ(first.vt, VT_I4);
    host_->AnswerNormally("GetCableCount");
    // Property 8's failure leaves VARIANT_FALSE.
    host_->FailAfterWriting("Item1.Property8.GetValue", kHostFailure);
    classtest::AttributeAnswer failed = classtest::GetAttribute(property_.get(), AttrApplicable);
    EXPECT_EQ(failed.hr, kHostFailure);
    EXPECT_EQ(failed.first.boolVal, VARIANT_FALSE);
    host_->AnswerNormally("Item1.Property8.GetValue");
    Item(1).Value(IHaxMloHostItemProperties::FollowsMaster)->object().SetAnswers(IID_IHaxMloProperty, false);
    EXPECT_EQ(classtest::GetAttribute(property_.get(), AttrApplicable).hr, E_FAIL);
    host_->Refuse(IHaxMloHostChannel::Iid);
    EXPECT_EQ(classtest::GetAttribute(property_.get(), AttrApplicable).hr, E_FAIL);
}

struct ChoiceCase {
    const char* name;
    // (item, master) links; every other item follows nobody.
    std::vector<std::pair<ULONG, ULONG>> links;
    std::vector<Choice> offered;
};

// Who may become A's master: only an item without another follower whose
// chain of masters neither leads back to A nor runs in a circle.
TEST_F(MasterAccessPathTest, OffersTheEligibleMasters)
{
    const ChoiceCase cases[] = {
        {"nobody follows", {}, Masters({{u"B", 2}, {u"C", 3}, {u"D", 4}})},
        {"B follows C, D follows A", {{2, 3}, {4, 1}}, Masters({{u"B", 2}})},
        {"D follows B, which follows C", {{4, 2}, {2, 3}}, Masters({{u"D", 4}})},
        {"a chain back to A", {{4, 3}, {3, 1}}, Masters({{u"B", 2}})},
        {"a following item with master 0", {{2, 0}}, Masters({{u"B", 2}, {u"C", 3}, {u"D", 4}})},
        // B and C follow each other: D, which follows B, runs into the circle.
        {"a circle beside A", {{2, 3}, {3, 2}, {4, 2}}, {}},
        {"an item that is its own master", {{3, 3}}, Masters({{u"B", 2}, {u"D", 4}})},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (ULONG id = 2; id <= 4; ++id) {
            Item(id).SetMaster(false);
        }
        for (const auto& [item, master] : c.links) {
            Item(item).SetMaster(true, master);
        }
        EXPECT_EQ(ReadChoices(property_.get()), c.offered);
    }
}

TEST_F(MasterAccessPathTest, AskingForChoicesPicksTheFirstWhenNoneIsSet)
{
    Item(2).SetMaster(true, 3);
    Item(4).SetMaster(true, 1);
    EXPECT_EQ(ReadChoices(property_.get()), Masters({{u"B", 2}}));
    EXPECT_EQ(CurrentValue(), 2u);
    // A value already set stays.
    Item(2).SetMaster(false);
    Item(4).SetMaster(false);
    ASSERT_EQ(Put(3).status.bVal, 0);
    EXPECT_EQ(ReadChoices(property_.get()).size(), 3u);
    EXPECT_EQ(CurrentValue(), 3u);
    // Choices are never kept: the lookups find nothing.
    Variant id = NumberValue(VT_UI4, 3);
    Variant caption;
    EXPECT_EQ(property_->GetAttribute(AttrCaptionForValue, 0, &id, &caption), E_FAIL);
}

TEST_F(MasterAccessPathTest, ListSizesAndOrder)
{
    // The owning item alone: two empty arrays, the value stays 0.
    host_->ReplaceOut("GetItemIds", 0, test::NumberArray(VT_UI4, {1}));
    classtest::AttributeAnswer alone = classtest::GetAttribute(property_.get(), AttrChoices);
    EXPECT_EQ(alone.hr, S_OK);
    EXPECT_EQ(alone.first.vt, VT_ARRAY | VT_BSTR);
    EXPECT_EQ(ReadChoices(property_.get()).size(), 0u);
    EXPECT_EQ(CurrentValue(), 0u);

    // Without the owning item, the first n - 1 listed are the candidates.
    host_->ReplaceOut("GetItemIds", 0, test::NumberArray(VT_UI4, {4, 2, 3}));
    EXPECT_EQ(ReadChoices(property_.get()), Masters({{u"D", 4}, {u"B", 2}}));

    // Identifiers from another lower bound, of another 32-bit type.
    host_->ReplaceOut("GetItemIds", 0, test::NumberArray(VT_I4, {3, 1, 2}, 1));
    EXPECT_EQ(ReadChoices(property_.get()), Masters({{u"C", 3}, {u"B", 2}}));

    // An item listed twice is offered twice.
    host_->ReplaceOut("GetItemIds", 0, test::NumberArray(VT_UI4, {1, 2, 2}));
    EXPECT_EQ(ReadChoices(property_.get()), Masters({{u"B", 2}, {u"B", 2}}));

    // Ten items are looked at, eleven are too many.
    host_->AnswerNormally("GetItemIds");
    for (ULONG id = 5; id <= 10; ++id) {
        host_->AddItem(id, u"X" + std::u16string(1, static_cast<char16_t>(u'0' + id - 5)));
    }
    EXPECT_EQ(ReadChoices(property_.get()).size(), 9u);
    host_->AddItem(11, u"Y");
    Variant first = NumberValue(VT_I4, 7);
    Variant second = NumberValue(VT_I4, 8);
    EXPECT_EQ(property_->GetAttribute(AttrChoices, 0, &first, &second), E_FAIL);
    EXPECT_EQ(first.vt, VT_I4);
    EXPECT_EQ(second.vt, VT_I4);
}

struct BadListCase {
    const char* name;
    std::function<void(test::FakeHost&)> spoil;
    HRESULT hr;
    // Whether the failure comes before the caller's VARIANTs are emptied.
    bool untouched;
};

// Odd or failing answers of the item list end the choices cleanly: the
// HRESULT, no array handed out, the value unchanged, everything released.
TEST_F(MasterAccessPathTest, BadItemListsEndTheChoicesCleanly)
{
    const BadListCase cases[] = {
        {"channel refused", [](test::FakeHost& h) { h.Refuse(IHaxMloHostChannel::Iid); }, E_FAIL, true},
        {"item list fails", [](test::FakeHost& h) { h.FailAfterWriting("GetItemList", kHostFailure); }, kHostFailure,
         true},
        {"null item list", [](test::FakeHost& h) { h.providesItemList = false; }, E_FAIL, true},
        {"item list refused", [](test::FakeHost& h) { h.ItemListObject().SetAnswers(IHaxMloHostItemList::Iid, false); },
         E_FAIL, true},
        {"own identifier fails", [](test::FakeHost& h) { h.FailCall("Item.GetItemId", kHostFailure); }, kHostFailure,
         true},
        {"identifiers fail", [](test::FakeHost& h) { h.FailAfterWriting("GetItemIds", kHostFailure); }, kHostFailure,
         true},
        {"identifiers as text",
         [](test::FakeHost& h) {
             h.ReplaceOut("GetItemIds", 0, test::TextArray({u"1", u"2"}));
         },
         E_FAIL, true},
        {"identifiers not an array", [](test::FakeHost& h) { h.ReplaceOut("GetItemIds", 0, test::MakeText(u"2")); },
         E_FAIL, true},
        {"null identifier array", [](test::FakeHost& h) { h.ReplaceOut("GetItemIds", 0, test::NullArray(VT_UI4)); },
         E_FAIL, true},
        {"identity refused", [](test::FakeHost& h) { h.Refuse(IHaxMloHostItemIdentity::Iid); }, E_FAIL, false},
        {"identity fails", [](test::FakeHost& h) { h.FailCall("Identity.GetItemId", kHostFailure); }, kHostFailure,
         false},
        {"a missing item", [](test::FakeHost& h) { h.FindItem(3)->missing = true; }, E_FAIL, false},
        {"an item call fails", [](test::FakeHost& h) { h.FailAfterWriting("GetItem", kHostFailure); }, kHostFailure,
         false},
        {"a property object fails",
         [](test::FakeHost& h) { h.FailAfterWriting("Item3.GetPropertyObject", kHostFailure); }, kHostFailure, false},
        {"a property value fails",
         [](test::FakeHost& h) { h.FailAfterWriting("Item4.Property8.GetValue", kHostFailure); }, kHostFailure, false},
        {"a property object without the property interface",
         [](test::FakeHost& h) {
             h.FindItem(2)
                 ->Value(IHaxMloHostItemProperties::FollowsMaster)
                 ->object()
                 .SetAnswers(IID_IHaxMloProperty, false);
         },
         E_FAIL, false},
        {"a name that is no text",
         [](test::FakeHost& h) { h.FindItem(3)->SetValue(IHaxMloHostItemProperties::ItemName, test::MakeI4(3)); },
         E_FAIL, false},
    };
    for (const BadListCase& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        c.spoil(*host_);
        Variant first = NumberValue(VT_I4, 7);
        Variant second = NumberValue(VT_I4, 8);
        EXPECT_EQ(property_->GetAttribute(AttrChoices, 0, &first, &second), c.hr);
        EXPECT_EQ(first.vt, c.untouched ? VT_I4 : VT_EMPTY);
        EXPECT_EQ(second.vt, c.untouched ? VT_I4 : VT_EMPTY);
        host_->AnswerNormally("GetItem");
        EXPECT_EQ(CurrentValue(), 0u);
    }
}

TEST_F(MasterAccessPathTest, ChoicesOutOfMemory)
{
    test::ForEachAllocationFailure(
        [&] {
            Variant first;
            Variant second;
            return property_->GetAttribute(AttrChoices, 0, &first, &second);
        },
        [](HRESULT hr) { EXPECT_TRUE(Failed(hr)); });
    EXPECT_EQ(ReadChoices(property_.get()).size(), 3u);
}

TEST_F(MasterAccessPathTest, StoredNameResolvesOnceForGood)
{
    OwnFollows(true);
    Variant out;
    ASSERT_EQ(Parse(u"c", &out), S_OK);
    EXPECT_EQ(out.vt, VT_UI4);
    EXPECT_EQ(out.ulVal, 3u);
    // Resolved: names are no longer read, the output is the value held.
    ASSERT_EQ(Parse(u"B", &out), S_OK);
    EXPECT_EQ(out.ulVal, 3u);
    EXPECT_EQ(host_->CallCount("GetItemNamesAndIds"), 1);
    EXPECT_EQ(AssignmentText(), u"MasterAccessPath=\"C\"");
}

TEST_F(MasterAccessPathTest, UnknownNameWaitsForTheHost)
{
    OwnFollows(true);
    Variant out;
    ASSERT_EQ(Parse(u"E", &out), S_OK);
    EXPECT_EQ(out.ulVal, 0u);
    ASSERT_EQ(Put(out.ulVal).status.bVal, 0);
    EXPECT_EQ(CurrentValue(), 0u);
    // A second unknown name does not replace the pending one.
    ASSERT_EQ(Parse(u"F", &out), S_OK);
    host_->AddItem(6, u"F");
    EXPECT_EQ(CurrentValue(), 0u);
    host_->AddItem(5, u"e");
    EXPECT_EQ(CurrentValue(), 5u);
}

TEST_F(MasterAccessPathTest, PendingNameResolvesBeforeANewValueIsValidated)
{
    OwnFollows(true);
    Variant out;
    ASSERT_EQ(Parse(u"E", &out), S_OK);
    host_->AddItem(5, u"E");
    // Resolved inside PutValue, then replaced by the accepted new value,
    // which is now validated against the host's names.
    ASSERT_EQ(Put(4).status.bVal, 0);
    EXPECT_EQ(CurrentValue(), 4u);
    EXPECT_EQ(Put(99).hr, E_FAIL);
    EXPECT_EQ(CurrentValue(), 4u);
}

TEST_F(MasterAccessPathTest, LaterOfEqualNamesWins)
{
    OwnFollows(true);
    host_->AddItem(6, u"C");
    Variant out;
    ASSERT_EQ(Parse(u"C", &out), S_OK);
    EXPECT_EQ(out.ulVal, 6u);
}

TEST_F(MasterAccessPathTest, NotFollowingItemIgnoresNames)
{
    Variant out;
    ASSERT_EQ(Parse(u"C", &out), S_OK);
    EXPECT_EQ(out.ulVal, 0u);
    ASSERT_EQ(Parse(u"", &out), S_OK);
    EXPECT_EQ(host_->CallCount("GetItemNamesAndIds"), 0);
    EXPECT_EQ(AssignmentText(), u"");
    // No name was kept to resolve later.
    OwnFollows(true);
    EXPECT_EQ(CurrentValue(), 0u);
    EXPECT_EQ(host_->CallCount("GetItemNamesAndIds"), 0);
    // A following item needs a name.
    EXPECT_EQ(Parse(u"", &out), E_FAIL);
    BSTR none = nullptr;
    EXPECT_EQ(property_->ParseAssignment(nullptr, &none, &out), E_FAIL);
}

TEST_F(MasterAccessPathTest, AssignmentTextNamesTheMasterOfAFollowingItem)
{
    ASSERT_EQ(Put(3).status.bVal, 0);
    EXPECT_EQ(AssignmentText(), u"");
    OwnFollows(true);
    EXPECT_EQ(AssignmentText(), u"MasterAccessPath=\"C\"");
    // A master the host cannot name is not stored.
    Item(3).missing = true;
    EXPECT_EQ(AssignmentText(), u"");
    Item(3).missing = false;
    host_->FailCall("Item1.Property8.GetValue", kHostFailure);
    Bstr text;
    EXPECT_EQ(property_->GetAssignmentText(text.Out()), kHostFailure);
    EXPECT_FALSE(text.ok());
}

TEST_F(MasterAccessPathTest, UnresolvedObjectAcceptsEveryIdentifier)
{
    for (ULONG id : {0u, 4u, 99u, 0xFFFFFFFFu}) {
        classtest::PutAnswer answer = Put(id);
        EXPECT_EQ(answer.hr, S_OK);
        EXPECT_EQ(answer.status.bVal, 0);
    }
    EXPECT_EQ(host_->CallCount("GetItem"), 0);
}

TEST_F(MasterAccessPathTest, ResolvedObjectAcceptsNamedItems)
{
    Resolve();
    host_->AddItem(7, u"");
    Item(4).SetMaster(true, 1);
    struct Case {
        ULONG id;
        HRESULT hr;
        BYTE status;
    };
    // D is no choice (it follows A) but has a name; 7 has none; 9 is unknown.
    for (const Case& c : {Case{4, S_OK, 0}, Case{7, S_OK, 129}, Case{9, E_FAIL, 0}}) {
        SCOPED_TRACE(c.id);
        classtest::PutAnswer answer = Put(c.id);
        EXPECT_EQ(answer.hr, c.hr);
        if (c.hr == S_OK) {
            EXPECT_EQ(answer.status.bVal, c.status);
        }
    }
    EXPECT_EQ(CurrentValue(), 4u);
    host_->FailAfterWriting("GetItem", kHostFailure);
    EXPECT_EQ(Put(2).hr, kHostFailure);
}

struct BadNamesCase {
    const char* name;
    std::function<void(test::FakeHost&)> spoil;
    HRESULT hr;
};

// Resolution with odd answers: ParseValueText reports them and keeps no
// pending name; GetValue and GetDefinition go on with the value held.
TEST_F(MasterAccessPathTest, BadNameListsEndResolutionCleanly)
{
    const BadNamesCase cases[] = {
        {"names fail", [](test::FakeHost& h) { h.FailAfterWriting("GetItemNamesAndIds", kHostFailure); }, kHostFailure},
        {"names and identifiers differ in length",
         [](test::FakeHost& h) {
             h.ReplaceOut("GetItemNamesAndIds", 1, test::NumberArray(VT_UI4, {1, 2}));
         },
         E_FAIL},
        {"names not texts",
         [](test::FakeHost& h) {
             h.ReplaceOut("GetItemNamesAndIds", 0, test::NumberArray(VT_UI4, {1, 2, 3, 4}));
         },
         E_FAIL},
        {"null names", [](test::FakeHost& h) { h.ReplaceOut("GetItemNamesAndIds", 0, test::NullArray(VT_BSTR)); },
         E_FAIL},
        {"identifiers not an array", [](test::FakeHost& h) { h.ReplaceOut("GetItemNamesAndIds", 1, test::MakeI4(3)); },
         E_FAIL},
        {"item list refused", [](test::FakeHost& h) { h.ItemListObject().SetAnswers(IHaxMloHostItemList::Iid, false); },
         E_FAIL},
    };
    for (const BadNamesCase& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        OwnFollows(true);
        c.spoil(*host_);
        Variant out;
        EXPECT_EQ(Parse(u"C", &out), c.hr);
        EXPECT_EQ(out.vt, VT_EMPTY);
        Variant key;
        Variant value;
        Variant status;
        EXPECT_EQ(property_->GetDefinition(&key, &value, &status), S_OK);
        EXPECT_EQ(value.ulVal, 0u);
    }
}

TEST_F(MasterAccessPathTest, PendingNameOutOfMemory)
{
    OwnFollows(true);
    test::ForEachAllocationFailure(
        [&] {
            Bstr name = Bstr::Copy(u"MasterAccessPath");
            Bstr text = Bstr::Copy(u"Unknown");
            BSTR namePointer = name.get();
            BSTR textPointer = text.get();
            Variant out;
            return property_->ParseAssignment(&namePointer, &textPointer, &out);
        },
        [](HRESULT hr) { EXPECT_TRUE(Failed(hr)); });
    host_->AddItem(5, u"Unknown");
    EXPECT_EQ(CurrentValue(), 5u);
}

} // namespace
} // namespace corvane::properties
