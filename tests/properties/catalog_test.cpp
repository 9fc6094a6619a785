// The catalogue classes created from their C++ classes, as the class table
// creates them, with a marker interface of the test's own.
#include "tests/properties/catalog_rows.h"
#include "tests/support/test_bases.h"

#include <corvane/platform/alloc.h>

#include <cstdint>
#include <string>

namespace corvane::properties::classtest {

CreatedProperty CreateForRow(const ExpectedRow& row)
{
    return {CreateProperty(row.construct), kTestMarkerIid};
}

} // namespace corvane::properties::classtest

namespace corvane::properties::classtest {
namespace {

class ConstructionFailureTest : public test::AllocationCheckedTest,
                                public ::testing::WithParamInterface<ExpectedRow> {};

// Every allocation a constructor makes can fail; each failure must show in
// the construction result (or as no object), never as a half-filled record.
TEST_P(ConstructionFailureTest, EveryAllocationFailureIsReported)
{
    const std::uint64_t before = CorvaneAllocationCount();
    delete GetParam().construct();
    const auto allocations = static_cast<std::uint32_t>(CorvaneAllocationCount() - before);
    ASSERT_GT(allocations, 0u);
    for (std::uint32_t n = 1; n <= allocations; ++n) {
        CorvaneFailAllocationAfter(n, FALSE);
        core::PropertyObject* object = GetParam().construct();
        CorvaneFailAllocationAfter(0, FALSE);
        if (object != nullptr) {
            EXPECT_EQ(object->ConstructionResult(), E_OUTOFMEMORY) << "allocation " << n;
            delete object;
        }
    }
}

std::string ClassName(const ::testing::TestParamInfo<ExpectedRow>& row)
{
    return row.param.className;
}

INSTANTIATE_TEST_SUITE_P(EveryClass, ConstructionFailureTest, ::testing::ValuesIn(ExpectedCatalog()), ClassName);

} // namespace
} // namespace corvane::properties::classtest
