// Every catalogue class attached to a host that answers oddly: each host
// method the class calls, in turn, fails, succeeds without writing, fails
// after writing, writes values of the wrong type (nulls, arrays without an
// array, arrays of the wrong size or bounds), or calls back into the
// property while it asks; and the items follow each other's master in a
// cycle. Every operation ends, releases every host interface and frees
// every block.
#include "tests/properties/allocation_sweep.h"
#include "tests/properties/catalogue_rows.h"
#include "tests/properties/odd_host.h"

#include <set>
#include <string>

namespace corvane::properties::classtest {
namespace {

// The operations every case runs, each result ignored: only the way each
// ends (no crash, nothing held, nothing leaked) is checked.
void RunOperations(IHaxMloProperty* property, const ExpectedRow& row)
{
    Variant key, value, status;
    property->GetDefinition(&key, &value, &status);
    Bstr text;
    property->GetAssignmentText(text.Out());
    Variant current;
    property->GetValue(&current);
    Variant parsed;
    ParseAssignment(property, row.keyName, current.vt == VT_BSTR ? TextOf(current) : u"1", &parsed);
    PutValue(property, current);
    Variant other = BstrValue(u"Other");
    PutValue(property, other);
    Variant notified;
    Variant again;
    property->GetValue(&again);
    property->SetValueAndNotify(&again, &notified);
    LONG revalidated = 0;
    property->RevalidateValue(&revalidated);
    for (LONG code = AttrDisplayName; code <= AttrHostNote; ++code) {
        Variant first, second;
        property->GetAttribute(code, 0, &first, &second);
    }
}

// The methods a class calls of a furnished host, from the call log.
std::set<std::string> MethodsCalled(const ExpectedRow& row)
{
    test::FakeHost host;
    Furnish(host);
    ComPtr<IHaxMloProperty> property = CreateForRow(row).property;
    if (!property) {
        return {};
    }
    property->Initialize(host.Site());
    RunOperations(property.get(), row);
    property->Terminate();
    return MethodsIn(host);
}

class BadHostSweepTest : public test::AllocationCheckedTest, public ::testing::WithParamInterface<ExpectedRow> {
protected:
    void SetUp() override
    {
        CorvaneSetResolver(&sweep::RefuseLookup, nullptr);
        AllocationCheckedTest::SetUp();
    }
    void TearDown() override
    {
        AllocationCheckedTest::TearDown();
        CorvaneSetResolver(nullptr, nullptr);
    }
};

TEST_P(BadHostSweepTest, EveryOperationEndsCleanlyUnderEachOddAnswer)
{
    const ExpectedRow& row = GetParam();
    const std::set<std::string> methods = MethodsCalled(row);
    const std::vector<OddAnswer> answers = OddAnswers();
    for (const std::string& method : methods) {
        for (const OddAnswer& answer : answers) {
            SCOPED_TRACE(method + " " + answer.name);
            const std::int64_t live = CorvaneLiveAllocations();
            {
                test::FakeHost host;
                Furnish(host);
                IHaxMloProperty* asking = nullptr;
                answer.set(host, method, [&asking] {
                    if (asking != nullptr) {
                        Variant value;
                        asking->GetValue(&value);
                        Bstr text;
                        asking->GetAssignmentText(text.Out());
                        Variant status;
                        asking->PutValue(&value, &status);
                    }
                });
                ComPtr<IHaxMloProperty> property = CreateForRow(row).property;
                ASSERT_TRUE(property);
                asking = property.get();
                property->Initialize(host.Site());
                RunOperations(property.get(), row);
                EXPECT_EQ(property->Terminate(), S_OK);
                // Attached again and released without Terminate.
                property->Initialize(host.Site());
                RunOperations(property.get(), row);
                asking = nullptr;
                property.Reset();
                host.ExpectAllReleased();
            }
            EXPECT_EQ(CorvaneLiveAllocations(), live);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryClass, BadHostSweepTest, ::testing::ValuesIn(ExpectedCatalogue()), ClassName);

} // namespace
} // namespace corvane::properties::classtest
