// The fake host itself: what it answers, logs and counts.
#include "tests/support/fake_host.h"
#include "tests/support/test_properties.h"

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
    EXPECT_NONFATAL_FAILURE(host.ExpectAllReleased(), "Site:IHaxMloHostSettings");
    settings.Reset();
    host.ExpectAllReleased();
    EXPECT_THAT(host.Queries(), ElementsAre("Site:IHaxMloHostSettings"));
}

TEST(FakeHostTest, RefusedInterfacesAndFailedCalls)
{
    FakeHost host;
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
    count = 0;
    EXPECT_EQ(addressing->GetRegisterCount(0, &count), E_ACCESSDENIED);
    EXPECT_EQ(count, 0u);
    host.FailCall("GetRegisterCount", S_OK);
    EXPECT_EQ(addressing->GetRegisterCount(0, &count), S_OK);
    EXPECT_EQ(host.CallCount("GetRegisterCount"), 3);
    addressing.Reset();
    host.ExpectAllReleased();
}

TEST(FakeHostTest, ItemsAnswerWithTheirPropertyObjects)
{
    FakeHost host;
    auto name = NewProperty<TestProperty>(VT_BSTR);
    FakeItem& item = host.AddItem(4, u"Four");
    item.SetProperty(IHaxMloHostItemProperties::ItemName, name->Identity());
    {
        ComPtr<IHaxMloHostChannel> channel;
        ASSERT_EQ(host::QueryHostInterface(host.Site(), &channel), S_OK);
        ComPtr<IUnknown> list;
        ASSERT_EQ(channel->GetItemList(list.Out()), S_OK);
        ComPtr<IHaxMloHostItemList> items;
        ASSERT_EQ(host::QueryHostInterface(list, &items), S_OK);
        Variant names, ids;
        ASSERT_EQ(items->GetItemNamesAndIds(&names, &ids), S_OK);
        EXPECT_EQ(names.vt, VT_ARRAY | VT_BSTR);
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
        EXPECT_EQ(items->GetItem(5, found.Out()), E_FAIL);
    }
    EXPECT_THAT(host.Calls(), ElementsAre("GetItemList()", "GetItemNamesAndIds()", "GetItem(4)",
                                          "Item4.GetPropertyObject(1)", "GetItem(5)"));
    host.ExpectAllReleased();
}

TEST(FakeHostTest, SettingsAnswerValueAndStatus)
{
    FakeHost host;
    host.SetSetting(IHaxMloHostSettings::MillisecondFormSetting, 150, 3);
    ComPtr<IHaxMloHostSettings> settings;
    ASSERT_EQ(host::QueryHostInterface(host.Site(), &settings), S_OK);
    Variant value, status;
    ASSERT_EQ(settings->GetSetting(3, 0, 4, &value, &status), S_OK);
    EXPECT_EQ(DescribeVariant(value), "VT_UI4 150");
    EXPECT_EQ(DescribeVariant(status), "VT_UI1 3");
    EXPECT_EQ(settings->GetSetting(3, 0, 9, value.Out(), status.Out()), E_FAIL);
}

} // namespace
} // namespace corvane::test
