// Attaching to the host, detaching, and the calls made to the host meanwhile.
#include "core/object/module_lock.h"
#include "tests/core/property_fixture.h"

#include <corvane/platform/alloc.h>

#include <gmock/gmock.h>

namespace corvane::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using LifecycleTest = PropertyFixture;

TEST_F(LifecycleTest, InitializeRegistersWithHostObjectAndValidatesDefault)
{
    LONG providerHeld = -1;
    object->duringValidation = [&] { providerHeld = host.References(IHaxMloHostObjectProvider::Iid); };
    EXPECT_EQ(object->Initialize(host.Site()), S_OK);
    // The provider is released only after the default value was validated.
    EXPECT_EQ(providerHeld, 1);

    EXPECT_THAT(host.Calls(), ElementsAre("GetHostObject(22)", "RegisterProperty()"));
    EXPECT_EQ(object->validations, 1);
    EXPECT_EQ(object->presetSeen, 129);
    EXPECT_EQ(object->Status.bVal, 0);
    EXPECT_EQ(object->Site.get(), host.Site());
    EXPECT_EQ(object->HostObject.get(), host.HostObject().Identity());
    // Only the site and host object stay held; the provider and registry are released.
    EXPECT_EQ(host.References(IID_IUnknown), 1);
    EXPECT_EQ(host.References(IHaxMloHostObjectProvider::Iid), 0);
    EXPECT_EQ(host.HostObject().References(IID_IUnknown), 1);
    EXPECT_EQ(host.HostObject().References(IHaxMloHostPropertyRegistry::Iid), 0);
}

TEST_F(LifecycleTest, InitializeWithNullSiteFailsAndStaysDetached)
{
    EXPECT_EQ(object->Initialize(nullptr), E_FAIL);
    EXPECT_FALSE(object->Site);
    EXPECT_EQ(object->validations, 0);
}

TEST_F(LifecycleTest, SiteRefusingIUnknownFails)
{
    host.SiteObject().SetAnswers(IID_IUnknown, false);
    EXPECT_EQ(object->Initialize(host.Site()), E_FAIL);
    EXPECT_FALSE(object->Site);
    EXPECT_THAT(host.Calls(), IsEmpty());
}

TEST_F(LifecycleTest, SecondInitializeWhileAttachedIsRefusedWithoutHostCalls)
{
    AttachAndClearLog();
    EXPECT_EQ(object->Initialize(host.Site()), E_FAIL);
    EXPECT_THAT(host.Calls(), IsEmpty());
    EXPECT_THAT(host.Queries(), IsEmpty());
    EXPECT_EQ(object->validations, 1);
}

TEST_F(LifecycleTest, FailingValidationFailsInitializeButStaysAttached)
{
    object->verdict = Verdict::Fail;
    object->Status.bVal = 0;
    EXPECT_EQ(object->Initialize(host.Site()), E_FAIL);
    EXPECT_TRUE(object->Site);
    EXPECT_TRUE(object->HostObject);
    EXPECT_EQ(object->Status.bVal, 129); // the preset stands
    EXPECT_EQ(object->Terminate(), S_OK);
}

TEST_F(LifecycleTest, FailingValidationKeepsWhatTheValidatorWrote)
{
    object->verdict = Verdict::Fail;
    object->failureStatus = 7;
    EXPECT_EQ(object->Initialize(host.Site()), E_FAIL);
    EXPECT_EQ(object->Status.bVal, 7);
    object->Terminate();
}

TEST_F(LifecycleTest, RejectedDefaultStillInitializes)
{
    object->verdict = Verdict::Reject;
    EXPECT_EQ(object->Initialize(host.Site()), S_OK);
    EXPECT_EQ(object->Status.bVal, 129);
    object->Terminate();
}

TEST_F(LifecycleTest, TerminateReleasesSiteOnlyAndIsHarmlessWhenDetached)
{
    EXPECT_EQ(object->Terminate(), S_OK);
    Attach();
    EXPECT_EQ(object->Terminate(), S_OK);
    EXPECT_FALSE(object->Site);
    EXPECT_EQ(host.References(IID_IUnknown), 0);
    EXPECT_TRUE(object->HostObject);
    EXPECT_EQ(object->Terminate(), S_OK);
}

TEST_F(LifecycleTest, DestructorUnregistersOnceAndReleasesHostObject)
{
    AttachAndClearLog();
    object->Terminate();
    object.Reset();
    EXPECT_THAT(host.Calls(), ElementsAre("UnregisterProperty()"));
    EXPECT_EQ(host.HostObject().References(IID_IUnknown), 0);
}

TEST_F(LifecycleTest, HostWithoutObjectProviderAttachesAndDestructorCallsNothing)
{
    host.Refuse(IHaxMloHostObjectProvider::Iid);
    EXPECT_EQ(object->Initialize(host.Site()), S_OK);
    EXPECT_FALSE(object->HostObject);
    object->Terminate();
    host.ClearLog();
    object.Reset();
    EXPECT_THAT(host.Calls(), IsEmpty());
    EXPECT_THAT(host.Queries(), IsEmpty());
}

TEST_F(LifecycleTest, HostObjectMissingOrWithoutRegistryIsNoError)
{
    host.providesHostObject = false;
    EXPECT_EQ(object->Initialize(host.Site()), S_OK);
    EXPECT_FALSE(object->HostObject);
    object->Terminate();

    auto second = NewProperty<TestProperty>();
    host.providesHostObject = true;
    host.HostObject().SetAnswers(IHaxMloHostPropertyRegistry::Iid, false);
    EXPECT_EQ(second->Initialize(host.Site()), S_OK);
    EXPECT_TRUE(second->HostObject);
    second->Terminate();
    second.Reset();
    EXPECT_EQ(host.CallCount("RegisterProperty"), 0);
    EXPECT_EQ(host.CallCount("UnregisterProperty"), 0);
}

TEST_F(LifecycleTest, FailingGetHostObjectIsNoError)
{
    host.FailCall("GetHostObject", E_ACCESSDENIED);
    EXPECT_EQ(object->Initialize(host.Site()), S_OK);
    EXPECT_FALSE(object->HostObject);
    object->Terminate();
}

// The host's answers to registering and unregistering are not looked at.
TEST_F(LifecycleTest, FailingRegistryCallsAreNoError)
{
    const struct {
        const char* failing;
        HRESULT hr;
    } cases[] = {{"RegisterProperty", E_FAIL}, {"UnregisterProperty", E_UNEXPECTED}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        FakeHost failingHost;
        failingHost.FailCall(c.failing, c.hr);
        auto property = NewProperty<TestProperty>();
        ASSERT_EQ(property->Initialize(failingHost.Site()), S_OK);
        EXPECT_EQ(property->Status.bVal, 0);
        property->Terminate();
        property.Reset();
        EXPECT_THAT(failingHost.Calls(),
                    ElementsAre("GetHostObject(22)", "RegisterProperty()", "UnregisterProperty()"));
        failingHost.ExpectAllReleased();
    }
}

// GetHostObject's result is not looked at: what the host stored is a counted
// reference, used and released once. A QueryInterface that fails hands out
// nothing, whatever it wrote (here an uncounted pointer, not to be released).
TEST_F(LifecycleTest, AnswersWrittenByFailingHostCalls)
{
    host.FailAfterWriting("GetHostObject", E_FAIL);
    Attach();
    EXPECT_EQ(object->HostObject.get(), host.HostObject().Identity());
    EXPECT_EQ(host.CallCount("RegisterProperty"), 1);
    object->Terminate();
    object.Reset();
    EXPECT_EQ(host.CallCount("UnregisterProperty"), 1);

    FakeHost refusing;
    refusing.HostObject().SetWritesWhenRefusing(IHaxMloHostPropertyRegistry::Iid);
    auto second = NewProperty<TestProperty>();
    ASSERT_EQ(second->Initialize(refusing.Site()), S_OK);
    second->Terminate();
    second.Reset();
    EXPECT_EQ(refusing.CallCount("RegisterProperty"), 0);
    EXPECT_EQ(refusing.HostObject().References(IHaxMloHostPropertyRegistry::Iid), 0);
    refusing.ExpectAllReleased();
}

TEST_F(LifecycleTest, InitializeAfterTerminateRegistersAfreshAndReleasesEachReferenceOnce)
{
    Attach();
    object->Terminate();
    EXPECT_EQ(object->Initialize(host.Site()), S_OK);
    object->Terminate();
    object.Reset();

    EXPECT_THAT(host.Calls(), ElementsAre("GetHostObject(22)", "RegisterProperty()", "UnregisterProperty()",
                                          "GetHostObject(22)", "RegisterProperty()", "UnregisterProperty()"));
    EXPECT_EQ(host.HostObject().ReferencesTaken(IID_IUnknown), 2);
    EXPECT_EQ(host.ReferencesTaken(IID_IUnknown), 2);
    // TearDown checks that every one of them was released.
}

TEST_F(LifecycleTest, ReleasingWithoutTerminateDoesNotLeakTheSite)
{
    Attach();
    object.Reset();
    EXPECT_EQ(host.References(IID_IUnknown), 0);
}

TEST(ModuleLockTest, EachLiveObjectHoldsTheModule)
{
    const LONG before = core::ModuleLockCount();
    auto first = NewProperty<TestProperty>();
    auto second = NewProperty<TestProperty>();
    EXPECT_EQ(core::ModuleLockCount(), before + 2);
    first.Reset();
    EXPECT_EQ(core::ModuleLockCount(), before + 1);
    second.Reset();
    EXPECT_EQ(core::ModuleLockCount(), before);
    core::LockModule();
    EXPECT_EQ(core::ModuleLockCount(), before + 1);
    core::UnlockModule();
    EXPECT_EQ(core::ModuleLockCount(), before);
}

// Records the module lock count at the moment its memory is freed.
class FreeWatchingProperty : public TestProperty {
public:
    static void operator delete(void* block) noexcept
    {
        locksAtFree = core::ModuleLockCount();
        CorvaneFree(block);
    }

    static inline LONG locksAtFree = -1;
};

TEST(ModuleLockTest, LastReleaseUnlocksOnlyAfterTheMemoryIsFreed)
{
    const LONG before = core::ModuleLockCount();
    auto object = NewProperty<FreeWatchingProperty>();
    ASSERT_TRUE(object);
    object.Reset();
    // Nothing of the object is left when the module may go.
    EXPECT_EQ(FreeWatchingProperty::locksAtFree, before + 1);
    EXPECT_EQ(core::ModuleLockCount(), before);
}

} // namespace
} // namespace corvane::test
