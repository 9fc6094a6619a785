#include "oleaut_test_support.h"

#include <corvane/platform/bstr.h>
#include <corvane/platform/safe_array.h>
#include <corvane/platform/variant.h>

#include <array>

namespace corvane::test {
namespace {

using SafeArrayTest = AllocationCheckedTest;

TEST_F(SafeArrayTest, ElementTypesGiveSizeFeaturesAndVartype)
{
    struct Case {
        VARTYPE vt;
        UINT size;
        USHORT features;
    };
    const Case cases[] = {
        {VT_I1, 1, FADF_HAVEVARTYPE},
        {VT_UI1, 1, FADF_HAVEVARTYPE},
        {VT_I2, 2, FADF_HAVEVARTYPE},
        {VT_UI2, 2, FADF_HAVEVARTYPE},
        {VT_BOOL, 2, FADF_HAVEVARTYPE},
        {VT_I4, 4, FADF_HAVEVARTYPE},
        {VT_UI4, 4, FADF_HAVEVARTYPE},
        {VT_INT, 4, FADF_HAVEVARTYPE},
        {VT_UINT, 4, FADF_HAVEVARTYPE},
        {VT_R4, 4, FADF_HAVEVARTYPE},
        {VT_ERROR, 4, FADF_HAVEVARTYPE},
        {VT_R8, 8, FADF_HAVEVARTYPE},
        {VT_DATE, 8, FADF_HAVEVARTYPE},
        {VT_CY, 8, FADF_HAVEVARTYPE},
        {VT_I8, 8, FADF_HAVEVARTYPE},
        {VT_UI8, 8, FADF_HAVEVARTYPE},
        {VT_DECIMAL, 16, FADF_HAVEVARTYPE},
        {VT_BSTR, 8, FADF_HAVEVARTYPE | FADF_BSTR},
        {VT_VARIANT, 24, FADF_HAVEVARTYPE | FADF_VARIANT},
        {VT_UNKNOWN, 8, FADF_HAVEIID | FADF_UNKNOWN},
        {VT_DISPATCH, 8, FADF_HAVEIID | FADF_DISPATCH},
    };
    for (const Case& c : cases) {
        SafeArrayPtr array = SafeArrayPtr::Vector(c.vt, 3);
        ASSERT_TRUE(array.ok()) << c.vt;
        EXPECT_EQ(SafeArrayGetElemsize(array.get()), c.size) << c.vt;
        EXPECT_EQ(array.get()->fFeatures, c.features) << c.vt;
        VARTYPE vt = VT_EMPTY;
        ASSERT_EQ(SafeArrayGetVartype(array.get(), &vt), S_OK);
        EXPECT_EQ(vt, c.vt);
        EXPECT_EQ(SafeArrayGetDim(array.get()), 1u);
    }
}

TEST_F(SafeArrayTest, InterfaceArraysCarryTheirIid)
{
    SafeArrayPtr array = SafeArrayPtr::Vector(VT_DISPATCH, 1);
    GUID iid{};
    ASSERT_EQ(SafeArrayGetIID(array.get(), &iid), S_OK);
    EXPECT_TRUE(IsEqualIID(iid, IID_IDispatch));
    SafeArrayPtr texts = SafeArrayPtr::Vector(VT_BSTR, 1);
    EXPECT_EQ(SafeArrayGetIID(texts.get(), &iid), E_INVALIDARG);
}

TEST_F(SafeArrayTest, UnsupportedTypesAndShapesGiveNull)
{
    SAFEARRAYBOUND bound{2, 0};
    for (const VARTYPE vt : {VARTYPE{VT_EMPTY}, VARTYPE{VT_NULL}, VARTYPE{15}, VARTYPE{VT_RECORD}, VARTYPE{VT_VOID},
                             VARTYPE{VT_ARRAY | VT_I4}, VARTYPE{VT_BYREF | VT_I4}}) {
        EXPECT_EQ(SafeArrayCreate(vt, 1, &bound), nullptr) << vt;
    }
    EXPECT_EQ(SafeArrayCreate(VT_I4, 0, &bound), nullptr);
    EXPECT_EQ(SafeArrayCreate(VT_I4, 1, nullptr), nullptr);
    SAFEARRAYBOUND huge[] = {{0xFFFFFFFF, 0}, {0xFFFFFFFF, 0}, {0xFFFFFFFF, 0}};
    EXPECT_EQ(SafeArrayCreate(VT_VARIANT, 3, huge), nullptr);
}

TEST_F(SafeArrayTest, BoundsCountDimensionsFromOne)
{
    SAFEARRAYBOUND bounds[] = {{2, -1}, {3, 10}, {0, 5}};
    SafeArrayPtr array(SafeArrayCreate(VT_I4, 3, bounds));
    ASSERT_TRUE(array.ok());
    EXPECT_EQ(SafeArrayGetDim(array.get()), 3u);
    // Stored last dimension first.
    EXPECT_EQ(array.get()->rgsabound[0].lLbound, 5);

    struct Case {
        UINT dim;
        LONG lower;
        LONG upper;
    };
    for (const Case c : {Case{1, -1, 0}, Case{2, 10, 12}, Case{3, 5, 4}}) {
        LONG lower = 0;
        LONG upper = 0;
        ASSERT_EQ(SafeArrayGetLBound(array.get(), c.dim, &lower), S_OK);
        ASSERT_EQ(SafeArrayGetUBound(array.get(), c.dim, &upper), S_OK);
        EXPECT_EQ(lower, c.lower) << c.dim;
        EXPECT_EQ(upper, c.upper) << c.dim;
    }
    LONG bound = 0;
    EXPECT_EQ(SafeArrayGetLBound(array.get(), 0, &bound), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayGetUBound(array.get(), 4, &bound), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayGetLBound(nullptr, 1, &bound), E_INVALIDARG);
    EXPECT_EQ(SafeArrayGetUBound(array.get(), 1, nullptr), E_INVALIDARG);
}

TEST_F(SafeArrayTest, ElementsOfSeveralDimensionsAreDistinct)
{
    SAFEARRAYBOUND bounds[] = {{3, 1}, {2, -2}};
    SafeArrayPtr array(SafeArrayCreate(VT_I4, 2, bounds));
    for (LONG i = 1; i <= 3; ++i) {
        for (LONG j = -2; j <= -1; ++j) {
            LONG indices[] = {i, j};
            LONG value = i * 100 + j;
            ASSERT_EQ(SafeArrayPutElement(array.get(), indices, &value), S_OK);
        }
    }
    for (LONG i = 1; i <= 3; ++i) {
        for (LONG j = -2; j <= -1; ++j) {
            LONG indices[] = {i, j};
            LONG value = 0;
            ASSERT_EQ(SafeArrayGetElement(array.get(), indices, &value), S_OK);
            EXPECT_EQ(value, i * 100 + j);
        }
    }
    // The first index varies fastest in memory.
    const auto* data = static_cast<const LONG*>(array.get()->pvData);
    EXPECT_EQ(data[1], 2 * 100 - 2);
    EXPECT_EQ(data[3], 1 * 100 - 1);
}

TEST_F(SafeArrayTest, IndexOutsideTheBoundsIsRejected)
{
    SAFEARRAYBOUND bounds[] = {{2, 0}, {2, 3}};
    SafeArrayPtr array(SafeArrayCreate(VT_I2, 2, bounds));
    SHORT value = 1;
    const std::array<std::array<LONG, 2>, 5> outside = {{{-1, 3}, {2, 3}, {0, 2}, {0, 5}, {0x7FFFFFFF, -0x7FFFFFFF}}};
    for (auto indices : outside) {
        EXPECT_EQ(SafeArrayPutElement(array.get(), indices.data(), &value), DISP_E_BADINDEX);
        EXPECT_EQ(SafeArrayGetElement(array.get(), indices.data(), &value), DISP_E_BADINDEX);
    }
    EXPECT_EQ(array.get()->cLocks, 0u);

    SafeArrayPtr empty = SafeArrayPtr::Vector(VT_I2, 0);
    LONG index = 0;
    EXPECT_EQ(SafeArrayGetElement(empty.get(), &index, &value), DISP_E_BADINDEX);
}

TEST_F(SafeArrayTest, NullArgumentsOfElementAccess)
{
    SafeArrayPtr array = SafeArrayPtr::Vector(VT_I4, 1);
    LONG index = 0;
    LONG value = 0;
    EXPECT_EQ(SafeArrayGetElement(nullptr, &index, &value), E_INVALIDARG);
    EXPECT_EQ(SafeArrayGetElement(array.get(), nullptr, &value), E_INVALIDARG);
    EXPECT_EQ(SafeArrayGetElement(array.get(), &index, nullptr), E_INVALIDARG);
    EXPECT_EQ(SafeArrayPutElement(array.get(), &index, nullptr), E_INVALIDARG);
    VARTYPE vt = 0;
    EXPECT_EQ(SafeArrayGetVartype(nullptr, &vt), E_INVALIDARG);
    EXPECT_EQ(SafeArrayGetVartype(array.get(), nullptr), E_INVALIDARG);
    EXPECT_EQ(SafeArrayGetDim(nullptr), 0u);
    EXPECT_EQ(SafeArrayGetElemsize(nullptr), 0u);
}

TEST_F(SafeArrayTest, BstrElementsAreCopiedInAndOut)
{
    SafeArrayPtr array = SafeArrayPtr::Vector(VT_BSTR, 2);
    LONG index = 0;
    Bstr text = Bstr::Copy(u"Primary");
    ASSERT_EQ(SafeArrayPutElement(array.get(), &index, text.get()), S_OK);
    const auto* stored = static_cast<const BSTR*>(array.get()->pvData);
    EXPECT_NE(stored[0], text.get());

    Bstr out;
    ASSERT_EQ(SafeArrayGetElement(array.get(), &index, out.Out()), S_OK);
    EXPECT_EQ(out.view(), u"Primary");
    EXPECT_NE(out.get(), stored[0]);

    // Putting an element onto itself and putting null both work.
    ASSERT_EQ(SafeArrayPutElement(array.get(), &index, stored[0]), S_OK);
    EXPECT_EQ(std::u16string_view(stored[0], SysStringLen(stored[0])), u"Primary");
    ASSERT_EQ(SafeArrayPutElement(array.get(), &index, nullptr), S_OK);
    EXPECT_EQ(stored[0], nullptr);
}

TEST_F(SafeArrayTest, VariantElementsAreCopiedInAndOut)
{
    SafeArrayPtr array = SafeArrayPtr::Vector(VT_VARIANT, 1);
    LONG index = 0;
    Variant value = MakeText(u"choice");
    ASSERT_EQ(SafeArrayPutElement(array.get(), &index, &value), S_OK);
    VARIANT out; // left uninitialised: the element is copied over it
    out.vt = 0xFFFF;
    ASSERT_EQ(SafeArrayGetElement(array.get(), &index, &out), S_OK);
    Variant owned = Variant::Attach(out);
    EXPECT_EQ(owned.vt, VT_BSTR);
    EXPECT_NE(owned.bstrVal, value.bstrVal);
    EXPECT_EQ(BstrView(owned.bstrVal), u"choice");

    VARIANT bad;
    VariantInit(&bad);
    bad.vt = VT_VOID;
    EXPECT_EQ(SafeArrayPutElement(array.get(), &index, &bad), DISP_E_BADVARTYPE);
    EXPECT_EQ(static_cast<const VARIANT*>(array.get()->pvData)->vt, VT_BSTR);
}

TEST_F(SafeArrayTest, InterfaceElementsAreCounted)
{
    CountedUnknown first;
    CountedUnknown second;
    {
        SafeArrayPtr array = SafeArrayPtr::Vector(VT_UNKNOWN, 1);
        LONG index = 0;
        ASSERT_EQ(SafeArrayPutElement(array.get(), &index, static_cast<IUnknown*>(&first)), S_OK);
        EXPECT_EQ(first.ReferenceCount(), 2u);
        IUnknown* out = nullptr;
        ASSERT_EQ(SafeArrayGetElement(array.get(), &index, &out), S_OK);
        EXPECT_EQ(out, &first);
        EXPECT_EQ(first.ReferenceCount(), 3u);
        out->Release();
        ASSERT_EQ(SafeArrayPutElement(array.get(), &index, static_cast<IUnknown*>(&second)), S_OK);
        EXPECT_EQ(first.ReferenceCount(), 1u);
        EXPECT_EQ(second.ReferenceCount(), 2u);
    }
    EXPECT_EQ(second.ReferenceCount(), 1u);
}

TEST_F(SafeArrayTest, DestroyReleasesEveryElement)
{
    CountedUnknown object;
    SafeArrayPtr array = SafeArrayPtr::Vector(VT_VARIANT, 3);
    LONG index = 0;
    Variant text = MakeText(u"x");
    ASSERT_EQ(SafeArrayPutElement(array.get(), &index, &text), S_OK);
    index = 1;
    Variant unknown = UnknownVariant(&object);
    ASSERT_EQ(SafeArrayPutElement(array.get(), &index, &unknown), S_OK);
    unknown.Clear();
    EXPECT_EQ(object.ReferenceCount(), 2u);
    EXPECT_EQ(SafeArrayDestroy(array.Detach()), S_OK);
    EXPECT_EQ(object.ReferenceCount(), 1u);
    EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);
}

TEST_F(SafeArrayTest, LockedArrayCannotBeDestroyedOrResized)
{
    SafeArrayPtr array = SafeArrayPtr::Vector(VT_I4, 2);
    void* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(array.get(), &data), S_OK);
    EXPECT_EQ(data, array.get()->pvData);
    EXPECT_EQ(SafeArrayDestroy(array.get()), DISP_E_ARRAYISLOCKED);
    SAFEARRAYBOUND bound{4, 0};
    EXPECT_EQ(SafeArrayRedim(array.get(), &bound), DISP_E_ARRAYISLOCKED);
    ASSERT_EQ(SafeArrayLock(array.get()), S_OK);
    ASSERT_EQ(SafeArrayUnlock(array.get()), S_OK);
    ASSERT_EQ(SafeArrayUnaccessData(array.get()), S_OK);
    EXPECT_EQ(SafeArrayUnlock(array.get()), E_UNEXPECTED);
    EXPECT_EQ(SafeArrayLock(nullptr), E_INVALIDARG);
    EXPECT_EQ(SafeArrayAccessData(array.get(), nullptr), E_INVALIDARG);
}

TEST_F(SafeArrayTest, CopyIsDeep)
{
    EXPECT_EQ(SafeArrayCopy(nullptr, nullptr), E_INVALIDARG);
    SAFEARRAY sentinel{};
    SAFEARRAY* none = &sentinel;
    EXPECT_EQ(SafeArrayCopy(nullptr, &none), S_OK);
    EXPECT_EQ(none, nullptr);

    SAFEARRAYBOUND bounds[] = {{2, 1}, {2, 7}};
    SafeArrayPtr source(SafeArrayCreate(VT_BSTR, 2, bounds));
    LONG indices[] = {2, 8};
    Bstr text = Bstr::Copy(u"Secondary");
    ASSERT_EQ(SafeArrayPutElement(source.get(), indices, text.get()), S_OK);
    ASSERT_EQ(SafeArrayLock(source.get()), S_OK);

    SafeArrayPtr copy;
    ASSERT_EQ(SafeArrayCopy(source.get(), copy.Out()), S_OK);
    ASSERT_EQ(SafeArrayUnlock(source.get()), S_OK);
    EXPECT_EQ(copy.get()->cLocks, 0u);
    EXPECT_EQ(copy.get()->fFeatures, source.get()->fFeatures);
    VARTYPE vt = VT_EMPTY;
    ASSERT_EQ(SafeArrayGetVartype(copy.get(), &vt), S_OK);
    EXPECT_EQ(vt, VT_BSTR);
    LONG lower = 0;
    ASSERT_EQ(SafeArrayGetLBound(copy.get(), 2, &lower), S_OK);
    EXPECT_EQ(lower, 7);
    Bstr out;
    ASSERT_EQ(SafeArrayGetElement(copy.get(), indices, out.Out()), S_OK);
    EXPECT_EQ(out.view(), u"Secondary");
    EXPECT_NE(static_cast<BSTR*>(copy.get()->pvData)[3], static_cast<BSTR*>(source.get()->pvData)[3]);
}

TEST_F(SafeArrayTest, RedimGrowsWithZerosAndShrinksFreeing)
{
    CountedUnknown object;
    SafeArrayPtr array = SafeArrayPtr::Vector(VT_UNKNOWN, 1);
    LONG index = 0;
    ASSERT_EQ(SafeArrayPutElement(array.get(), &index, static_cast<IUnknown*>(&object)), S_OK);

    SAFEARRAYBOUND grown{4, 0};
    ASSERT_EQ(SafeArrayRedim(array.get(), &grown), S_OK);
    const auto* data = static_cast<IUnknown* const*>(array.get()->pvData);
    EXPECT_EQ(data[0], &object);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(data[i], nullptr);
    }
    EXPECT_EQ(object.ReferenceCount(), 2u);

    SAFEARRAYBOUND none{0, 0};
    ASSERT_EQ(SafeArrayRedim(array.get(), &none), S_OK);
    EXPECT_EQ(object.ReferenceCount(), 1u);
    LONG upper = 0;
    ASSERT_EQ(SafeArrayGetUBound(array.get(), 1, &upper), S_OK);
    EXPECT_EQ(upper, -1);
    ASSERT_EQ(SafeArrayRedim(array.get(), &grown), S_OK);
    EXPECT_EQ(static_cast<IUnknown* const*>(array.get()->pvData)[0], nullptr);
    EXPECT_EQ(SafeArrayRedim(nullptr, &grown), E_INVALIDARG);
    EXPECT_EQ(SafeArrayRedim(array.get(), nullptr), E_INVALIDARG);
}

TEST_F(SafeArrayTest, RedimChangesTheLastDimensionOnly)
{
    SAFEARRAYBOUND bounds[] = {{2, 0}, {2, 0}};
    SafeArrayPtr array(SafeArrayCreate(VT_I4, 2, bounds));
    for (LONG i = 0; i < 2; ++i) {
        for (LONG j = 0; j < 2; ++j) {
            LONG indices[] = {i, j};
            LONG value = 10 * i + j + 1;
            ASSERT_EQ(SafeArrayPutElement(array.get(), indices, &value), S_OK);
        }
    }
    SAFEARRAYBOUND last{3, 1};
    ASSERT_EQ(SafeArrayRedim(array.get(), &last), S_OK);
    LONG lower = 0;
    LONG upper = 0;
    ASSERT_EQ(SafeArrayGetLBound(array.get(), 2, &lower), S_OK);
    ASSERT_EQ(SafeArrayGetUBound(array.get(), 2, &upper), S_OK);
    EXPECT_EQ(lower, 1);
    EXPECT_EQ(upper, 3);
    ASSERT_EQ(SafeArrayGetUBound(array.get(), 1, &upper), S_OK);
    EXPECT_EQ(upper, 1);
    // The data stays where it was: now indexed from 1 in the last dimension.
    LONG indices[] = {1, 2};
    LONG value = 0;
    ASSERT_EQ(SafeArrayGetElement(array.get(), indices, &value), S_OK);
    EXPECT_EQ(value, 12);
    LONG fresh[] = {1, 3};
    ASSERT_EQ(SafeArrayGetElement(array.get(), fresh, &value), S_OK);
    EXPECT_EQ(value, 0);
}

TEST_F(SafeArrayTest, WrapperOwnsTheArray)
{
    SafeArrayPtr array = SafeArrayPtr::Vector(VT_BSTR, 2);
    ASSERT_TRUE(array.ok());
    SafeArrayPtr moved = std::move(array);
    EXPECT_FALSE(array.ok());
    EXPECT_TRUE(moved.ok());
    moved.Reset(SafeArrayCreateVector(VT_I4, 0, 1));
    EXPECT_EQ(SafeArrayGetElemsize(moved.get()), 4u);
}

} // namespace
} // namespace corvane::test
