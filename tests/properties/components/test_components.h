// Identifiers of the component module the property tests build (target
// corvane-test-components; its path reaches tests as
// CORVANE_TEST_COMPONENTS). DllRegisterServer registers every class below
// with the module's full path, its ProgID and the versioned ProgID ".2"
// that this library's ProgID form names.
#pragma once

#include "tests/support/test_class_registration.h"

#include <corvane/platform/hresult_codes.h>
#include <corvane/platform/unknown.h>

namespace corvane::testcomponents {

enum class Component {
    // Offers the mode-address validator interface: an address is valid when
    // it begins with kValidPrefix; kFailingAddress makes the check fail.
    ModeAddressValidator,
    // Offer the interface that the dispatch and the sampling-plan
    // properties require of their component.
    Dispatch,
    SamplingPlan,
    // Offers IUnknown only.
    Plain,
    // Registered, but its creation fails with kCreationFailure.
    FailingCreation,
    // Its creation succeeds without delivering an instance.
    NullInstance,
    // Offers ITestComponentStatistics.
    Statistics,
};

using ComponentClass = test::TestClass;

// In the order of Component.
inline constexpr ComponentClass kComponents[] = {
    {{0x6849DFAF, 0x716F, 0x4479, {0x90, 0xFB, 0xAA, 0xA8, 0x9E, 0x09, 0x28, 0x01}},
     u"CorvaneTest.ModeAddressValidator",
     u"CorvaneTest.ModeAddressValidator.2"},
    {{0x6849DFAF, 0x716F, 0x4479, {0x90, 0xFB, 0xAA, 0xA8, 0x9E, 0x09, 0x28, 0x02}},
     u"CorvaneTest.DispatchComponent",
     u"CorvaneTest.DispatchComponent.2"},
    {{0x6849DFAF, 0x716F, 0x4479, {0x90, 0xFB, 0xAA, 0xA8, 0x9E, 0x09, 0x28, 0x03}},
     u"CorvaneTest.SamplingPlanComponent",
     u"CorvaneTest.SamplingPlanComponent.2"},
    {{0x6849DFAF, 0x716F, 0x4479, {0x90, 0xFB, 0xAA, 0xA8, 0x9E, 0x09, 0x28, 0x04}},
     u"CorvaneTest.PlainComponent",
     u"CorvaneTest.PlainComponent.2"},
    {{0x6849DFAF, 0x716F, 0x4479, {0x90, 0xFB, 0xAA, 0xA8, 0x9E, 0x09, 0x28, 0x05}},
     u"CorvaneTest.FailingComponent",
     u"CorvaneTest.FailingComponent.2"},
    {{0x6849DFAF, 0x716F, 0x4479, {0x90, 0xFB, 0xAA, 0xA8, 0x9E, 0x09, 0x28, 0x06}},
     u"CorvaneTest.NullComponent",
     u"CorvaneTest.NullComponent.2"},
    {{0x6849DFAF, 0x716F, 0x4479, {0x90, 0xFB, 0xAA, 0xA8, 0x9E, 0x09, 0x28, 0x07}},
     u"CorvaneTest.ComponentStatistics",
     u"CorvaneTest.ComponentStatistics.2"},
};

constexpr const ComponentClass& ClassOf(Component component) noexcept
{
    return kComponents[static_cast<int>(component)];
}

inline constexpr char16_t kValidPrefix = u'M';
inline constexpr const char16_t* kFailingAddress = u"fail";
inline constexpr HRESULT kCheckFailure = E_UNEXPECTED;
inline constexpr HRESULT kCreationFailure = E_ACCESSDENIED;

// What the module's components went through.
struct ITestComponentStatistics : IUnknown {
    // {6849DFAF-716F-4479-90FB-AAA89E092810}
    static constexpr IID Iid = {0x6849DFAF, 0x716F, 0x4479, {0x90, 0xFB, 0xAA, 0xA8, 0x9E, 0x09, 0x28, 0x10}};

    // Components created since the last Reset, components alive now
    // (statistics objects are not counted) and address checks made.
    virtual HRESULT Read(LONG* created, LONG* alive, LONG* checks) = 0;
    // Starts the created and checked counts afresh.
    virtual HRESULT Reset() = 0;

protected:
    ~ITestComponentStatistics() = default;
};

} // namespace corvane::testcomponents
