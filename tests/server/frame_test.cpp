// The class objects, creation, aggregation and the lock count of a module,
// through its exports. The test module serves every catalogue row with one
// tiny class; every test loads it afresh.
#include "server/class_catalogue_v2.h"
#include "tests/server/interface_list.h"
#include "tests/server/loaded_module.h"
#include "tests/support/counted_unknown.h"
#include "tests/support/creation_failures.h"

#include <corvane/core/property_interfaces.h>
#include <corvane/platform/alloc.h>
#include <corvane/platform/com_ptr.h>
#include <corvane/platform/variant.h>

#include <atomic>
#include <gtest/gtest.h>

namespace corvane::server::testing {
namespace {

using corvane::test::CountedUnknown;

constexpr IID kUnservedIid = {0x1234ABCD, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr CLSID kUnknownClsid = {0xDEADBEEF, 0x0BAD, 0xF00D, {8, 7, 6, 5, 4, 3, 2, 1}};

const CLSID& RowClsid(std::size_t row)
{
    return v2::kClasses[row]->clsid;
}

class FrameTest : public ModuleTest<kFrameModulePath> {
protected:
    void SetUp() override
    {
        ModuleTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_NE(module_->lockCount, nullptr);
        ASSERT_EQ(module_->lockCount(), 0) << "the module was not unloaded after an earlier test";
    }
    void TearDown() override
    {
        CorvaneFailAllocationAfter(0, FALSE);
        if (module_ && module_->ok()) {
            EXPECT_EQ(module_->lockCount(), 0);
            EXPECT_EQ(module_->canUnloadNow(), S_OK);
        }
        ModuleTest::TearDown();
    }

    LONG Locks() const { return module_->lockCount(); }
    ComPtr<IClassFactory> Factory(std::size_t row) const
    {
        return ComPtr<IClassFactory>::Attach(module_->Factory(RowClsid(row)));
    }
};

TEST_F(FrameTest, FreshModuleCanUnload)
{
    EXPECT_EQ(module_->canUnloadNow(), S_OK);
    EXPECT_EQ(Locks(), 0);
}

TEST_F(FrameTest, ClassObjectIsCachedAndOnlyClientReferencesLock)
{
    void* first = nullptr;
    void* second = nullptr;
    ASSERT_EQ(module_->getClassObject(RowClsid(0), IID_IClassFactory, &first), S_OK);
    EXPECT_EQ(Locks(), 1);
    EXPECT_EQ(module_->canUnloadNow(), S_FALSE);
    ASSERT_EQ(module_->getClassObject(RowClsid(0), IID_IClassFactory, &second), S_OK);
    EXPECT_EQ(first, second);
    // Counts 2 -> 3 -> 2: the lock changes only at the 1 <-> 2 boundary.
    EXPECT_EQ(Locks(), 1);
    static_cast<IUnknown*>(second)->Release();
    EXPECT_EQ(Locks(), 1);
    static_cast<IUnknown*>(first)->Release();
    EXPECT_EQ(Locks(), 0);
    EXPECT_EQ(module_->canUnloadNow(), S_OK);

    // Still cached: the next request gets the same object.
    void* again = nullptr;
    ASSERT_EQ(module_->getClassObject(RowClsid(0), IID_IUnknown, &again), S_OK);
    EXPECT_EQ(again, first);
    static_cast<IUnknown*>(again)->Release();
}

TEST_F(FrameTest, ClassObjectAnswersUnknownAndFactoryWithOneIdentity)
{
    ComPtr<IClassFactory> factory = Factory(1);
    ASSERT_TRUE(factory);
    ComPtr<IUnknown> unknown;
    ASSERT_EQ(factory->QueryInterface(IID_IUnknown, unknown.OutVoid()), S_OK);
    EXPECT_EQ(static_cast<void*>(unknown.get()), static_cast<void*>(factory.get()));
    void* out = &out;
    EXPECT_EQ(factory->QueryInterface(IID_IDispatch, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(factory->QueryInterface(IID_IClassFactory, nullptr), E_POINTER);
    EXPECT_EQ(Locks(), 1);
}

TEST_F(FrameTest, GetClassObjectRefusals)
{
    void* out = &out;
    EXPECT_EQ(module_->getClassObject(kUnknownClsid, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(module_->getClassObject(RowClsid(0), IID_IClassFactory, nullptr), E_POINTER);
    out = &out;
    EXPECT_EQ(module_->getClassObject(RowClsid(2), IID_IDispatch, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(Locks(), 0);
    // The refused request still created and cached the class object.
    ComPtr<IClassFactory> factory = Factory(2);
    EXPECT_TRUE(factory);
}

TEST_F(FrameTest, LockServerCountsBothWays)
{
    ComPtr<IClassFactory> factory = Factory(3);
    ASSERT_TRUE(factory);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    EXPECT_EQ(Locks(), 3);
    factory.Reset();
    EXPECT_EQ(module_->canUnloadNow(), S_FALSE);
    ComPtr<IClassFactory> again = Factory(3);
    EXPECT_EQ(again->LockServer(FALSE), S_OK);
    EXPECT_EQ(again->LockServer(FALSE), S_OK);
    EXPECT_EQ(Locks(), 1);
}

TEST_F(FrameTest, PlainInstanceLocksUntilLastRelease)
{
    ComPtr<IClassFactory> factory = Factory(4);
    ASSERT_TRUE(factory);
    ComPtr<IHaxMloProperty> property;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IHaxMloProperty, property.OutVoid()), S_OK);
    factory.Reset();
    EXPECT_EQ(Locks(), 1);
    Variant key;
    Variant value;
    Variant status;
    ASSERT_EQ(property->GetDefinition(&key, &value, &status), S_OK);
    ASSERT_EQ(key.vt, VT_BSTR);
    EXPECT_EQ(std::u16string_view(key.bstrVal), u"FrameTest");
    EXPECT_EQ(property->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    ComPtr<IUnknown> extra;
    ASSERT_EQ(property->QueryInterface(IID_IUnknown, extra.OutVoid()), S_OK);
    property.Reset();
    EXPECT_EQ(module_->canUnloadNow(), S_FALSE);
    extra.Reset();
    EXPECT_EQ(Locks(), 0);
}

TEST_F(FrameTest, CreateInstanceRefusals)
{
    ComPtr<IClassFactory> factory = Factory(5);
    ASSERT_TRUE(factory);
    const LONG before = Locks();
    void* out = &out;
    EXPECT_EQ(factory->CreateInstance(nullptr, kUnservedIid, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(Locks(), before);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IHaxMloProperty, nullptr), E_POINTER);
    CountedUnknown outer;
    out = &out;
    EXPECT_EQ(factory->CreateInstance(&outer, IID_IHaxMloProperty, &out), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(Locks(), before);
    EXPECT_EQ(outer.ReferenceCount(), 1u);
}

TEST_F(FrameTest, AggregatedInstanceCountsOnItsController)
{
    ComPtr<IClassFactory> factory = Factory(6);
    ASSERT_TRUE(factory);
    CountedUnknown outer;
    void* created = nullptr;
    ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, &created), S_OK);
    outer.inner = static_cast<IUnknown*>(created);
    factory.Reset();
    EXPECT_EQ(Locks(), 1);
    EXPECT_EQ(outer.ReferenceCount(), 1u);

    ComPtr<IHaxMloProperty> property;
    ASSERT_EQ(ComPtr<IUnknown>(&outer).Query(&property), S_OK);
    EXPECT_EQ(outer.ReferenceCount(), 2u);
    // The aggregate's identity is its controller's.
    ComPtr<IUnknown> identity;
    ASSERT_EQ(property.Query(&identity), S_OK);
    EXPECT_EQ(identity.get(), &outer);
    identity.Reset();
    // A controller that refuses leaves the request to the contained object.
    outer.forward = false;
    ComPtr<IHaxMloPropertyBase> base;
    ASSERT_EQ(property.Query(&base), S_OK);
    EXPECT_EQ(outer.ReferenceCount(), 3u);
    base.Reset();
    property.Reset();
    EXPECT_EQ(outer.ReferenceCount(), 1u);

    // The inner unknown answers for itself.
    IUnknown* innerAgain = ComPtr<IUnknown>(outer.inner).TryQuery<IUnknown>().Detach();
    ASSERT_NE(innerAgain, nullptr);
    EXPECT_EQ(innerAgain, outer.inner);
    EXPECT_EQ(innerAgain->Release(), 1u);
    EXPECT_EQ(outer.inner->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    EXPECT_EQ(Locks(), 1);
    EXPECT_EQ(outer.inner->Release(), 0u);
    EXPECT_EQ(Locks(), 0);
}

TEST_F(FrameTest, ClassObjectOutOfMemoryLeavesCacheEmpty)
{
    CorvaneFailAllocationAfter(1, TRUE);
    void* out = &out;
    EXPECT_EQ(module_->getClassObject(RowClsid(7), IID_IClassFactory, &out), E_OUTOFMEMORY);
    EXPECT_EQ(out, nullptr);
    CorvaneFailAllocationAfter(0, FALSE);
    ComPtr<IClassFactory> factory = Factory(7);
    EXPECT_TRUE(factory);
}

// Each allocation of a creation fails in turn: the result is E_OUTOFMEMORY,
// nothing stays locked and nothing leaks, until creation succeeds.
TEST_F(FrameTest, InstanceCreationOutOfMemoryAtEveryAllocation)
{
    ComPtr<IClassFactory> factory = Factory(8);
    ASSERT_TRUE(factory);
    for (const bool aggregated : {false, true}) {
        SCOPED_TRACE(aggregated ? "aggregated" : "plain");
        CountedUnknown outer;
        const std::int64_t live = CorvaneLiveAllocations();
        test::ExpectEveryCreationFailureRefused(factory.get(), aggregated ? &outer : nullptr,
                                                aggregated ? IID_IUnknown : IID_IHaxMloProperty,
                                                [&] { EXPECT_EQ(Locks(), 1); });
        EXPECT_EQ(CorvaneLiveAllocations(), live);
    }
}

// Every row's object answers its own marker, the two property interfaces and
// one identity; and no other row's marker.
TEST_F(FrameTest, EveryRowAnswersItsInterfaceList)
{
    for (std::size_t row = 0; row < std::size(v2::kClasses); ++row) {
        SCOPED_TRACE(v2::kClasses[row]->className);
        ComPtr<IClassFactory> factory = Factory(row);
        ASSERT_TRUE(factory);
        ComPtr<IUnknown> identity;
        ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, identity.OutVoid()), S_OK);
        ExpectInterfaceList(identity.get(), v2::kClasses[row]->iid);
        ComPtr<IUnknown> other;
        const std::size_t otherRow = (row + 1) % std::size(v2::kClasses);
        EXPECT_EQ(identity->QueryInterface(v2::kClasses[otherRow]->iid, other.OutVoid()), E_NOINTERFACE);
    }
}

// Detaching the module releases the class objects it cached: unloading it
// gives back every allocation its class objects made.
TEST(FrameDetach, UnloadReleasesCachedClassObjects)
{
    const std::int64_t before = CorvaneLiveAllocations();
    {
        LoadedModule module(kFrameModuleNoTypeLibPath);
        ASSERT_TRUE(module.ok());
        for (const ClassIdentity* row : v2::kClasses) {
            ComPtr<IClassFactory> factory = ComPtr<IClassFactory>::Attach(module.Factory(row->clsid));
            ASSERT_TRUE(factory);
        }
        EXPECT_EQ(module.lockCount(), 0);
        EXPECT_GT(CorvaneLiveAllocations(), before);
    }
    EXPECT_EQ(CorvaneLiveAllocations(), before);
}

} // namespace
} // namespace corvane::server::testing
