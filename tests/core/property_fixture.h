// The fixture of the root's tests: one fake host and one test property.
#pragma once

#include "tests/support/fake_host.h"
#include "tests/support/test_properties.h"

#include <corvane/platform/alloc.h>

#include <gtest/gtest.h>

namespace corvane::test {

class PropertyFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        object = NewProperty<TestProperty>();
        ASSERT_TRUE(object);
    }
    void TearDown() override
    {
        CorvaneFailAllocationAfter(0, FALSE);
        object.Reset();
        host.ExpectAllReleased();
    }
    void Attach() { ASSERT_EQ(object->Initialize(host.Site()), S_OK); }
    void AttachAndClearLog()
    {
        Attach();
        host.ClearLog();
    }

    FakeHost host;
    ComPtr<TestProperty> object;
};

// Runs `attempt` with the nth allocation failing, for n = 1, 2, ... until
// it succeeds; `check(hr)` judges each failed attempt, which must also leave
// the live allocation count as it found it.
template <typename Attempt, typename Check> void ForEachAllocationFailure(Attempt attempt, Check check)
{
    for (std::uint32_t n = 1; n < 64; ++n) {
        const std::int64_t live = CorvaneLiveAllocations();
        CorvaneFailAllocationAfter(n, FALSE);
        const HRESULT hr = attempt();
        CorvaneFailAllocationAfter(0, FALSE);
        if (Succeeded(hr)) {
            EXPECT_GT(n, 1u) << "the attempt allocated nothing that could fail";
            return;
        }
        EXPECT_EQ(CorvaneLiveAllocations(), live) << "failing allocation " << n << " leaked";
        check(hr);
    }
    ADD_FAILURE() << "never succeeded";
}

} // namespace corvane::test
