#include "tests/core/property_fixture.h"
#include "tests/support/test_bases.h"

#include <corvane/core/base_interfaces.h>
#include <corvane/core/property_interfaces.h>
#include <corvane/platform/bstr.h>
#include <corvane/platform/variant.h>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

using SwitchPropertyTest = AllocationCheckedTest;

TEST_F(SwitchPropertyTest, StartsFalseWithTheTwoBuiltInChoices)
{
    const ComPtr<TestSwitch> property = NewProperty<TestSwitch>();
    ASSERT_TRUE(property);
    EXPECT_EQ(property->ConstructionResult(), S_OK);
    Variant value;
    ASSERT_EQ(property->GetValue(&value), S_OK);
    EXPECT_EQ(value.vt, VT_BOOL);
    EXPECT_EQ(value.boolVal, VARIANT_FALSE);

    Variant captions;
    Variant values;
    ASSERT_EQ(property->GetAttribute(AttrChoices, 0, &captions, &values), S_OK);
    ASSERT_EQ(captions.vt, VT_ARRAY | VT_BSTR);
    ASSERT_EQ(values.vt, VT_ARRAY | VT_VARIANT);
    LONG upper = -1;
    ASSERT_EQ(SafeArrayGetUBound(values.parray, 1, &upper), S_OK);
    ASSERT_EQ(upper, 1);
    const VARIANT_BOOL expected[] = {VARIANT_TRUE, VARIANT_FALSE};
    for (LONG i = 0; i <= upper; ++i) {
        Bstr caption;
        ASSERT_EQ(SafeArrayGetElement(captions.parray, &i, caption.Out()), S_OK);
        EXPECT_EQ(caption.view(), u"");
        Variant choice;
        ASSERT_EQ(SafeArrayGetElement(values.parray, &i, choice.ptr()), S_OK);
        EXPECT_EQ(choice.vt, VT_BOOL);
        EXPECT_EQ(choice.boolVal, expected[i]);
    }
}

TEST_F(SwitchPropertyTest, LooksUpTheBuiltInChoices)
{
    const ComPtr<TestSwitch> property = NewProperty<TestSwitch>();
    ASSERT_TRUE(property);
    VARIANT wanted = MakeBool(false);
    Variant caption;
    ASSERT_EQ(property->GetAttribute(AttrCaptionForValue, 0, &wanted, &caption), S_OK);
    EXPECT_EQ(caption.vt, VT_BSTR);
    EXPECT_EQ(SysStringLen(caption.bstrVal), 0u);
}

TEST_F(SwitchPropertyTest, CanBeBuiltWithoutChoices)
{
    const ComPtr<TestSwitch> property = NewProperty<TestSwitch>(false);
    ASSERT_TRUE(property);
    Variant captions;
    Variant values;
    EXPECT_EQ(property->GetAttribute(AttrChoices, 0, &captions, &values), E_FAIL);
    Variant value;
    ASSERT_EQ(property->GetValue(&value), S_OK);
    EXPECT_EQ(value.vt, VT_BOOL);
    EXPECT_EQ(value.boolVal, VARIANT_FALSE);
}

TEST_F(SwitchPropertyTest, AcceptsEveryBoolean)
{
    const ComPtr<TestSwitch> property = NewProperty<TestSwitch>();
    ASSERT_TRUE(property);
    for (const VARIANT_BOOL bits : {VARIANT_TRUE, VARIANT_FALSE, VARIANT_BOOL{1}, VARIANT_BOOL{42}}) {
        VARIANT value = MakeScalar(VT_BOOL, bits);
        Variant status;
        ASSERT_EQ(property->PutValue(&value, &status), S_OK);
        EXPECT_EQ(status.bVal, 0);
    }
    VARIANT number;
    VariantInit(&number);
    number.vt = VT_I4;
    number.lVal = 1;
    Variant status;
    EXPECT_EQ(property->PutValue(&number, &status), E_FAIL);
    LONG verdict = 129;
    EXPECT_EQ(property->ValidateValue(&number, &verdict), S_OK);
    EXPECT_EQ(verdict, 0);
    EXPECT_EQ(property->ValidateValue(nullptr, &verdict), E_FAIL);
}

TEST_F(SwitchPropertyTest, AnswersTheSwitchMarker)
{
    const ComPtr<TestSwitch> property = NewProperty<TestSwitch>();
    ASSERT_TRUE(property);
    ExpectInterfaceOfIdentity(property, IID_IHaxMloSwitchProperty);
    ComPtr<IUnknown> other;
    EXPECT_EQ(property.As(IID_IHaxMloProgIdProperty, &other), E_NOINTERFACE);
}

TEST_F(SwitchPropertyTest, FailedAllocationWhileBuildingIsReportedAndLeaksNothing)
{
    ForEachAllocationFailure(
        [] {
            const ComPtr<TestSwitch> property = NewProperty<TestSwitch>();
            return property ? property->ConstructionResult() : E_OUTOFMEMORY;
        },
        [](HRESULT hr) { EXPECT_EQ(hr, E_OUTOFMEMORY); });
}

} // namespace
} // namespace corvane::test
