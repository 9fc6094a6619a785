// A fixture that proves each test frees every platform block it allocated,
// and switches fault injection and the locale separators back afterwards;
// and a loop that fails each allocation of an attempt in turn.
#pragma once

#include <corvane/platform/alloc.h>
#include <corvane/platform/hresult_codes.h>
#include <corvane/platform/nls.h>

#include <cstdint>
#include <gtest/gtest.h>

namespace corvane::test {

// Checks that every platform block allocated during the test was freed, and
// switches fault injection and the locale separators back afterwards.
class AllocationCheckedTest : public ::testing::Test {
protected:
    void SetUp() override { liveAtStart_ = CorvaneLiveAllocations(); }
    void TearDown() override
    {
        CorvaneFailAllocationAfter(0, FALSE);
        CorvaneSetLocaleSeparators(nullptr, nullptr);
        EXPECT_EQ(CorvaneLiveAllocations(), liveAtStart_) << "platform blocks leaked";
    }

private:
    std::int64_t liveAtStart_ = 0;
};

// Declared as a fixture's first member, checks when it goes (after the
// fixture's other members, a fake host holding copies of values, say) that
// every platform block allocated since the fixture was made was freed.
class BlockBalance {
public:
    BlockBalance() noexcept : liveAtStart_(CorvaneLiveAllocations()) {}
    BlockBalance(const BlockBalance&) = delete;
    BlockBalance& operator=(const BlockBalance&) = delete;
    ~BlockBalance() { EXPECT_EQ(CorvaneLiveAllocations(), liveAtStart_) << "platform blocks leaked"; }

private:
    std::int64_t liveAtStart_;
};

// Runs `attempt` with the nth allocation failing, for n = 1, 2, ... until
// it succeeds; `prepare()` runs before each attempt with every allocation
// working (to make the attempt's arguments afresh). `check(hr)` judges each
// failed attempt, which must also leave the live allocation count as it
// found it.
template <typename Prepare, typename Attempt, typename Check>
void ForEachAllocationFailure(Prepare prepare, Attempt attempt, Check check)
{
    for (std::uint32_t n = 1; n < 64; ++n) {
        SCOPED_TRACE(::testing::Message() << "allocation " << n);
        prepare();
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

template <typename Attempt, typename Check> void ForEachAllocationFailure(Attempt attempt, Check check)
{
    ForEachAllocationFailure([] {}, attempt, check);
}

} // namespace corvane::test
