// The allocation-failure sweep of one operation, shared by the version-1 and
// version-2 class sweeps: the operation runs with its 1st, 2nd, ...
// allocation failing until it succeeds, and must then answer as it did
// without any failure.
#pragma once

#include "tests/properties/class_test_support.h"

#include <corvane/platform/alloc.h>
#include <corvane/platform/winsock.h>

#include <cstddef>
#include <functional>
#include <string>

namespace corvane::properties::classtest::sweep {

// What an operation answered: its result and the out values it wrote.
struct Answer {
    HRESULT hr = S_OK;
    std::string outs;
};

inline std::string Describe(const VARIANT& value)
{
    return test::DescribeVariant(value) + "; ";
}

// The arguments of one attempt, made before its allocations start failing:
// the object's value, its key name and its value as text.
struct Arguments {
    Variant value;
    Bstr name;
    Bstr text;
};

template <typename Interface> struct NamedOperation {
    const char* name;
    std::function<Answer(Interface*, Arguments&, test::FakeHost&)> run;
    // What running out of memory may answer besides E_OUTOFMEMORY.
    HRESULT documented = E_OUTOFMEMORY;
};

// Names are never looked up on a network.
inline int RefuseLookup(const char*, const char*, const addrinfo*, addrinfo** result)
{
    *result = nullptr;
    return EAI_NONAME;
}

// Sweeps one operation. `prepare()` makes the arguments afresh; `calls` is
// set to the host's call count before each failing attempt, for `allowed`
// to judge an E_FAIL that came from the host's own answer running out.
template <typename Interface, typename Prepare, typename Allowed>
void SweepOperation(const NamedOperation<Interface>& operation, Interface* property, Arguments& arguments,
                    test::FakeHost& host, Prepare prepare, std::size_t& calls, Allowed allowed)
{
    prepare();
    const std::uint64_t before = CorvaneAllocationCount();
    const Answer expected = operation.run(property, arguments, host);
    if (CorvaneAllocationCount() == before) {
        return; // nothing to fail
    }
    if (Failed(expected.hr)) {
        // An operation that fails anyway may fail sooner for memory, but
        // never with another verdict.
        prepare();
        calls = host.Calls().size();
        CorvaneFailAllocationAfter(1, TRUE);
        const Answer failing = operation.run(property, arguments, host);
        CorvaneFailAllocationAfter(0, FALSE);
        EXPECT_TRUE(allowed(failing.hr) || failing.hr == expected.hr) << std::hex << failing.hr;
        return;
    }
    // Some allocations (a host's answer, a cache) may fail without
    // changing the answer; when the first does, the answer must be the same.
    prepare();
    CorvaneFailAllocationAfter(1, FALSE);
    Answer last = operation.run(property, arguments, host);
    CorvaneFailAllocationAfter(0, FALSE);
    if (Failed(last.hr)) {
        test::ForEachAllocationFailure(
            [&] {
                prepare();
                calls = host.Calls().size();
            },
            [&] {
                last = operation.run(property, arguments, host);
                return last.hr;
            },
            [&](HRESULT hr) { EXPECT_TRUE(allowed(hr)) << std::hex << hr; });
    }
    EXPECT_EQ(last.hr, expected.hr);
    EXPECT_EQ(last.outs, expected.outs);
}

} // namespace corvane::properties::classtest::sweep
