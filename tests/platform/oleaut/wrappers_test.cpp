// The counted pointer and the HRESULT helpers.
#include "oleaut_test_support.h"

#include <corvane/platform/com_ptr.h>
#include <corvane/platform/hresult.h>

namespace corvane::test {
namespace {

TEST(ComPtrTest, CountsReferences)
{
    CountedUnknown object;
    {
        ComPtr<IUnknown> first(&object);
        EXPECT_EQ(object.ReferenceCount(), 2u);
        ComPtr<IUnknown> second = first;
        EXPECT_EQ(object.ReferenceCount(), 3u);
        ComPtr<IUnknown> third = std::move(second);
        EXPECT_FALSE(second);
        EXPECT_EQ(object.ReferenceCount(), 3u);
        ComPtr<IUnknown> queried;
        ASSERT_EQ(first.As(IID_IUnknown, &queried), S_OK);
        EXPECT_EQ(object.ReferenceCount(), 4u);
        EXPECT_EQ(first.As(IID_IDispatch, &queried), E_NOINTERFACE);
        EXPECT_FALSE(queried);
        EXPECT_EQ(object.ReferenceCount(), 3u);
    }
    EXPECT_EQ(object.ReferenceCount(), 1u);
    ComPtr<IUnknown> adopted = ComPtr<IUnknown>::Attach(&object);
    EXPECT_EQ(adopted.Detach(), &object);
    EXPECT_EQ(object.ReferenceCount(), 1u);
    ComPtr<IUnknown> empty;
    ComPtr<IUnknown> out;
    EXPECT_EQ(empty.As(IID_IUnknown, &out), E_POINTER);
}

TEST(HresultTest, NamesWellKnownCodes)
{
    struct Case {
        HRESULT hr;
        std::string_view name;
    };
    const Case cases[] = {
        {S_OK, "S_OK"},
        {E_FAIL, "E_FAIL"},
        {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
        {DISP_E_BADINDEX, "DISP_E_BADINDEX"},
        {CO_E_CLASSSTRING, "CO_E_CLASSSTRING"},
        {REGDB_E_CLASSNOTREG, "REGDB_E_CLASSNOTREG"},
        {MakeHresult(0x80001234), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HresultName(c.hr), c.name);
    }
}

HRESULT FailsAt(int step, int* reached)
{
    for (int i = 0; i < 3; ++i) {
        CORVANE_RETURN_IF_FAILED(i == step ? E_FAIL : S_FALSE);
        *reached = i;
    }
    return S_OK;
}

TEST(HresultTest, DescribesNamedAndUnnamedCodes)
{
    EXPECT_STREQ(DescribeHresult(CLASS_E_CLASSNOTAVAILABLE).c_str(), "CLASS_E_CLASSNOTAVAILABLE");
    EXPECT_STREQ(DescribeHresult(MakeHresult(0x80001234)).c_str(), "0x80001234");
    EXPECT_STREQ(DescribeHresult(S_FALSE).c_str(), "S_FALSE");
}

TEST(HresultTest, ReturnIfFailedStopsAtTheFirstFailure)
{
    int reached = -1;
    EXPECT_EQ(FailsAt(1, &reached), E_FAIL);
    EXPECT_EQ(reached, 0);
    EXPECT_EQ(FailsAt(5, &reached), S_OK);
    EXPECT_EQ(reached, 2);
    EXPECT_EQ(HresultFromWin32(ERROR_INSUFFICIENT_BUFFER), MakeHresult(0x8007007A));
}

} // namespace
} // namespace corvane::test
