// The catalogue classes created from their C++ classes, as the class table
// creates them, with a marker interface of the test's own.
#include "tests/properties/catalogue_rows.h"
#include "tests/support/test_bases.h"
#include "tests/support/test_properties.h"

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

// The text ids show through the interface only as empty texts, so the
// record itself is read to tell one id from another.
using Record = test::Exposed<core::PropertyObject>;

class RecordTest : public test::AllocationCheckedTest, public ::testing::WithParamInterface<ExpectedRow> {};

TEST_P(RecordTest, ConstructorFillsTheRecordFromTheRow)
{
    const ExpectedRow& row = GetParam();
    core::PropertyObject* object = row.construct();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->*&Record::DisplayNameId, row.displayNameId);
    EXPECT_EQ(object->*&Record::DescriptionId, row.descriptionId);
    EXPECT_EQ(object->*&Record::HelpContext, row.helpContext);
    EXPECT_EQ(object->*&Record::CategoryId, row.categoryId);
    EXPECT_EQ(object->*&Record::ClassFlag, row.classFlag);
    EXPECT_EQ(object->*&Record::ApplicableDefault, row.applicable);
    EXPECT_FALSE(object->*&Record::HostFlag);
    EXPECT_FALSE(object->*&Record::HostNoteFlag);
    EXPECT_EQ(object->*&Record::PlatformMask, 0);
    EXPECT_EQ(object->*&Record::Index, 0xFFFFFFFFu);
    EXPECT_EQ((object->*&Record::HelpFile).view(), u"Quillmark.chm");
    delete object;
}

class ConstructionFailureTest : public test::AllocationCheckedTest,
                                public ::testing::WithParamInterface<ExpectedRow> {};

// Every allocation a constructor makes can fail; each failure must show in
// the construction result (or as no object), never as a half-filled record.
TEST_P(ConstructionFailureTest, EveryAllocationFailureIsReported)
{
    test::ForEachAllocationFailure(
        [&] {
            core::PropertyObject* object = GetParam().construct();
            const HRESULT hr = object != nullptr ? object->ConstructionResult() : E_OUTOFMEMORY;
            delete object;
            return hr;
        },
        [](HRESULT hr) { EXPECT_EQ(hr, E_OUTOFMEMORY); });
}

INSTANTIATE_TEST_SUITE_P(EveryClass, RecordTest, ::testing::ValuesIn(ExpectedCatalogue()), ClassName);
INSTANTIATE_TEST_SUITE_P(EveryClass, ConstructionFailureTest, ::testing::ValuesIn(ExpectedCatalogue()), ClassName);

} // namespace
} // namespace corvane::properties::classtest
