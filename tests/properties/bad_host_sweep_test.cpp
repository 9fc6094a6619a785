// Every catalogue class attached to a host that answers oddly: each host
// method the class calls, in turn, fails, succeeds without writing, fails
// after writing, writes values of the wrong type (nulls, arrays without an
// array, arrays of the wrong size or bounds), or calls back into the
// property while it asks; and the items follow each other's master in a
// cycle. Every operation ends, releases every host interface and frees
// every block.
#include "tests/properties/catalogue_rows.h"

#include <corvane/platform/alloc.h>
#include <corvane/platform/winsock.h>

#include <functional>
#include <set>
#include <string>

namespace corvane::properties::classtest {
namespace {

int RefuseLookup(const char*, const char*, const addrinfo*, addrinfo** result)
{
    *result = nullptr;
    return EAI_NONAME;
}

// A host with something in every answer: items that follow each other's
// master in a cycle, a port, texts and counts.
void Furnish(test::FakeHost& host)
{
    host.AddItem(1, u"Own").SetMaster(true, 2);
    host.AddItem(2, u"Other").SetMaster(true, 1);
    host.ports.push_back({u"COM1", 1, true});
    host.deviceProtocol = u"Protocol";
    host.redundantDeviceCount = 2;
    host.registerCount = 4;
    host.cableCount = 2;
    host.channelTexts[0] = u"Channel";
    host.validatorProgId = u"Corvane.Validator";
}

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

// One odd answer: set on the host for `method` before the object attaches.
struct OddAnswer {
    const char* name;
    std::function<void(test::FakeHost&, const std::string&, IHaxMloProperty*&)> set;
};

Variant Scalar(VARTYPE vt, LONGLONG number)
{
    Variant value;
    value.vt = vt;
    value.llVal = number;
    return value;
}

std::vector<OddAnswer> OddAnswers()
{
    std::vector<OddAnswer> odd = {
        {"fails", [](test::FakeHost& h, const std::string& m, IHaxMloProperty*&) { h.FailCall(m, E_FAIL); }},
        {"succeeds without writing",
         [](test::FakeHost& h, const std::string& m, IHaxMloProperty*&) { h.FailCall(m, S_FALSE); }},
        {"fails after writing",
         [](test::FakeHost& h, const std::string& m, IHaxMloProperty*&) { h.FailAfterWriting(m, E_FAIL); }},
        {"calls back",
         [](test::FakeHost& h, const std::string& m, IHaxMloProperty*& property) {
             h.ReenterDuring(m, [&property] {
                 if (property != nullptr) {
                     Variant value;
                     property->GetValue(&value);
                     Bstr text;
                     property->GetAssignmentText(text.Out());
                     Variant status;
                     property->PutValue(&value, &status);
                 }
             });
         }},
    };
    // Wrong values in the first two out arguments (made afresh for each
    // case, so that each case frees what it made).
    using Make = Variant (*)();
    static constexpr Make kWrong[] = {
        [] { return Variant(); },
        [] { return Scalar(VT_R8, 0x400C000000000000); },
        [] { return Scalar(VT_BSTR, 0); },
        [] { return Scalar(VT_I4, -1); },
        [] { return Scalar(VT_UNKNOWN, 0); },
        [] { return test::NullArray(VT_BSTR); },
        [] {
            return test::TextArray({u"a", u"b"}, 1);
        },
        [] { return test::NumberArray(VT_I4, {7}); },
        [] {
            return test::NumberArray(VT_UI4, {1, 2, 3}, -1);
        },
    };
    for (int out = 0; out < 2; ++out) {
        for (Make make : kWrong) {
            odd.push_back(
                {"writes a wrong value", [out, make](test::FakeHost& h, const std::string& m, IHaxMloProperty*&) {
                     h.ReplaceOutOfAnyKind(m, out, make());
                 }});
        }
    }
    return odd;
}

// The methods a class calls of a furnished host, from the call log.
std::set<std::string> MethodsCalled(const ExpectedRow& row)
{
    test::FakeHost host;
    Furnish(host);
    std::set<std::string> methods;
    ComPtr<IHaxMloProperty> property = CreateForRow(row).property;
    if (!property) {
        return methods;
    }
    property->Initialize(host.Site());
    RunOperations(property.get(), row);
    property->Terminate();
    for (const std::string& call : host.Calls()) {
        methods.insert(call.substr(0, call.find('(')));
    }
    return methods;
}

class BadHostSweepTest : public test::AllocationCheckedTest, public ::testing::WithParamInterface<ExpectedRow> {
protected:
    void SetUp() override
    {
        CorvaneSetResolver(&RefuseLookup, nullptr);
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
                answer.set(host, method, asking);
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
