// Helpers of the property-class tests: creating an object through the
// server's own creation path, and reading its values and attributes.
#pragma once

#include "core/object/property_object.h"
#include "server/class_table.h"
#include "server/instance_creation.h"
#include "tests/support/allocation_checked_test.h"
#include "tests/support/fake_host.h"

#include <corvane/platform/bstr.h>
#include <corvane/platform/com_ptr.h>
#include <corvane/platform/variant.h>

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace corvane::properties::classtest {

// The marker interface the tests give every object.
// {5B0C1C7E-3F7A-4E61-9D35-2A8E44C0B901}
inline constexpr IID kTestMarkerIid = {0x5B0C1C7E, 0x3F7A, 0x4E61, {0x9D, 0x35, 0x2A, 0x8E, 0x44, 0xC0, 0xB9, 0x01}};

using server::ConstructFunction;

// The name of a parameterised test's case: the `name` of its parameter.
template <typename Case> std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

template <typename T> core::PropertyObject* Construct() noexcept
{
    return server::ConstructProperty<T>();
}

// The identity the tests give every class: only its marker interface matters.
inline constexpr server::ClassIdentity kTestClass{
    .className = "TestClass",
    .keyName = "",
    .clsid = GUID_NULL,
    .progId = "",
    .scriptId = 0,
    .interfaceName = "ITestClass",
    .iid = kTestMarkerIid,
};

// A new object holding one reference, made as the server makes an instance
// of a class-table row (or null, with a test failure).
inline ComPtr<IHaxMloProperty> CreateProperty(ConstructFunction construct)
{
    ComPtr<IHaxMloProperty> property;
    EXPECT_EQ(server::CreateInstanceOf(construct(), kTestClass, nullptr, IID_IHaxMloProperty, property.OutVoid()),
              S_OK);
    return property;
}

template <typename T> ComPtr<IHaxMloProperty> Create()
{
    return CreateProperty(&Construct<T>);
}

inline Variant BstrValue(std::u16string_view text)
{
    Variant value;
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return value;
}

inline Variant NumberValue(VARTYPE type, LONGLONG number)
{
    Variant value;
    value.vt = type;
    value.llVal = number;
    if (type == VT_BOOL) {
        value.llVal = 0;
        value.boolVal = static_cast<VARIANT_BOOL>(number);
    }
    return value;
}

// The number a numeric or boolean VARIANT holds.
inline LONGLONG NumberOf(const VARIANT& value)
{
    switch (value.vt) {
    case VT_BOOL:
        return value.boolVal;
    case VT_UI1:
        return value.bVal;
    case VT_UI2:
        return value.uiVal;
    case VT_UI4:
        return value.ulVal;
    case VT_I4:
        return value.lVal;
    default:
        ADD_FAILURE() << "not a number: type " << value.vt;
        return -1;
    }
}

inline std::u16string TextOf(const VARIANT& value)
{
    return value.bstrVal ? std::u16string(value.bstrVal, SysStringLen(value.bstrVal)) : std::u16string();
}

// GetAttribute with an empty second VARIANT.
struct AttributeAnswer {
    HRESULT hr;
    Variant first;
    Variant second;
};

inline AttributeAnswer GetAttribute(IHaxMloProperty* property, LONG code)
{
    AttributeAnswer answer;
    answer.hr = property->GetAttribute(code, 0, &answer.first, &answer.second);
    return answer;
}

// ParseAssignment with copies of `name` and `text`.
inline HRESULT ParseAssignment(IHaxMloProperty* property, std::u16string_view name, std::u16string_view text,
                               VARIANT* out)
{
    Bstr nameCopy = Bstr::Copy(name);
    Bstr textCopy = Bstr::Copy(text);
    BSTR namePointer = nameCopy.get();
    BSTR textPointer = textCopy.get();
    return property->ParseAssignment(&namePointer, &textPointer, out);
}

inline HRESULT MatchName(IHaxMloProperty* property, std::u16string_view name)
{
    Bstr copy = Bstr::Copy(name);
    BSTR pointer = copy.get();
    return property->MatchName(&pointer);
}

struct PutAnswer {
    HRESULT hr;
    Variant status;
};

// PutValue of `value` (the caller's VARIANT, which a ProgID class rewrites).
inline PutAnswer PutValue(IHaxMloProperty* property, Variant& value)
{
    PutAnswer answer;
    answer.hr = property->PutValue(&value, &answer.status);
    return answer;
}

inline BYTE StatusByte(IHaxMloProperty* property)
{
    Variant key;
    Variant value;
    Variant status;
    EXPECT_EQ(property->GetDefinition(&key, &value, &status), S_OK);
    EXPECT_EQ(status.vt, VT_UI1);
    return status.bVal;
}

// One choice as the attribute 4 answer lists it.
struct Choice {
    std::u16string caption;
    VARTYPE type;
    LONGLONG number;
    bool operator==(const Choice&) const = default;
};

// The choice list through attribute 4; empty when the attribute fails.
inline std::vector<Choice> ReadChoices(IHaxMloProperty* property)
{
    std::vector<Choice> choices;
    AttributeAnswer answer = GetAttribute(property, AttrChoices);
    if (Failed(answer.hr)) {
        return choices;
    }
    EXPECT_EQ(answer.first.vt, VT_ARRAY | VT_BSTR);
    EXPECT_EQ(answer.second.vt, VT_ARRAY | VT_VARIANT);
    LONG upper = -1;
    LONG valuesUpper = -1;
    EXPECT_EQ(SafeArrayGetUBound(answer.first.parray, 1, &upper), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(answer.second.parray, 1, &valuesUpper), S_OK);
    EXPECT_EQ(upper, valuesUpper);
    for (LONG i = 0; i <= upper; ++i) {
        Bstr caption;
        Variant value;
        EXPECT_EQ(SafeArrayGetElement(answer.first.parray, &i, caption.Out()), S_OK);
        EXPECT_EQ(SafeArrayGetElement(answer.second.parray, &i, value.ptr()), S_OK);
        choices.push_back({std::u16string(caption.view()), value.vt, NumberOf(value)});
    }
    return choices;
}

// One object of the class under test, through `Interface`, beside the fake
// host; TearDown detaches it and checks that every host interface was
// released and every platform block freed.
template <typename Interface> class HostedPropertyTest : public test::AllocationCheckedTest {
protected:
    void TearDown() override
    {
        if (property_) {
            property_->Terminate();
            property_.Reset();
        }
        host_.ExpectAllReleased();
        AllocationCheckedTest::TearDown();
    }

    test::FakeHost host_;
    ComPtr<Interface> property_;
};

// A version-2 object of the class under test attached to the fake host.
class AttachedPropertyTest : public HostedPropertyTest<IHaxMloProperty> {
protected:
    // The object alone, for tests that attach it themselves (or never).
    void CreateDetached(ConstructFunction construct)
    {
        property_ = CreateProperty(construct);
        ASSERT_TRUE(property_);
    }
    void Attach(ConstructFunction construct)
    {
        CreateDetached(construct);
        ASSERT_TRUE(property_);
        ASSERT_EQ(property_->Initialize(host_.Site()), S_OK);
        host_.ClearLog();
    }
};

} // namespace corvane::properties::classtest
