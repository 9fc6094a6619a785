// Every operation of every version-1 class, detached and attached to the
// fake host, with its 1st, 2nd, ... allocation failing until it succeeds:
// each failure answers E_OUTOFMEMORY, or E_FAIL where version 1 answers so
// for a failed copy or validation, and frees what it took, the answer that finally
// succeeds is the one given without any failure, and the object still works
// afterwards.
#include "tests/properties/allocation_sweep.h"
#include "tests/properties/v1_class_list.h"

#include <string>

namespace corvane::properties::v1test {
namespace {

using namespace corvane::properties::v1;
using namespace corvane::properties::classtest::sweep;
using V1Operation = NamedOperation<IHaxMloPropertyBase>;

// What running out of memory may answer besides E_OUTOFMEMORY: the E_FAIL
// of GetDefinition and SetValueAndNotify when their copies fail, and of
// Initialize when its revalidation fails.
const V1Operation kV1Operations[] = {
    {"GetDefinition",
     [](IHaxMloPropertyBase* p, Arguments&, test::FakeHost&) {
         Variant key, value, status;
         const HRESULT hr = p->GetDefinition(&key, &value, &status);
         return Answer{hr, Describe(key) + Describe(value) + Describe(status)};
     },
     E_FAIL},
    {
        "GetAssignmentText",
        [](IHaxMloPropertyBase* p, Arguments&, test::FakeHost&) {
            Bstr text;
            const HRESULT hr = p->GetAssignmentText(text.Out());
            return Answer{hr, test::DescribeText(text.get())};
        },
    },
    {
        "ParseAssignment",
        [](IHaxMloPropertyBase* p, Arguments& a, test::FakeHost&) {
            BSTR name = a.name.get();
            BSTR text = a.text.get();
            Variant out;
            const HRESULT hr = p->ParseAssignment(&name, &text, &out);
            return Answer{hr, Describe(out)};
        },
    },
    {
        "MatchName",
        [](IHaxMloPropertyBase* p, Arguments& a, test::FakeHost&) {
            BSTR name = a.name.get();
            return Answer{p->MatchName(&name), {}};
        },
    },
    {"SetValueAndNotify",
     [](IHaxMloPropertyBase* p, Arguments& a, test::FakeHost&) {
         Variant status;
         const HRESULT hr = p->SetValueAndNotify(&a.value, &status);
         return Answer{hr, Describe(status)};
     },
     E_FAIL},
    {
        "RevalidateValue",
        [](IHaxMloPropertyBase* p, Arguments&, test::FakeHost&) {
            LONG status = -1;
            const HRESULT hr = p->RevalidateValue(&status);
            return Answer{hr, std::to_string(status)};
        },
    },
    {"Reattach",
     [](IHaxMloPropertyBase* p, Arguments&, test::FakeHost& host) {
         p->Terminate();
         return Answer{p->Initialize(host.Site()), {}};
     },
     E_FAIL},
};

struct V1SweepCase {
    const char* name;
    ComPtr<IHaxMloPropertyBase> (*create)();
    bool attached;
};

void PrintTo(const V1SweepCase& c, std::ostream* out)
{
    *out << c.name << (c.attached ? " attached" : " detached");
}

std::vector<V1SweepCase> V1SweepCases()
{
    std::vector<V1SweepCase> cases;
    for (const V1Class& c : kV1Classes) {
        cases.push_back({c.name, c.create, false});
        cases.push_back({c.name, c.create, true});
    }
    return cases;
}

class V1AllocationSweepTest : public classtest::HostedPropertyTest<IHaxMloPropertyBase>,
                              public ::testing::WithParamInterface<V1SweepCase> {
protected:
    void SetUp() override
    {
        CorvaneSetResolver(&RefuseLookup, nullptr);
        HostedPropertyTest::SetUp();
        property_ = GetParam().create();
        ASSERT_TRUE(property_);
        if (GetParam().attached) {
            // A class may reject its first value; attaching still succeeds or
            // answers the revalidation's E_FAIL.
            const HRESULT hr = property_->Initialize(host_.Site());
            ASSERT_TRUE(hr == S_OK || hr == E_FAIL) << std::hex << hr;
            host_.ClearLog();
        }
    }
    void TearDown() override
    {
        HostedPropertyTest::TearDown();
        CorvaneSetResolver(nullptr, nullptr);
    }
};

TEST_P(V1AllocationSweepTest, EveryOperationSurvivesEachFailingAllocation)
{
    const V1SweepCase& c = GetParam();
    Variant key, current, status;
    ASSERT_EQ(property_->GetDefinition(&key, &current, &status), S_OK);
    Arguments arguments;
    auto prepare = [&] {
        arguments.value.Clear();
        ASSERT_EQ(arguments.value.CopyFrom(current), S_OK);
        arguments.name = Bstr::Copy(key.bstrVal);
        arguments.text = Bstr::Copy(current.vt == VT_BSTR ? classtest::TextOf(current) : u"1");
    };
    for (const V1Operation& operation : kV1Operations) {
        if (!c.attached && std::string_view(operation.name) == "Reattach") {
            continue;
        }
        SCOPED_TRACE(operation.name);
        std::size_t calls = 0;
        auto allowed = [&](HRESULT hr) {
            return hr == E_OUTOFMEMORY || hr == operation.documented || (hr == E_FAIL && host_.Calls().size() > calls);
        };
        SweepOperation(operation, property_.get(), arguments, host_, prepare, calls, allowed);
        // Still usable: the definition reads as before the sweep.
        Variant afterKey, afterValue, afterStatus;
        EXPECT_EQ(property_->GetDefinition(&afterKey, &afterValue, &afterStatus), S_OK);
        EXPECT_EQ(Describe(afterKey) + Describe(afterValue), Describe(key) + Describe(current));
    }
}

std::string V1SweepName(const ::testing::TestParamInfo<V1SweepCase>& info)
{
    return std::string(info.param.name) + (info.param.attached ? "Attached" : "Detached");
}

INSTANTIATE_TEST_SUITE_P(V1, V1AllocationSweepTest, ::testing::ValuesIn(V1SweepCases()), V1SweepName);

} // namespace
} // namespace corvane::properties::v1test
