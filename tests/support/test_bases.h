// Small concrete classes over each intermediate base, for the tests of the
// bases and the text conversions, with the fixture that proves a test frees
// every platform block it allocated.
#pragma once

#include "core/bases/address_property.h"
#include "core/bases/duration_property.h"
#include "core/bases/progid_property.h"
#include "core/bases/range_property.h"
#include "core/bases/switch_property.h"
#include "tests/support/allocation_checked_test.h"
#include "tests/support/test_properties.h"

#include <gtest/gtest.h>

namespace corvane::test {

// A VARIANT of type `vt` whose data bits are `bits` (no owned data).
inline VARIANT MakeScalar(VARTYPE vt, LONGLONG bits) noexcept
{
    VARIANT value;
    VariantInit(&value);
    value.vt = vt;
    value.llVal = bits;
    return value;
}

inline VARIANT MakeR8(double number) noexcept
{
    VARIANT value = MakeScalar(VT_R8, 0);
    value.dblVal = number;
    return value;
}

inline VARIANT MakeR4(float number) noexcept
{
    VARIANT value = MakeScalar(VT_R4, 0);
    value.fltVal = number;
    return value;
}

// `object` answers `iid`, and that interface leads back to the object's
// identity (the IUnknown of the object itself).
template <typename T> void ExpectInterfaceOfIdentity(const ComPtr<T>& object, REFIID iid)
{
    ComPtr<IUnknown> answered;
    ASSERT_EQ(object.As(iid, &answered), S_OK);
    ASSERT_TRUE(answered);
    ComPtr<IUnknown> fromAnswer;
    ASSERT_EQ(answered.As(IID_IUnknown, &fromAnswer), S_OK);
    ComPtr<IUnknown> fromObject;
    ASSERT_EQ(object.As(IID_IUnknown, &fromObject), S_OK);
    EXPECT_EQ(fromAnswer.get(), fromObject.get());
}

// "Timeout" with a default duration text ("5:00" unless given).
class TestDuration final : public Exposed<core::DurationProperty> {
public:
    explicit TestDuration(const OLECHAR* defaultText = u"5:00") noexcept
    {
        SetKeyName(u"Timeout");
        Value.bstrVal = SysAllocString(defaultText);
    }
    using DurationProperty::Milliseconds;
    using DurationProperty::ValidateValue;
};

// "Retries": a range of the given value type and bounds, default value 0.
class TestRange final : public Exposed<core::RangeProperty> {
public:
    TestRange(VARTYPE vt, LONGLONG minimum, LONGLONG maximum) noexcept
    {
        SetKeyName(u"Retries");
        Value.vt = vt;
        Value.llVal = 0;
        SetRange(minimum, maximum);
    }
    using RangeProperty::ValidateValue;
};

// "Enabled", with or without the built-in choices.
class TestSwitch final : public Exposed<core::SwitchProperty> {
public:
    TestSwitch() noexcept { SetKeyName(u"Enabled"); }
    explicit TestSwitch(bool addChoices) noexcept : Exposed(addChoices) { SetKeyName(u"Enabled"); }
    using SwitchProperty::ValidateValue;
};

// "DispatchProgId" with the empty default text.
class TestProgId final : public Exposed<core::ProgIdProperty> {
public:
    TestProgId() noexcept { SetKeyName(u"DispatchProgId"); }
    using ProgIdProperty::ValidateValue;
};

// "StartAddress" with an empty default text.
class TestAddress final : public Exposed<core::AddressProperty> {
public:
    TestAddress() noexcept
    {
        SetKeyName(u"StartAddress");
        Value.bstrVal = SysAllocString(u"");
    }
    using AddressProperty::ValidateValue;
};

} // namespace corvane::test
