// Every operation of every catalogue class, detached and attached to the
// fake host, with its 1st, 2nd, ... allocation failing until it succeeds:
// each failure answers E_OUTOFMEMORY and frees what it took, the answer that
// finally succeeds is the one given without any failure, and the object
// still works afterwards.
#include "tests/properties/allocation_sweep.h"
#include "tests/properties/catalogue_rows.h"

#include <corvane/core/base_interfaces.h>

#include <string>

namespace corvane::properties::classtest {
namespace {

using sweep::Answer;
using sweep::Arguments;
using sweep::Describe;
using NamedOperation = sweep::NamedOperation<IHaxMloProperty>;

// What running out of memory may answer besides E_OUTOFMEMORY: the E_FAIL
// of GetDefinition and GetValue when their copies fail, and of Initialize
// when its revalidation fails.
const NamedOperation kOperations[] = {
    {"GetDefinition",
     [](IHaxMloProperty* p, Arguments&, test::FakeHost&) {
         Variant key, value, status;
         const HRESULT hr = p->GetDefinition(&key, &value, &status);
         return Answer{hr, Describe(key) + Describe(value) + Describe(status)};
     },
     E_FAIL},
    {"GetValue",
     [](IHaxMloProperty* p, Arguments&, test::FakeHost&) {
         Variant value;
         const HRESULT hr = p->GetValue(&value);
         return Answer{hr, Describe(value)};
     },
     E_FAIL},
    {"GetAssignmentText",
     [](IHaxMloProperty* p, Arguments&, test::FakeHost&) {
         Bstr text;
         const HRESULT hr = p->GetAssignmentText(text.Out());
         return Answer{hr, test::DescribeText(text.get())};
     }},
    {"ParseAssignment",
     [](IHaxMloProperty* p, Arguments& a, test::FakeHost&) {
         BSTR name = a.name.get();
         BSTR text = a.text.get();
         Variant out;
         const HRESULT hr = p->ParseAssignment(&name, &text, &out);
         return Answer{hr, Describe(out)};
     }},
    {"MatchName",
     [](IHaxMloProperty* p, Arguments& a, test::FakeHost&) {
         BSTR name = a.name.get();
         return Answer{p->MatchName(&name), {}};
     }},
    {"PutValue",
     [](IHaxMloProperty* p, Arguments& a, test::FakeHost&) {
         Variant status;
         const HRESULT hr = p->PutValue(&a.value, &status);
         return Answer{hr, Describe(a.value) + Describe(status)};
     }},
    {"SetValueAndNotify",
     [](IHaxMloProperty* p, Arguments& a, test::FakeHost&) {
         Variant status;
         const HRESULT hr = p->SetValueAndNotify(&a.value, &status);
         return Answer{hr, Describe(status)};
     }},
    {"RevalidateValue",
     [](IHaxMloProperty* p, Arguments&, test::FakeHost&) {
         LONG status = -1;
         const HRESULT hr = p->RevalidateValue(&status);
         return Answer{hr, std::to_string(status)};
     }},
    {"Reattach",
     [](IHaxMloProperty* p, Arguments&, test::FakeHost& host) {
         p->Terminate();
         const HRESULT hr = p->Initialize(host.Site());
         return Answer{hr, {}};
     },
     E_FAIL},
};

// Each attribute that reads, as an operation of its own.
std::vector<NamedOperation> Operations()
{
    std::vector<NamedOperation> operations(std::begin(kOperations), std::end(kOperations));
    static const std::string kNames[] = {"GetAttribute 0", "GetAttribute 1", "GetAttribute 2",  "GetAttribute 3",
                                         "GetAttribute 4", "GetAttribute 5", "GetAttribute 6",  "GetAttribute 7",
                                         "GetAttribute 8", "GetAttribute 9", "GetAttribute 10", "GetAttribute 13"};
    for (const std::string& name : kNames) {
        const LONG code = std::stol(name.substr(13));
        operations.push_back({name.c_str(), [code](IHaxMloProperty* p, Arguments&, test::FakeHost&) {
                                  Variant first, second;
                                  const HRESULT hr = p->GetAttribute(code, 0, &first, &second);
                                  return Answer{hr, Describe(first) + Describe(second)};
                              }});
    }
    return operations;
}

struct SweepCase {
    ExpectedRow row;
    bool attached;
};

void PrintTo(const SweepCase& c, std::ostream* out)
{
    *out << c.row.className << (c.attached ? " attached" : " detached");
}

std::vector<SweepCase> SweepCases()
{
    std::vector<SweepCase> cases;
    for (const ExpectedRow& row : ExpectedCatalogue()) {
        cases.push_back({row, false});
        if ((row.departures & kNeedsComponent) == 0) {
            cases.push_back({row, true});
        }
    }
    return cases;
}

class AllocationSweepTest : public AttachedPropertyTest, public ::testing::WithParamInterface<SweepCase> {
protected:
    void SetUp() override
    {
        // Names are never looked up on a network.
        CorvaneSetResolver(&sweep::RefuseLookup, nullptr);
        AttachedPropertyTest::SetUp();
        if (GetParam().attached) {
            Attach(GetParam().row.construct);
        } else {
            CreateDetached(GetParam().row.construct);
        }
    }
    void TearDown() override
    {
        AttachedPropertyTest::TearDown();
        CorvaneSetResolver(nullptr, nullptr);
    }
};

TEST_P(AllocationSweepTest, EveryOperationSurvivesEachFailingAllocation)
{
    const SweepCase& sweep = GetParam();
    Variant current;
    ASSERT_EQ(property_->GetValue(&current), S_OK);
    Arguments arguments;
    auto prepare = [&] {
        arguments.value.Clear();
        ASSERT_EQ(arguments.value.CopyFrom(current), S_OK);
        arguments.name = Bstr::Copy(sweep.row.keyName);
        arguments.text = Bstr::Copy(current.vt == VT_BSTR ? TextOf(current) : u"1");
    };
    const bool progId = sweep.row.kind == Kind::ProgId;
    for (const NamedOperation& operation : Operations()) {
        const std::string_view name = operation.name;
        if (!sweep.attached && name == "Reattach") {
            continue;
        }
        SCOPED_TRACE(operation.name);
        // The answers a failing allocation may give: E_OUTOFMEMORY; the
        // operation's documented answer; E_FAIL where a ProgID fails to
        // normalise; and E_FAIL where the host was asked, whose own answer
        // then ran out of memory.
        std::size_t calls = 0;
        auto allowed = [&](HRESULT hr) {
            return hr == E_OUTOFMEMORY || hr == operation.documented ||
                   (hr == E_FAIL && progId && (name == "PutValue" || name == "SetValueAndNotify")) ||
                   (hr == E_FAIL && host_.Calls().size() > calls);
        };
        sweep::SweepOperation(operation, property_.get(), arguments, host_, prepare, calls, allowed);
        // Still usable: the definition reads as before the sweep.
        Variant key, value, status;
        EXPECT_EQ(property_->GetDefinition(&key, &value, &status),
                  (sweep.row.departures & kDefinitionFromHost) && !sweep.attached ? E_FAIL : S_OK);
    }
}

std::string SweepName(const ::testing::TestParamInfo<SweepCase>& info)
{
    return std::string(info.param.row.className) + (info.param.attached ? "Attached" : "Detached");
}

INSTANTIATE_TEST_SUITE_P(EveryClass, AllocationSweepTest, ::testing::ValuesIn(SweepCases()), SweepName);

} // namespace
} // namespace corvane::properties::classtest
