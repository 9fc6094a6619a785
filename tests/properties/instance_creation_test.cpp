// The reference a new instance is handed out with: the only one, for every
// interface the object answers; and an object that answers none is gone
// again, module lock and all.
#include "core/object/module_lock.h"
#include "tests/properties/class_test_support.h"
#include "tests/support/test_properties.h"

#include <corvane/platform/com_ptr.h>

#include <gtest/gtest.h>
#include <new>

namespace corvane::properties::classtest {
namespace {

// Counts its destructions.
class CountedProperty final : public test::TestProperty {
public:
    ~CountedProperty() override { ++destroyed; }

    static inline int destroyed = 0;
};

class InstanceCreationTest : public test::AllocationCheckedTest {
protected:
    void SetUp() override
    {
        AllocationCheckedTest::SetUp();
        CountedProperty::destroyed = 0;
        locksBefore_ = core::ModuleLockCount();
    }
    void TearDown() override
    {
        EXPECT_EQ(core::ModuleLockCount(), locksBefore_);
        AllocationCheckedTest::TearDown();
    }

    static HRESULT Create(REFIID iid, void** out) noexcept
    {
        return server::CreateInstanceOf(new (std::nothrow) CountedProperty(), kTestClass, nullptr, iid, out);
    }

    LONG locksBefore_ = 0;
};

TEST_F(InstanceCreationTest, EachAnsweredInterfaceComesWithTheOnlyReference)
{
    for (const IID* iid : {&IID_IUnknown, &IID_IHaxMloProperty, &IID_IHaxMloPropertyBase, &kTestMarkerIid}) {
        void* out = nullptr;
        ASSERT_EQ(Create(*iid, &out), S_OK);
        auto* object = static_cast<IUnknown*>(out);
        EXPECT_EQ(core::ModuleLockCount(), locksBefore_ + 1);
        EXPECT_EQ(object->AddRef(), 2u);
        EXPECT_EQ(object->Release(), 1u);
        EXPECT_EQ(CountedProperty::destroyed, 0);
        EXPECT_EQ(object->Release(), 0u);
        EXPECT_EQ(CountedProperty::destroyed, 1);
        CountedProperty::destroyed = 0;
    }
}

TEST_F(InstanceCreationTest, UnansweredInterfaceDestroysTheObject)
{
    constexpr IID kUnserved = {0x1234ABCD, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};
    void* out = &out;
    EXPECT_EQ(Create(kUnserved, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(CountedProperty::destroyed, 1);
    // TearDown checks the module lock and the object's memory.
}

TEST_F(InstanceCreationTest, NullOutDestroysTheObject)
{
    EXPECT_EQ(Create(IID_IHaxMloProperty, nullptr), E_POINTER);
    EXPECT_EQ(CountedProperty::destroyed, 1);
}

} // namespace
} // namespace corvane::properties::classtest
