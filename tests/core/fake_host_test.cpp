// The fake host itself: what it answers, logs and counts.
#include "tests/support/fake_host.h"
#include "tests/support/test_properties.h"
#include "tests/support/text_variant.h"

#include <corvane/platform/bstr.h>

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>

namespace corvane::test {
namespace {

using ::testing::ElementsAre;

TEST(FakeHostTest, UnreleasedReferenceIsReported)
{
    FakeHost host;
    ComPtr<IHaxMloHostSettings> settings;
    ASSERT_EQ(host::QueryHostInterface(host.Site(), &settings), S_OK);
    EXPECT_EQ(host.References(IHaxMloHostSettings::Iid), 1);
    // Catches the failure that the check is meant to raise, and itself fails if none comes or if
    // its message does not name the object and the interface still held.
    EXPECT_NONFATAL_FAILURE(host.ExpectAllReleased(), "Site:IHaxMloHostSettings");
    settings.Reset();
    host.ExpectAllReleased();
    // Queries are logged as object and interface. The single entry shows that neither the release
    // nor the two balance checks asked for anything.
    EXPECT_THAT(host.Queries(), ElementsAre("Site:IHaxMloHostSettings"));
}

TEST(FakeHostTest, RefusedInterfacesAndFailedCalls)
{
    FakeHost host;
    // Has to be set before the query. The helper then reports E_FAIL and leaves the pointer empty.
    host.Refuse(IHaxMloHostPorts::Iid);
    ComPtr<IHaxMloHostPorts> ports;
    EXPECT_EQ(host::QueryHostInterface(host.Site(), &ports), E_FAIL);
    EXPECT_FALSE(ports);

    host.registerCount = 16;
    ComPtr<IHaxMloHostDeviceAddressing> addressing;
    ASSERT_EQ(host::QueryHostInterface(host.Site(), &addressing), S_OK);
    ULONG count = 0;
    EXPECT_EQ(addressing->GetRegisterCount(0, &count), S_OK);
    EXPECT_EQ(count, 16u);
    host.FailCall("GetRegisterCount", E_ACCESSDENIED);
    // Cleared because the earlier call left 16 here; the check below could not tell an old value
    // from a newly written one.
    count = 0;
    EXPECT_EQ(addressing->GetRegisterCount(0, &count), E_ACCESSDENIED);
    EXPECT_EQ(count, 0u);
    // Setting S_OK lifts the failure again. The count below is 3, so the refused call was recorded
    // as well.
    host.FailCall("GetRegisterCount", S_OK);
    EXPECT_EQ(addressing->GetRegisterCount(0, &count), S_OK);
    EXPECT_EQ(host.CallCount("GetRegisterCount"), 3);
    // The reference must be gone before the balance is checked, since the local pointer would
    // otherwise live until the end of the test.
    addressing.Reset();
    host.ExpectAllReleased();
}

TEST(FakeHostTest, ItemsAnswerWithTheirPropertyObjects)
{
    FakeHost host;
    auto name = NewProperty<TestProperty>(VT_BSTR);
    FakeItem& item = host.AddItem(4, u"Four");
    // The item hands out the property object by number. ItemName appears as 1 in the log below.
    item.SetProperty(IHaxMloHostItemProperties::ItemName, name->Identity());
    {
        // This inner block ends the life of all interface pointers before ExpectAllReleased runs.
        ComPtr<IHaxMloHostChannel> channel;
        ASSERT_EQ(host::QueryHostInterface(host.Site(), &channel), S_OK);
        ComPtr<IUnknown> list;
        ASSERT_EQ(channel->GetItemList(list.Out()), S_OK);
        ComPtr<IHaxMloHostItemList> items;
        ASSERT_EQ(host::QueryHostInterface(list, &items), S_OK);
        Variant names, ids;
        ASSERT_EQ(items->GetItemNamesAndIds(&names, &ids), S_OK);
        EXPECT_EQ(names.vt, VT_ARRAY | VT_BSTR);
        // The array of ids starts at index 0, and its elements are read into a ULONG.
        LONG first = 0;
        ULONG id = 0;
        ASSERT_EQ(SafeArrayGetElement(ids.parray, &first, &id), S_OK);
        EXPECT_EQ(id, 4u);
        ComPtr<IUnknown> found;
        ASSERT_EQ(items->GetItem(4, found.Out()), S_OK);
        ComPtr<IHaxMloHostItemProperties> properties;
        ASSERT_EQ(host::QueryHostInterface(found, &properties), S_OK);
        ComPtr<IUnknown> property;
        ASSERT_EQ(properties->GetPropertyObject(IHaxMloHostItemProperties::ItemName, property.Out()), S_OK);
        EXPECT_EQ(property.get(), name->Identity());
        // Only item 4 exists, so 5 fails, but the call still appears in the log.
        EXPECT_EQ(items->GetItem(5, found.Out()), E_FAIL);
    }
    EXPECT_THAT(host.Calls(), ElementsAre("GetItemList()", "GetItemNamesAndIds()", "GetItem(4)",
                                          "Item4.GetPropertyObject(1)", "GetItem(5)"));
    host.ExpectAllReleased();
}

TEST(FakeHostTest, SettingsAnswerValueAndStatus)
{
    FakeHost host;
    // Sets value 150 and status 3. The third argument of GetSetting picks the setting: 4 finds
    // this one, and 9, which was not set, fails.
    host.SetSetting(IHaxMloHostSettings::MillisecondFormSetting, 150, 3);
    ComPtr<IHaxMloHostSettings> settings;
    ASSERT_EQ(host::QueryHostInterface(host.Site(), &settings), S_OK);
    Variant value, status;
    ASSERT_EQ(settings->GetSetting(3, 0, 4, &value, &status), S_OK);
    EXPECT_EQ(DescribeVariant(value), "VT_UI4 150");
    EXPECT_EQ(DescribeVariant(status), "VT_UI1 3");
    EXPECT_EQ(settings->GetSetting(3, 0, 9, value.Out(), status.Out()), E_FAIL);
}

TEST(FakeHostTest, OddAnswersReplaceOutArgumentsAndFailAfterWriting)
{
    FakeHost host;
    // The regular answers: two ports with the ids 1 and 2. The replacements below cover them for a
    // while, and the last step returns to them.
    host.ports = {{u"A", 1}, {u"B", 2}};
    ComPtr<IHaxMloHostPorts> ports;
    ASSERT_EQ(host::QueryHostInterface(host.Site(), &ports), S_OK);

    // Names and ids of different lengths, the ids from index 1.
    host.ReplaceOut("GetPortList", 0, TextArray({u"A", u"B", u"C"}));
    host.ReplaceOut("GetPortList", 1, NumberArray(VT_I4, {7, 8}, 1));
    Variant names, ids;
    ASSERT_EQ(ports->GetPortList(&names, &ids), S_OK);
    LONG upper = 0;
    ASSERT_EQ(SafeArrayGetUBound(names.parray, 1, &upper), S_OK);
    EXPECT_EQ(upper, 2);
    // The replaced ids start at index 1, so 7 stands there and 8 at index 2. The names start at 0,
    // and their upper bound of 2 means three elements.
    LONG index = 1;
    LONG id = 0;
    ASSERT_EQ(SafeArrayGetElement(ids.parray, &index, &id), S_OK);
    EXPECT_EQ(id, 7);

    // A wrong VARTYPE and a null array.
    host.ReplaceOut("GetPortList", 0, MakeText(u"A"));
    host.ReplaceOut("GetPortList", 1, NullArray(VT_I4));
    ASSERT_EQ(ports->GetPortList(names.Out(), ids.Out()), S_OK);
    EXPECT_EQ(DescribeVariant(names), "VT_BSTR \"A\"");
    EXPECT_EQ(ids.vt, VT_ARRAY | VT_I4);
    EXPECT_EQ(ids.parray, nullptr);

    // A text written, then a failure; a null text written with success.
    host.FailAfterWriting("GetPortText", E_UNEXPECTED);
    Bstr text;
    // The text is filled in although the call fails, so a caller still has to free it. The Bstr
    // does that here.
    EXPECT_EQ(ports->GetPortText(2, 0, text.Out()), E_UNEXPECTED);
    EXPECT_EQ(text.view(), u"B");
    host.AnswerNormally("GetPortText");
    // A plain VARIANT is enough, since a null text owns nothing that would have to be cleared.
    VARIANT nullText;
    VariantInit(&nullText);
    nullText.vt = VT_BSTR;
    nullText.bstrVal = nullptr;
    host.ReplaceOut("GetPortText", 0, nullText);
    EXPECT_EQ(ports->GetPortText(1, 0, text.Out()), S_OK);
    EXPECT_EQ(text.get(), nullptr);

    // An in/out name replaced by the host, and a number written before failing.
    host.ReplaceOut("GetPortId", 0, MakeText(u"Other"));
    host.FailAfterWriting("GetPortId", E_FAIL);
    // The name goes in and may come back as a different string. It is therefore passed as a raw
    // BSTR and attached only after the call, so that the string which came back is the one freed.
    BSTR inOut = SysAllocString(u"B");
    EXPECT_EQ(ports->GetPortId(&inOut, &id), E_FAIL);
    const Bstr name = Bstr::Attach(inOut);
    // 2 is the id of B, so the lookup used the name passed in, and the replacement took effect
    // afterwards.
    EXPECT_EQ(id, 2);
    EXPECT_EQ(name.view(), u"Other");

    host.AnswerNormally("GetPortList");
    ASSERT_EQ(ports->GetPortList(names.Out(), ids.Out()), S_OK);
    EXPECT_EQ(ids.vt, VT_ARRAY | VT_I4);
    ASSERT_EQ(SafeArrayGetUBound(ids.parray, 1, &upper), S_OK);
    // Back to the two regular ports at indexes 0 and 1.
    EXPECT_EQ(upper, 1);
    ports.Reset();
    host.ExpectAllReleased();
}

} // namespace
} // namespace corvane::test
