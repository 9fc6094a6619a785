// The fixture of the root's tests: one fake host and one test property;
// every platform block a test allocates must be freed by its end.
#pragma once

#include "tests/support/allocation_checked_test.h"
#include "tests/support/fake_host.h"
#include "tests/support/test_properties.h"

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
        CorvaneSetLocaleSeparators(nullptr, nullptr);
    }
    void Attach() { ASSERT_EQ(object->Initialize(host.Site()), S_OK); }
    void AttachAndClearLog()
    {
        Attach();
        host.ClearLog();
    }

    BlockBalance balance_;
    FakeHost host;
    ComPtr<TestProperty> object;
};

} // namespace corvane::test
