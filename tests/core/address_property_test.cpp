#include "tests/support/fake_host.h"
#include "tests/support/test_bases.h"

#include <corvane/platform/variant.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string_view>

namespace corvane::test {
namespace {

using ::testing::Contains;

class AddressPropertyTest : public AllocationCheckedTest {
protected:
    void SetUp() override
    {
        AllocationCheckedTest::SetUp();
        property = NewProperty<TestAddress>();
        ASSERT_TRUE(property);
    }
    void TearDown() override
    {
        if (property) {
            property->Terminate();
        }
        property.Reset();
        host.ExpectAllReleased();
        AllocationCheckedTest::TearDown();
    }
    void Attach()
    {
        ASSERT_EQ(property->Initialize(host.Site()), S_OK);
        host.ClearLog();
    }
    // PutValue with `text`: its result, and the status byte in `status`.
    HRESULT Put(const OLECHAR* text, Variant* status)
    {
        Variant value = MakeText(text);
        return property->PutValue(&value, status->Out());
    }

    FakeHost host;
    ComPtr<TestAddress> property;
};

TEST_F(AddressPropertyTest, WithoutSiteANonEmptyAddressCannotBeJudged)
{
    Variant status;
    EXPECT_EQ(Put(u"40001", &status), E_FAIL);
    EXPECT_EQ(status.vt, VT_EMPTY);
    EXPECT_EQ(Put(u"", &status), S_OK);
    EXPECT_EQ(status.bVal, 129);
    EXPECT_TRUE(host.Calls().empty());
}

TEST_F(AddressPropertyTest, EmptyDefaultIsRejectedWithoutAskingTheHost)
{
    ASSERT_EQ(property->Initialize(host.Site()), S_OK);
    Variant key;
    Variant value;
    Variant status;
    ASSERT_EQ(property->GetDefinition(&key, &value, &status), S_OK);
    EXPECT_EQ(status.bVal, 129);
    EXPECT_EQ(host.CallCount("CheckAddress"), 0);
}

TEST_F(AddressPropertyTest, HostDecidesOnEveryNonEmptyAddress)
{
    Attach();
    host.acceptsAddress = [](std::u16string_view address) { return address == u"40001"; };
    Variant status;
    ASSERT_EQ(Put(u"40001", &status), S_OK);
    EXPECT_EQ(status.bVal, 0);
    EXPECT_THAT(host.Calls(), Contains("CheckAddress(\"40001\")"));
    ASSERT_EQ(Put(u"X99", &status), S_OK);
    EXPECT_EQ(status.bVal, 129);
    EXPECT_EQ(host.CallCount("CheckAddress"), 2);
    EXPECT_EQ(std::u16string_view(property->Value.bstrVal), u"40001");
    EXPECT_EQ(host.References(IHaxMloHostDeviceAddressing::Iid), 0);
}

TEST_F(AddressPropertyTest, HostWithoutTheAddressingInterfaceFails)
{
    Attach();
    host.Refuse(IHaxMloHostDeviceAddressing::Iid);
    Variant status;
    EXPECT_EQ(Put(u"40001", &status), E_FAIL);
    EXPECT_EQ(status.vt, VT_EMPTY);
}

TEST_F(AddressPropertyTest, FailingHostCallIsPassedOn)
{
    Attach();
    host.FailCall("CheckAddress", E_UNEXPECTED);
    Variant status;
    EXPECT_EQ(Put(u"40001", &status), E_UNEXPECTED);
    EXPECT_EQ(status.vt, VT_EMPTY);
    EXPECT_EQ(host.References(IHaxMloHostDeviceAddressing::Iid), 0);
}

TEST_F(AddressPropertyTest, ValidatorRefusesOtherTypes)
{
    Attach();
    const VARIANT number = MakeI4(40001);
    LONG status = 0;
    EXPECT_EQ(property->ValidateValue(&number, &status), E_FAIL);
    EXPECT_EQ(status, 129);
    EXPECT_EQ(property->ValidateValue(nullptr, &status), E_FAIL);
    EXPECT_EQ(property->ValidateValue(&number, nullptr), E_FAIL);
    Variant nullText;
    nullText.vt = VT_BSTR;
    nullText.bstrVal = nullptr;
    status = 0;
    EXPECT_EQ(property->ValidateValue(&nullText, &status), S_OK);
    EXPECT_EQ(status, 129);
    EXPECT_EQ(host.CallCount("CheckAddress"), 0);
}

} // namespace
} // namespace corvane::test
