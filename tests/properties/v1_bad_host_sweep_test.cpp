// Every version-1 class attached to a host that answers oddly: each host
// method the class calls, in turn, answers in each of the odd ways of the
// version-2 sweep. Every operation ends, releases every host interface and
// frees every block.
#include "tests/properties/allocation_sweep.h"
#include "tests/properties/odd_host.h"
#include "tests/properties/v1_class_list.h"

#include <set>
#include <string>

namespace corvane::properties::v1test {
namespace {

using classtest::OddAnswer;

// The operations every case runs, each result ignored: only the way each
// ends is checked.
void RunOperations(IHaxMloPropertyBase* property)
{
    Variant key, value, status;
    property->GetDefinition(&key, &value, &status);
    Bstr text;
    property->GetAssignmentText(text.Out());
    if (key.vt == VT_BSTR) {
        BSTR name = key.bstrVal;
        property->MatchName(&name);
        Bstr valueText = Bstr::Copy(value.vt == VT_BSTR ? classtest::TextOf(value) : u"1");
        BSTR textArgument = valueText.get();
        Variant parsed;
        property->ParseAssignment(&name, &textArgument, &parsed);
    }
    Variant notified;
    property->SetValueAndNotify(&value, &notified);
    Variant other = classtest::BstrValue(u"Other");
    Variant otherStatus;
    property->SetValueAndNotify(&other, &otherStatus);
    LONG revalidated = 0;
    property->RevalidateValue(&revalidated);
}

// The methods a class calls of a furnished host, from the call log.
std::set<std::string> MethodsCalled(const V1Class& c)
{
    test::FakeHost host;
    classtest::Furnish(host);
    ComPtr<IHaxMloPropertyBase> property = c.create();
    if (!property) {
        return {};
    }
    property->Initialize(host.Site());
    RunOperations(property.get());
    property->Terminate();
    return classtest::MethodsIn(host);
}

class V1BadHostSweepTest : public test::AllocationCheckedTest, public ::testing::WithParamInterface<V1Class> {
protected:
    void SetUp() override
    {
        CorvaneSetResolver(&classtest::sweep::RefuseLookup, nullptr);
        AllocationCheckedTest::SetUp();
    }
    void TearDown() override
    {
        AllocationCheckedTest::TearDown();
        CorvaneSetResolver(nullptr, nullptr);
    }
};

TEST_P(V1BadHostSweepTest, EveryOperationEndsCleanlyUnderEachOddAnswer)
{
    const V1Class& c = GetParam();
    const std::set<std::string> methods = MethodsCalled(c);
    const std::vector<OddAnswer> answers = classtest::OddAnswers();
    for (const std::string& method : methods) {
        for (const OddAnswer& answer : answers) {
            SCOPED_TRACE(method + " " + answer.name);
            const std::int64_t live = CorvaneLiveAllocations();
            {
                test::FakeHost host;
                classtest::Furnish(host);
                IHaxMloPropertyBase* asking = nullptr;
                answer.set(host, method, [&asking] {
                    if (asking != nullptr) {
                        Bstr text;
                        asking->GetAssignmentText(text.Out());
                        LONG status = 0;
                        asking->RevalidateValue(&status);
                    }
                });
                ComPtr<IHaxMloPropertyBase> property = c.create();
                ASSERT_TRUE(property);
                asking = property.get();
                property->Initialize(host.Site());
                RunOperations(property.get());
                EXPECT_EQ(property->Terminate(), S_OK);
                // Attached again and released without Terminate.
                property->Initialize(host.Site());
                RunOperations(property.get());
                asking = nullptr;
                property.Reset();
                host.ExpectAllReleased();
            }
            EXPECT_EQ(CorvaneLiveAllocations(), live);
        }
    }
}

std::string V1ClassName(const ::testing::TestParamInfo<V1Class>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(V1, V1BadHostSweepTest, ::testing::ValuesIn(kV1Classes), V1ClassName);

} // namespace
} // namespace corvane::properties::v1test
