// Every allocation of a copy or a resize is made to fail in turn; each
// failure must leave nothing allocated and a well-defined result.
#include "oleaut_test_support.h"

#include <corvane/platform/bstr.h>
#include <corvane/platform/safe_array.h>
#include <corvane/platform/variant.h>

#include <functional>

namespace corvane::test {
namespace {

class FaultInjectionTest : public AllocationCheckedTest {
protected:
    // A VARIANT array of texts, interfaces and a nested text array.
    void SetUp() override
    {
        AllocationCheckedTest::SetUp();
        Fill();
        liveBefore_ = CorvaneLiveAllocations();
        refsBefore_ = object_.ReferenceCount();
    }

    void Fill()
    {
        source_.vt = VT_ARRAY | VT_VARIANT;
        source_.parray = SafeArrayCreateVector(VT_VARIANT, 0, 3);
        ASSERT_NE(source_.parray, nullptr);
        LONG index = 0;
        Variant text = MakeText(u"IpAddress");
        ASSERT_EQ(SafeArrayPutElement(source_.parray, &index, &text), S_OK);
        index = 1;
        Variant unknown = UnknownVariant(&object_);
        ASSERT_EQ(SafeArrayPutElement(source_.parray, &index, &unknown), S_OK);
        index = 2;
        Variant nested;
        nested.vt = VT_ARRAY | VT_BSTR;
        nested.parray = SafeArrayCreateVector(VT_BSTR, 0, 2);
        for (LONG i = 0; i < 2; ++i) {
            Bstr caption = Bstr::Copy(u"caption");
            ASSERT_EQ(SafeArrayPutElement(nested.parray, &i, caption.get()), S_OK);
        }
        ASSERT_EQ(SafeArrayPutElement(source_.parray, &index, &nested), S_OK);
    }

    void TearDown() override
    {
        source_.Clear();
        AllocationCheckedTest::TearDown();
    }

    // Runs `attempt` with the nth allocation failing for n = 1, 2, ... until
    // it succeeds; `check` sees each failed attempt's result.
    void FailEachAllocation(const std::function<HRESULT()>& attempt, const std::function<void()>& check)
    {
        for (std::uint32_t n = 1; n < 100; ++n) {
            CorvaneFailAllocationAfter(n, FALSE);
            const HRESULT hr = attempt();
            CorvaneFailAllocationAfter(0, FALSE);
            if (Succeeded(hr)) {
                EXPECT_GT(n, 1u) << "the operation allocated nothing";
                return;
            }
            EXPECT_EQ(hr, E_OUTOFMEMORY) << "allocation " << n;
            check();
            EXPECT_EQ(CorvaneLiveAllocations(), liveBefore_) << "allocation " << n;
            EXPECT_EQ(object_.ReferenceCount(), refsBefore_) << "allocation " << n;
        }
        FAIL() << "never succeeded";
    }

    CountedUnknown object_;
    Variant source_;
    std::int64_t liveBefore_ = 0;
    ULONG refsBefore_ = 0;
};

TEST_F(FaultInjectionTest, VariantCopyLeavesTheDestinationEmpty)
{
    Variant destination;
    FailEachAllocation(
        [&] {
            destination.vt = VT_I4;
            return VariantCopy(&destination, &source_);
        },
        [&] { EXPECT_EQ(destination.vt, VT_EMPTY); });
    EXPECT_EQ(destination.vt, VT_ARRAY | VT_VARIANT);
}

TEST_F(FaultInjectionTest, VariantCopyOfATextLeavesTheDestinationEmpty)
{
    Variant text = MakeText(u"Timeout");
    liveBefore_ = CorvaneLiveAllocations();
    Variant destination;
    FailEachAllocation([&] { return VariantCopy(&destination, &text); }, [&] { EXPECT_EQ(destination.vt, VT_EMPTY); });
}

TEST_F(FaultInjectionTest, SafeArrayCopyGivesNull)
{
    SAFEARRAY* copy = nullptr;
    FailEachAllocation([&] { return SafeArrayCopy(source_.parray, &copy); }, [&] { EXPECT_EQ(copy, nullptr); });
    EXPECT_EQ(SafeArrayDestroy(copy), S_OK);
}

TEST_F(FaultInjectionTest, SafeArrayRedimKeepsTheArray)
{
    SAFEARRAYBOUND grown{6, 0};
    FailEachAllocation([&] { return SafeArrayRedim(source_.parray, &grown); },
                       [&] {
                           LONG upper = 0;
                           ASSERT_EQ(SafeArrayGetUBound(source_.parray, 1, &upper), S_OK);
                           EXPECT_EQ(upper, 2);
                           const auto* data = static_cast<const VARIANT*>(source_.parray->pvData);
                           EXPECT_EQ(data[0].vt, VT_BSTR);
                           EXPECT_EQ(data[2].vt, VT_ARRAY | VT_BSTR);
                       });
    LONG upper = 0;
    ASSERT_EQ(SafeArrayGetUBound(source_.parray, 1, &upper), S_OK);
    EXPECT_EQ(upper, 5);
}

TEST_F(FaultInjectionTest, SafeArrayCreateFailsCleanly)
{
    SAFEARRAY* array = nullptr;
    FailEachAllocation(
        [&] {
            array = SafeArrayCreateVector(VT_BSTR, 0, 4);
            return array ? S_OK : E_OUTOFMEMORY;
        },
        [] {});
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST_F(FaultInjectionTest, ElementAccessFailsCleanly)
{
    LONG index = 0;
    VARIANT out;
    FailEachAllocation([&] { return SafeArrayGetElement(source_.parray, &index, &out); },
                       [&] { EXPECT_EQ(out.vt, VT_EMPTY); });
    VariantClear(&out);

    Variant replacement = MakeText(u"Port");
    liveBefore_ = CorvaneLiveAllocations();
    index = 2;
    FailEachAllocation(
        [&] { return SafeArrayPutElement(source_.parray, &index, &replacement); },
        [&] { EXPECT_EQ(static_cast<const VARIANT*>(source_.parray->pvData)[2].vt, VT_ARRAY | VT_BSTR); });
}

TEST(AllocatorTest, StickyFailureLastsUntilSwitchedOff)
{
    CorvaneFailAllocationAfter(2, TRUE);
    void* first = CorvaneAlloc(8);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(CorvaneAlloc(8), nullptr);
    EXPECT_EQ(CorvaneAlloc(8), nullptr);
    EXPECT_EQ(CorvaneRealloc(first, 16), nullptr);
    CorvaneFailAllocationAfter(0, FALSE);
    void* second = CorvaneAlloc(8);
    EXPECT_NE(second, nullptr);
    CorvaneFree(first);
    CorvaneFree(second);
}

TEST(AllocatorTest, CountsBlocksAndAllocations)
{
    const std::int64_t live = CorvaneLiveAllocations();
    const std::uint64_t count = CorvaneAllocationCount();
    void* block = CorvaneAlloc(0);
    ASSERT_NE(block, nullptr);
    block = CorvaneRealloc(block, 64);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(CorvaneLiveAllocations(), live + 1);
    EXPECT_EQ(CorvaneAllocationCount(), count + 2);
    CorvaneFree(block);
    CorvaneFree(nullptr);
    EXPECT_EQ(CorvaneLiveAllocations(), live);
}

} // namespace
} // namespace corvane::test
