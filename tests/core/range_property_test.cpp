#include "tests/support/test_bases.h"

#include <corvane/core/base_interfaces.h>
#include <corvane/core/property_interfaces.h>
#include <corvane/platform/variant.h>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

using RangePropertyTest = AllocationCheckedTest;

TEST_F(RangePropertyTest, BoundsAreInclusiveAndComparedByType)
{
    struct Case {
        VARTYPE vt;
        LONGLONG minimum;
        LONGLONG maximum;
        LONGLONG value;
        LONG status;
    };
    const Case cases[] = {
        {VT_UI1, 1, 10, 0, 129},
        {VT_UI1, 1, 10, 1, 0},
        {VT_UI1, 1, 10, 10, 0},
        {VT_UI1, 1, 10, 11, 129},
        {VT_UI1, 0, 255, 255, 0},
        {VT_UI1, -5, 5, 200, 129}, // the byte is unsigned, the bounds signed
        {VT_UI4, 100, 4000000000LL, 3999999999LL, 0},
        {VT_UI4, 100, 4000000000LL, 4000000000LL, 0},
        {VT_UI4, 100, 4000000000LL, 4000000001LL, 129},
        {VT_UI4, 100, 4000000000LL, 99, 129},
        {VT_UI4, 0, 4294967295LL, 4294967295LL, 0},
        {VT_I1, -5, 5, -5, 0},
        {VT_I1, -5, 5, -6, 129}, // the byte is signed
        {VT_I1, -5, 5, 5, 0},
        {VT_I2, -100, 100, -101, 129},
        {VT_I2, -100, 100, -100, 0},
        {VT_UI2, 0, 65535, 65535, 0},
        {VT_UI2, 0, 1000, 1001, 129},
        {VT_I4, -2147483648LL, -1, -2147483648LL, 0},
        {VT_I4, -2147483648LL, -1, 0, 129},
        // Types without a range are always rejected.
        {VT_INT, -10, 10, 0, 129},
        {VT_UINT, 0, 10, 1, 129},
        {VT_R8, 0, 10, 0, 129},
        {VT_BOOL, -1, 0, 0, 129},
    };
    for (const Case& c : cases) {
        const ComPtr<TestRange> range = NewProperty<TestRange>(c.vt, c.minimum, c.maximum);
        ASSERT_TRUE(range);
        const VARIANT value = MakeScalar(c.vt, c.value);
        LONG status = 77;
        EXPECT_EQ(range->ValidateValue(&value, &status), S_OK);
        EXPECT_EQ(status, c.status) << "vt " << c.vt << " value " << c.value;
    }
}

TEST_F(RangePropertyTest, PutValueStoresOnlyValuesInRange)
{
    const ComPtr<TestRange> range = NewProperty<TestRange>(VT_UI1, 1, 10);
    ASSERT_TRUE(range);
    VARIANT value = MakeScalar(VT_UI1, 7);
    Variant status;
    ASSERT_EQ(range->PutValue(&value, &status), S_OK);
    EXPECT_EQ(status.bVal, 0);
    value.bVal = 11;
    ASSERT_EQ(range->PutValue(&value, &status), S_OK);
    EXPECT_EQ(status.bVal, 129);
    Variant stored;
    ASSERT_EQ(range->GetValue(&stored), S_OK);
    EXPECT_EQ(stored.bVal, 7);

    const ComPtr<TestRange> integer = NewProperty<TestRange>(VT_INT, -10, 10);
    ASSERT_TRUE(integer);
    VARIANT zero = MakeScalar(VT_INT, 0);
    ASSERT_EQ(integer->PutValue(&zero, &status), S_OK);
    EXPECT_EQ(status.bVal, 129);
}

TEST_F(RangePropertyTest, ValidateNeedsBothPointers)
{
    const ComPtr<TestRange> range = NewProperty<TestRange>(VT_UI1, 1, 10);
    ASSERT_TRUE(range);
    const VARIANT value = MakeScalar(VT_UI1, 5);
    LONG status = 129;
    EXPECT_EQ(range->ValidateValue(nullptr, &status), E_FAIL);
    EXPECT_EQ(range->ValidateValue(&value, nullptr), E_FAIL);
}

TEST_F(RangePropertyTest, GetRangeReportsTheBoundsAndTheType)
{
    const ComPtr<TestRange> range = NewProperty<TestRange>(VT_UI4, 100, 4000000000LL);
    ASSERT_TRUE(range);
    ComPtr<IHaxMloRangeProperty> bounds;
    ASSERT_EQ(range.As(IID_IHaxMloRangeProperty, &bounds), S_OK);
    LONG minimum = 0;
    LONG maximum = 0;
    ULONG type = 0;
    ASSERT_EQ(bounds->GetRange(&minimum, &maximum, &type), S_OK);
    EXPECT_EQ(minimum, 100);
    EXPECT_EQ(static_cast<ULONG>(maximum), 4000000000u);
    EXPECT_EQ(type, static_cast<ULONG>(VT_UI4));

    EXPECT_EQ(bounds->GetRange(nullptr, &maximum, &type), E_FAIL);
    EXPECT_EQ(bounds->GetRange(&minimum, nullptr, &type), E_FAIL);
    EXPECT_EQ(bounds->GetRange(&minimum, &maximum, nullptr), E_FAIL);
}

TEST_F(RangePropertyTest, AnswersTheRangeInterfaceBesideThePropertyInterfaces)
{
    const ComPtr<TestRange> range = NewProperty<TestRange>(VT_UI1, 1, 10);
    ASSERT_TRUE(range);
    ComPtr<IHaxMloRangeProperty> bounds;
    ASSERT_EQ(range.As(IID_IHaxMloRangeProperty, &bounds), S_OK);
    ComPtr<IHaxMloProperty> property;
    ASSERT_EQ(bounds.As(IID_IHaxMloProperty, &property), S_OK);
    EXPECT_EQ(static_cast<IHaxMloProperty*>(range.get()), property.get());
    ComPtr<IUnknown> other;
    EXPECT_EQ(range.As(IID_IHaxMloSwitchProperty, &other), E_NOINTERFACE);
    EXPECT_EQ(range.As(IID_IHaxMloDurationProperty, &other), E_NOINTERFACE);
}

} // namespace
} // namespace corvane::test
