#include "oleaut_test_support.h"

#include <corvane/platform/bstr.h>
#include <corvane/platform/safe_array.h>
#include <corvane/platform/variant.h>

#include <cstring>

namespace corvane::test {
namespace {

using VariantTest = AllocationCheckedTest;

TEST_F(VariantTest, InitSetsOnlyTheType)
{
    VARIANT value;
    std::memset(&value, 0xAB, sizeof(value));
    VariantInit(&value);
    EXPECT_EQ(value.vt, VT_EMPTY);
    EXPECT_EQ(value.wReserved1, 0xABAB);
    EXPECT_EQ(value.lVal, static_cast<LONG>(0xABABABAB));
}

TEST_F(VariantTest, ScalarTypesCopyTheirValue)
{
    struct Case {
        VARTYPE vt;
        LONGLONG bits;
    };
    const Case cases[] = {
        {VT_EMPTY, 0}, {VT_NULL, 0},     {VT_I2, -2},     {VT_I4, 123456},        {VT_R4, 0x3F800000},
        {VT_R8, 1},    {VT_CY, 1234500}, {VT_DATE, 2},    {VT_ERROR, 0x80004005}, {VT_BOOL, -1},
        {VT_I1, -7},   {VT_UI1, 200},    {VT_UI2, 65535}, {VT_UI4, 0xFFFFFFFF},   {VT_I8, -9000000000},
        {VT_UI8, 1},   {VT_INT, -1},     {VT_UINT, 7},
    };
    for (const Case& c : cases) {
        VARIANT source;
        VariantInit(&source);
        source.vt = c.vt;
        source.llVal = c.bits;
        Variant copy;
        ASSERT_EQ(VariantCopy(&copy, &source), S_OK) << c.vt;
        EXPECT_EQ(copy.vt, c.vt);
        EXPECT_EQ(copy.llVal, c.bits) << c.vt;
        EXPECT_EQ(VariantClear(&source), S_OK);
    }
}

TEST_F(VariantTest, BstrIsCopiedDeeply)
{
    Variant source = MakeText(u"COM1");
    Variant copy;
    ASSERT_EQ(copy.CopyFrom(source), S_OK);
    EXPECT_EQ(copy.vt, VT_BSTR);
    EXPECT_NE(copy.bstrVal, source.bstrVal);
    EXPECT_EQ(BstrView(copy.bstrVal), u"COM1");
}

TEST_F(VariantTest, NullBstrCopiesAsEmptyText)
{
    Variant source;
    source.vt = VT_BSTR;
    source.bstrVal = nullptr;
    Variant copy;
    ASSERT_EQ(copy.CopyFrom(source), S_OK);
    EXPECT_EQ(copy.vt, VT_BSTR);
    EXPECT_EQ(SysStringLen(copy.bstrVal), 0u);
}

TEST_F(VariantTest, InterfacesAreCountedOnCopyAndClear)
{
    for (const VARTYPE vt : {VARTYPE{VT_UNKNOWN}, VARTYPE{VT_DISPATCH}}) {
        CountedUnknown object;
        {
            Variant source = UnknownVariant(&object, vt);
            Variant copy;
            ASSERT_EQ(copy.CopyFrom(source), S_OK);
            EXPECT_EQ(copy.punkVal, &object);
            EXPECT_EQ(object.ReferenceCount(), 3u);
        }
        EXPECT_EQ(object.ReferenceCount(), 1u);
    }
}

TEST_F(VariantTest, NullInterfaceCopiesAndClears)
{
    Variant source;
    source.vt = VT_UNKNOWN;
    source.punkVal = nullptr;
    Variant copy;
    EXPECT_EQ(copy.CopyFrom(source), S_OK);
    EXPECT_EQ(copy.punkVal, nullptr);
}

TEST_F(VariantTest, ArrayIsCopiedDeeply)
{
    Variant source;
    source.vt = VT_ARRAY | VT_BSTR;
    source.parray = SafeArrayCreateVector(VT_BSTR, 0, 2);
    LONG index = 1;
    Bstr text = Bstr::Copy(u"RTU");
    ASSERT_EQ(SafeArrayPutElement(source.parray, &index, text.get()), S_OK);

    Variant copy;
    ASSERT_EQ(copy.CopyFrom(source), S_OK);
    EXPECT_EQ(copy.vt, VT_ARRAY | VT_BSTR);
    ASSERT_NE(copy.parray, source.parray);
    Bstr element;
    ASSERT_EQ(SafeArrayGetElement(copy.parray, &index, element.Out()), S_OK);
    EXPECT_EQ(element.view(), u"RTU");
}

TEST_F(VariantTest, ByrefIsCopiedShallowAndOwnsNothing)
{
    LONG target = 5;
    Variant source;
    source.vt = VT_BYREF | VT_I4;
    source.plVal = &target;
    Variant copy;
    ASSERT_EQ(copy.CopyFrom(source), S_OK);
    EXPECT_EQ(copy.plVal, &target);

    BSTR text = SysAllocString(u"kept");
    Variant reference;
    reference.vt = VT_BYREF | VT_BSTR;
    reference.pbstrVal = &text;
    EXPECT_EQ(reference.Clear(), S_OK);
    EXPECT_EQ(reference.vt, VT_EMPTY);
    EXPECT_EQ(BstrView(text), u"kept");
    SysFreeString(text);
}

TEST_F(VariantTest, BadTypesAreRejectedAndNothingChanges)
{
    const VARTYPE bad[] = {15,
                           VT_VOID,
                           VT_HRESULT,
                           VT_PTR,
                           VT_LPSTR,
                           VT_RECORD,
                           0x0FFF,
                           VT_BYREF | VT_EMPTY,
                           VT_ARRAY | VT_NULL,
                           0x1000 | VT_I4,
                           0x8000 | VT_I4};
    for (const VARTYPE vt : bad) {
        VARIANT value;
        VariantInit(&value);
        value.vt = vt;
        value.llVal = 42;
        EXPECT_EQ(VariantClear(&value), DISP_E_BADVARTYPE) << vt;
        EXPECT_EQ(value.vt, vt);
        EXPECT_EQ(value.llVal, 42);

        Variant destination;
        destination.vt = VT_I4;
        destination.lVal = 9;
        EXPECT_EQ(VariantCopy(&destination, &value), DISP_E_BADVARTYPE) << vt;
        EXPECT_EQ(destination.vt, VT_I4);
    }
}

TEST_F(VariantTest, NullArguments)
{
    VARIANT value;
    VariantInit(&value);
    EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
    EXPECT_EQ(VariantCopy(nullptr, &value), E_INVALIDARG);
    EXPECT_EQ(VariantCopy(&value, nullptr), E_INVALIDARG);
    VariantInit(nullptr);
}

TEST_F(VariantTest, CopyClearsTheDestinationFirst)
{
    CountedUnknown object;
    Variant destination = UnknownVariant(&object);
    Variant source;
    source.vt = VT_I4;
    source.lVal = 3;
    ASSERT_EQ(VariantCopy(&destination, &source), S_OK);
    EXPECT_EQ(object.ReferenceCount(), 1u);
    EXPECT_EQ(destination.vt, VT_I4);
}

TEST_F(VariantTest, SelfCopyKeepsTheValue)
{
    Variant value = MakeText(u"same");
    ASSERT_EQ(VariantCopy(&value, &value), S_OK);
    EXPECT_EQ(BstrView(value.bstrVal), u"same");
}

TEST_F(VariantTest, CopyFromAnElementOfTheDestinationsArray)
{
    Variant destination;
    destination.vt = VT_ARRAY | VT_VARIANT;
    destination.parray = SafeArrayCreateVector(VT_VARIANT, 0, 1);
    Variant element = MakeText(u"inner");
    LONG index = 0;
    ASSERT_EQ(SafeArrayPutElement(destination.parray, &index, &element), S_OK);

    const auto* inner = static_cast<const VARIANT*>(destination.parray->pvData);
    ASSERT_EQ(VariantCopy(&destination, inner), S_OK);
    EXPECT_EQ(destination.vt, VT_BSTR);
    EXPECT_EQ(BstrView(destination.bstrVal), u"inner");
}

TEST_F(VariantTest, LockedArrayIsNotCleared)
{
    Variant value;
    value.vt = VT_ARRAY | VT_I4;
    value.parray = SafeArrayCreateVector(VT_I4, 0, 3);
    ASSERT_EQ(SafeArrayLock(value.parray), S_OK);
    EXPECT_EQ(VariantClear(&value), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(value.vt, VT_ARRAY | VT_I4);

    Variant source;
    source.vt = VT_I2;
    EXPECT_EQ(VariantCopy(&value, &source), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(value.vt, VT_ARRAY | VT_I4);
    ASSERT_EQ(SafeArrayUnlock(value.parray), S_OK);
}

TEST_F(VariantTest, WrapperMovesAttachesAndDetaches)
{
    Variant first = MakeText(u"a");
    Variant second = std::move(first);
    EXPECT_EQ(first.vt, VT_EMPTY);
    EXPECT_EQ(second.vt, VT_BSTR);

    VARIANT raw;
    second.Detach(&raw);
    EXPECT_EQ(second.vt, VT_EMPTY);
    Variant owner = Variant::Attach(raw);
    EXPECT_EQ(raw.vt, VT_EMPTY);
    EXPECT_EQ(owner.vt, VT_BSTR);
    first = std::move(owner);
    EXPECT_EQ(first.vt, VT_BSTR);
}

// The wrapper clears a VARIANT that holds no resource without calling
// VariantClear; for every type it must answer as VariantClear does.
TEST_F(VariantTest, WrapperClearAnswersAsVariantClearForEveryType)
{
    for (unsigned type = 0; type <= 0xFFFF; ++type) {
        const auto vt = static_cast<VARTYPE>(type);
        if (!HoldsNoResource(vt)) {
            continue;
        }
        VARIANT plain{};
        plain.vt = vt;
        Variant wrapped;
        wrapped.vt = vt;
        EXPECT_EQ(wrapped.Clear(), VariantClear(&plain)) << type;
        EXPECT_EQ(wrapped.vt, plain.vt) << type;
    }
    // Everything that owns something, and every type VariantClear refuses,
    // goes to VariantClear.
    for (const VARTYPE owning : {VARTYPE{VT_BSTR}, VARTYPE{VT_UNKNOWN}, VARTYPE{VT_DISPATCH}, VARTYPE{VT_ARRAY | VT_I4},
                                 VARTYPE{VT_BYREF | VT_I4}, VARTYPE{15}, VARTYPE{24}}) {
        EXPECT_FALSE(HoldsNoResource(owning)) << owning;
    }
}

} // namespace
} // namespace corvane::test
