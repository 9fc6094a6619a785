// The properties that components judge: the mode address with the
// validator the host names, and the dispatch and sampling-plan ProgIDs,
// against the components of the test module registered in this test's own
// registry.
#include "properties/property_classes.h"
#include "tests/properties/class_test_support.h"
#include "tests/properties/components/test_components.h"
#include "tests/support/fake_host.h"
#include "tests/support/test_bases.h"
#include "tests/support/text_conversions.h"

#include <corvane/core/base_interfaces.h>
#include <corvane/platform/com.h>
#include <corvane/platform/loader.h>

#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

namespace corvane::properties {
namespace {

using classtest::PutValue;
using classtest::TextOf;
using testcomponents::ClassOf;
using testcomponents::Component;

using RegisterFunction = HRESULT (*)();

// The full path of the test's component module.
std::u16string ComponentModulePath()
{
    // The build or test runner supplies the path through the environment. The null check keeps an
    // unset variable from reaching Widen as a null pointer.
    const char* path = std::getenv("CORVANE_TEST_COMPONENTS");
    return test::Widen(path != nullptr ? path : "");
}

// Runs one registration export and unloads the module again. A module that does not load and an
// export that is not found both give E_FAIL, which stops the suite at its set-up assertion.
HRESULT CallModuleExport(const char* name)
{
    const std::u16string path = ComponentModulePath();
    HMODULE module = LoadLibraryW(path.c_str());
    if (module == nullptr) {
        return E_FAIL;
    }
    auto function = reinterpret_cast<RegisterFunction>(GetProcAddress(module, name));
    // The result is taken before FreeLibrary because the function's code belongs to the module and
    // must not be called once it is unloaded.
    const HRESULT hr = function != nullptr ? function() : E_FAIL;
    FreeLibrary(module);
    return hr;
}

// The counts start at -1 so that a failed read cannot pass for a true count of zero, as in the
// check for living components.
struct Counts {
    LONG created = -1;
    LONG alive = -1;
    LONG checks = -1;
};

// Each call creates a new statistics object. On failure it records a test failure and returns
// null, so callers test the pointer before using it. Tests expect zero created and zero alive
// while reading through such an object, so it must stay outside its own counts.
ComPtr<testcomponents::ITestComponentStatistics> Statistics()
{
    ComPtr<testcomponents::ITestComponentStatistics> statistics;
    EXPECT_EQ(CoCreateInstance(ClassOf(Component::Statistics).clsid, nullptr, CLSCTX_INPROC_SERVER,
                               testcomponents::ITestComponentStatistics::Iid, statistics.OutVoid()),
              S_OK);
    return statistics;
}

Counts ComponentCounts()
{
    Counts counts;
    if (ComPtr<testcomponents::ITestComponentStatistics> statistics = Statistics()) {
        statistics->Read(&counts.created, &counts.alive, &counts.checks);
    }
    return counts;
}

// GoogleTest runs the suite functions once for each suite that derives from this fixture, so every
// such suite registers the module before its first test and unregisters it after its last.
class ComponentTest : public classtest::AttachedPropertyTest {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(CallModuleExport("DllRegisterServer"), S_OK); }
    static void TearDownTestSuite()
    {
        EXPECT_EQ(CallModuleExport("DllUnregisterServer"), S_OK);
        // COM may still hold the module it loaded to create components; this lets it unload those
        // no longer in use.
        CoFreeUnusedLibraries();
    }

    void SetUp() override
    {
        AttachedPropertyTest::SetUp();
        if (ComPtr<testcomponents::ITestComponentStatistics> statistics = Statistics()) {
            // Restarts the counting, so the exact numbers asserted in a test do not include
            // components that earlier tests created.
            statistics->Reset();
        }
    }
    void TearDown() override
    {
        // The base must run first: it terminates and releases the object, which may hold a
        // validator until then. Counting earlier would find that validator still alive.
        AttachedPropertyTest::TearDown();
        // Every component created was released with the objects.
        EXPECT_EQ(ComponentCounts().alive, 0);
    }
};

class ModeAddressTest : public ComponentTest {
protected:
    // The host gets its validator ProgID before any test attaches the object, since attaching
    // already asks for it. The object is left detached so that tests can check the state before
    // Initialize or change the host first.
    void SetUp() override
    {
        ComponentTest::SetUp();
        host_.validatorProgId = ClassOf(Component::ModeAddressValidator).progId;
        CreateDetached(&classtest::Construct<ModeAddress>);
    }

    classtest::PutAnswer Put(std::u16string_view text)
    {
        Variant value = classtest::BstrValue(text);
        return PutValue(property_.get(), value);
    }
    std::u16string Stored()
    {
        Variant value;
        EXPECT_EQ(property_->GetValue(&value), S_OK);
        return TextOf(value);
    }
};

// Unlike the start and end address classes, which give the empty text a verdict without a host,
// this class fails every put until it is attached. Its status still reads 0, so here a 0 before
// Initialize does not mean that the value was validated.
TEST_F(ModeAddressTest, BeforeInitializeEvenTheEmptyTextFails)
{
    EXPECT_EQ(Put(u"").hr, E_FAIL);
    EXPECT_EQ(Put(u"M1").hr, E_FAIL);
    EXPECT_EQ(Stored(), u"");
    EXPECT_EQ(classtest::StatusByte(property_.get()), 0);
    EXPECT_EQ(ComponentCounts().created, 0);
}

TEST_F(ModeAddressTest, TheHostsValidatorJudgesTheAddress)
{
    ASSERT_EQ(property_->Initialize(host_.Site()), S_OK);
    // The empty default is rejected without asking the component.
    EXPECT_EQ(classtest::StatusByte(property_.get()), 129);
    // The status was already settled by attaching, and the count shows that the component had no
    // part in it.
    EXPECT_EQ(ComponentCounts().checks, 0);

    classtest::PutAnswer accepted = Put(u"M100");
    EXPECT_EQ(accepted.hr, S_OK);
    EXPECT_EQ(accepted.status.bVal, 0);
    EXPECT_EQ(Stored(), u"M100");
    classtest::PutAnswer declined = Put(u"X100");
    EXPECT_EQ(declined.hr, S_OK);
    EXPECT_EQ(declined.status.bVal, 129);
    // The component's failure reaches the caller, and nothing is stored.
    EXPECT_EQ(Put(testcomponents::kFailingAddress).hr, testcomponents::kCheckFailure);
    // The stored address has now survived both a declined text and a failed check: only a verdict
    // of 0 replaces it.
    EXPECT_EQ(Stored(), u"M100");
    EXPECT_EQ(Put(u"").status.bVal, 129);
    // The three checks are M100, X100 and the failing address; neither the default nor the empty
    // put reached the component.
    EXPECT_EQ(ComponentCounts().checks, 3);

    // Only texts are addresses.
    Variant number = classtest::NumberValue(VT_UI4, 1);
    EXPECT_EQ(PutValue(property_.get(), number).hr, E_FAIL);
}

TEST_F(ModeAddressTest, TheComponentIsCreatedOnceAndKeptForTheObjectsLife)
{
    ASSERT_EQ(property_->Initialize(host_.Site()), S_OK);
    EXPECT_EQ(Put(u"M1").status.bVal, 0);
    EXPECT_EQ(Put(u"M2").status.bVal, 0);
    // One request covers Initialize and both puts, so the object keeps the component instead of
    // looking it up for each validation.
    EXPECT_EQ(host_.CallCount("GetValidatorProgId"), 1);

    // Kept across Terminate and a later Initialize, without asking again.
    property_->Terminate();
    test::FakeHost other;
    // This host names a component without the validator interface. Had the object asked again, the
    // next put would fail with E_NOINTERFACE; its status 0 shows that the first validator is still
    // in use.
    other.validatorProgId = ClassOf(Component::Plain).progId;
    ASSERT_EQ(property_->Initialize(other.Site()), S_OK);
    EXPECT_EQ(Put(u"M3").status.bVal, 0);
    EXPECT_EQ(other.CallCount("GetValidatorProgId"), 0);
    const Counts kept = ComponentCounts();
    EXPECT_EQ(kept.created, 1);
    EXPECT_EQ(kept.alive, 1);

    property_->Terminate();
    property_.Reset();
    // Terminate alone leaves the component alive, as the second Initialize relied on; it goes away
    // with the last reference to the object.
    EXPECT_EQ(ComponentCounts().alive, 0);
    other.ExpectAllReleased();
}

TEST_F(ModeAddressTest, StoresOnlyANonEmptyAddress)
{
    // An object with no address succeeds without producing text, so callers must be ready for S_OK
    // together with a null BSTR.
    BSTR nothing = nullptr;
    EXPECT_EQ(property_->GetAssignmentText(&nothing), S_OK);
    EXPECT_EQ(nothing, nullptr);
    ASSERT_EQ(property_->Initialize(host_.Site()), S_OK);
    ASSERT_EQ(Put(u"M7").status.bVal, 0);
    Bstr text;
    ASSERT_EQ(property_->GetAssignmentText(text.Out()), S_OK);
    EXPECT_EQ(text.view(), u"ModeAddress=\"M7\"");
    // The platform mask plays no part.
    Variant mask = classtest::NumberValue(VT_UI2, 4);
    Variant unused;
    ASSERT_EQ(property_->SetAttribute(AttrPlatformMask, &mask, &unused), S_OK);
    ASSERT_EQ(property_->GetAssignmentText(text.Out()), S_OK);
    EXPECT_EQ(text.view(), u"ModeAddress=\"M7\"");
}

// COM requires that asking for IUnknown through any interface of an object gives the same pointer,
// which is why the two pointers are compared. The object does not offer the ProgID interface,
// although its validator is found through a ProgID.
TEST_F(ModeAddressTest, AnswersTheModeAddressInterface)
{
    ComPtr<IUnknown> base;
    EXPECT_EQ(property_->QueryInterface(IID_IHaxMloModeAddressBase, base.OutVoid()), S_OK);
    ComPtr<IUnknown> identity;
    ASSERT_EQ(base.As(IID_IUnknown, &identity), S_OK);
    ComPtr<IUnknown> own;
    ASSERT_EQ(property_.As(IID_IUnknown, &own), S_OK);
    EXPECT_EQ(identity.get(), own.get());
    ComPtr<IUnknown> none;
    EXPECT_EQ(property_->QueryInterface(IID_IHaxMloProgIdProperty, none.OutVoid()), E_NOINTERFACE);
}

struct ValidatorFailure {
    const char* name;
    // What the host names, or how it fails to.
    std::u16string progId;
    // What each later put returns. Initialize is not described here because it returns E_FAIL for
    // every row.
    HRESULT expected;
};

void PrintTo(const ValidatorFailure& c, std::ostream* out)
{
    *out << c.name;
}

class ModeAddressFailureTest : public ModeAddressTest, public ::testing::WithParamInterface<ValidatorFailure> {};

// Attaching fails and leaves the status at 129; every later validation
// passes the same failure on and stores nothing.
TEST_P(ModeAddressFailureTest, NoValidatorNoVerdict)
{
    // Replaces the working ProgID from SetUp, which is still possible because the object has not
    // been attached yet.
    host_.validatorProgId = GetParam().progId;
    EXPECT_EQ(property_->Initialize(host_.Site()), E_FAIL);
    EXPECT_EQ(classtest::StatusByte(property_.get()), 129);
    for (std::u16string_view text : {u"", u"M1"}) {
        // Even the empty text fails here, whereas with a working validator it gets S_OK and status
        // 129. The validator is therefore obtained before the text is looked at.
        EXPECT_EQ(Put(text).hr, GetParam().expected);
    }
    EXPECT_EQ(Stored(), u"");
    EXPECT_EQ(ComponentCounts().checks, 0);
}

// The rows break the chain at different points: a ProgID that names no class, a creation that
// fails or yields no object, and an object that lacks the interface. Each keeps its own error code
// up to the put, so E_NOINTERFACE stays distinct from CO_E_CLASSSTRING.
INSTANTIATE_TEST_SUITE_P(
    Components, ModeAddressFailureTest,
    ::testing::Values(ValidatorFailure{"WithoutTheValidatorInterface", ClassOf(Component::Plain).progId, E_NOINTERFACE},
                      ValidatorFailure{"CreationFails", ClassOf(Component::FailingCreation).progId,
                                       testcomponents::kCreationFailure},
                      ValidatorFailure{"CreationDeliversNothing", ClassOf(Component::NullInstance).progId, E_FAIL},
                      ValidatorFailure{"NotRegistered", u"CorvaneTest.NoSuchValidator", CO_E_CLASSSTRING},
                      ValidatorFailure{"NoProgId", u"", CO_E_CLASSSTRING},
                      // The host's text is a ProgID only: a module's path never leads to its classes.
                      ValidatorFailure{"AModulePath", ComponentModulePath(), CO_E_CLASSSTRING}),
    classtest::CaseName<ValidatorFailure>);

// Steps one object through the ways a host can fail to name the validator, then lets the host
// answer. A failed Initialize does not disable the object: later puts still reach the host and
// finally succeed.
TEST_F(ModeAddressTest, AHostThatCannotNameTheValidator)
{
    host_.Refuse(IHaxMloHostValidatorSource::Iid);
    EXPECT_EQ(property_->Initialize(host_.Site()), E_FAIL);
    EXPECT_EQ(Put(u"M1").hr, E_FAIL);
    host_.Answer(IHaxMloHostValidatorSource::Iid);
    host_.FailCall("GetValidatorProgId", E_ACCESSDENIED);
    // A failure of the host's call is passed on as it is, whereas a refused interface becomes
    // E_FAIL.
    EXPECT_EQ(Put(u"M1").hr, E_ACCESSDENIED);
    // A ProgID written before a failure is freed and not used.
    host_.AnswerNormally("GetValidatorProgId");
    host_.FailAfterWriting("GetValidatorProgId", E_UNEXPECTED);
    EXPECT_EQ(Put(u"M1").hr, E_UNEXPECTED);
    // No text at all names nothing.
    host_.AnswerNormally("GetValidatorProgId");
    VARIANT nullText{};
    nullText.vt = VT_BSTR;
    host_.ReplaceOut("GetValidatorProgId", 0, nullText);
    EXPECT_EQ(Put(u"M1").hr, E_FAIL);
    EXPECT_EQ(ComponentCounts().created, 0);
    // Asked again while no component exists.
    host_.AnswerNormally("GetValidatorProgId");
    EXPECT_EQ(Put(u"M1").status.bVal, 0);
    // The four calls are the access error, the failure after writing, the null text and the
    // success. While the interface was refused, no call could be made.
    EXPECT_EQ(host_.CallCount("GetValidatorProgId"), 4);
    EXPECT_THAT(host_.Calls(), ::testing::Contains("GetValidatorProgId(0)"));
}

// One text tried on two property classes. They look for different interfaces, so the same
// component can be accepted by one and rejected by the other, and each has its own expected
// result.
struct ProgIdCase {
    const char* name;
    std::u16string text;
    // The dispatch property's result and status, then the sampling plan's.
    HRESULT dispatchResult;
    // Compared only when the result is a success; in the E_FAIL rows the 0 is never read.
    BYTE dispatchStatus;
    HRESULT samplingResult;
    BYTE samplingStatus;
    // Instances each validation creates.
    LONG created;
};

void PrintTo(const ProgIdCase& c, std::ostream* out)
{
    *out << c.name;
}

std::u16string ClsidText(Component component)
{
    return test::GuidText(ClassOf(component).clsid);
}

class ComponentProgIdTest : public ComponentTest, public ::testing::WithParamInterface<ProgIdCase> {
protected:
    // PutValue of the case's text on a new object of class T; the stored
    // value, its status and the creations counted.
    template <typename T> void Check(HRESULT result, BYTE status)
    {
        ComPtr<IHaxMloProperty> property = classtest::Create<T>();
        ComPtr<testcomponents::ITestComponentStatistics> statistics = Statistics();
        ASSERT_TRUE(statistics);
        // Done right before the put, so that the count covers this validation alone.
        statistics->Reset();
        Variant value = classtest::BstrValue(GetParam().text);
        classtest::PutAnswer put = PutValue(property.get(), value);
        EXPECT_EQ(put.hr, result);
        Variant stored;
        ASSERT_EQ(property->GetValue(&stored), S_OK);
        if (Succeeded(result)) {
            EXPECT_EQ(put.status.bVal, status);
        } else {
            // A failed put must leave the status VARIANT untouched, so that no verdict can be
            // mistaken for a real one.
            EXPECT_EQ(put.status.vt, VT_EMPTY);
        }
        // A successful call is not enough to store the text: OffersNeither returns S_OK with
        // status 129, and the stored text must then be empty.
        const bool kept = Succeeded(result) && status == 0;
        // Compared with `value` and not with the case's text, because PutValue may have rewritten
        // a ProgID to its versioned form.
        EXPECT_EQ(TextOf(stored), kept ? TextOf(value) : u"");
        const Counts counts = ComponentCounts();
        EXPECT_EQ(counts.created, GetParam().created);
        // The instance made to test for the interface must already be released, although the
        // property object still exists.
        EXPECT_EQ(counts.alive, 0);
    }
};

TEST_P(ComponentProgIdTest, Dispatch)
{
    Check<CorvaneDispatchProperty>(GetParam().dispatchResult, GetParam().dispatchStatus);
}

TEST_P(ComponentProgIdTest, SamplingPlan)
{
    Check<CorvaneSamplingPlanProperty>(GetParam().samplingResult, GetParam().samplingStatus);
}

// A failing creation separates the two classes: the dispatch property returns E_FAIL, while the
// sampling plan returns S_OK with status 129. Those rows expect no created instance, and neither
// do texts that lead to no class.
INSTANTIATE_TEST_SUITE_P(
    Components, ComponentProgIdTest,
    ::testing::Values(ProgIdCase{"OffersDispatch", ClassOf(Component::Dispatch).progId, S_OK, 0, S_OK, 129, 1},
                      ProgIdCase{"OffersSamplingPlan", ClassOf(Component::SamplingPlan).progId, S_OK, 129, S_OK, 0, 1},
                      ProgIdCase{"OffersNeither", ClassOf(Component::Plain).progId, S_OK, 129, S_OK, 129, 1},
                      ProgIdCase{"ByClassIdentifier", ClsidText(Component::Dispatch), S_OK, 0, S_OK, 129, 1},
                      ProgIdCase{"CreationFails", ClassOf(Component::FailingCreation).progId, E_FAIL, 0, S_OK, 129, 0},
                      ProgIdCase{"CreationDeliversNothing", ClassOf(Component::NullInstance).progId, E_FAIL, 0, S_OK,
                                 129, 0},
                      ProgIdCase{"NotAClass", u"CorvaneTest.NoSuchComponent", S_OK, 129, S_OK, 129, 0},
                      ProgIdCase{"Empty", u"", S_OK, 129, S_OK, 129, 0}),
    classtest::CaseName<ProgIdCase>);

TEST_F(ComponentTest, ProgIdsAreStoredNormalised)
{
    ComPtr<IHaxMloProperty> dispatch = classtest::Create<CorvaneDispatchProperty>();
    Variant value = classtest::BstrValue(ClassOf(Component::Dispatch).progId);
    EXPECT_EQ(PutValue(dispatch.get(), value).status.bVal, 0);
    // The put changes the caller's text to the versioned ProgID, and the stored value below must
    // be that same form.
    EXPECT_EQ(TextOf(value), ClassOf(Component::Dispatch).versionedProgId);
    Variant stored;
    ASSERT_EQ(dispatch->GetValue(&stored), S_OK);
    EXPECT_EQ(TextOf(stored), ClassOf(Component::Dispatch).versionedProgId);

    // Attaching revalidates the stored ProgID: one more instance, released.
    test::FakeHost host;
    ASSERT_EQ(dispatch->Initialize(host.Site()), S_OK);
    EXPECT_EQ(classtest::StatusByte(dispatch.get()), 0);
    // The first instance comes from the put and the second from Initialize, so this class does not
    // keep its component between validations as the mode address does.
    EXPECT_EQ(ComponentCounts().created, 2);
    dispatch->Terminate();
    dispatch.Reset();
    host.ExpectAllReleased();
}

} // namespace
} // namespace corvane::properties
