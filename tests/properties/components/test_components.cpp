// The component module of the property tests: the components that
// host-named ProgIDs lead to, each offering or refusing the interfaces the
// properties ask for, and the statistics that let a test see them created,
// asked and released.
#include "tests/properties/components/test_components.h"

#include "tests/support/test_class_registration.h"

#include <corvane/host/component_interfaces.h>
#include <corvane/platform/bstr.h>
#include <corvane/platform/com.h>
#include <corvane/platform/com_object.h>

#include <atomic>
#include <new>
#include <string_view>

using namespace corvane::testcomponents;

namespace {

// Every object and every client reference to a class object keeps the module loaded.
std::atomic<LONG> g_locks{0};
// These counters are what Statistics::Read reports. Tracked raises g_created and g_alive together
// but its destructor lowers only g_alive, and Validator raises g_checks. They have no part in
// unloading: that depends on g_locks alone, which statistics objects raise as well.
std::atomic<LONG> g_created{0};
std::atomic<LONG> g_alive{0};
std::atomic<LONG> g_checks{0};

// A reference-counted object offering IUnknown and `Interface`.
template <typename Derived, typename Interface> class Counted : public corvane::ComObject<Derived, Interface> {
public:
    Counted() { ++g_locks; }
    // Runs after ~Tracked, so g_alive has already dropped by the time the object gives up its hold
    // on the module.
    virtual ~Counted() { --g_locks; }
};

// A component: counted in the statistics.
template <typename Derived, typename Interface> class Tracked : public Counted<Derived, Interface> {
public:
    Tracked()
    {
        ++g_created;
        ++g_alive;
    }
    ~Tracked() override { --g_alive; }
};

class Validator final : public Tracked<Validator, IHaxMloModeAddressValidator> {
public:
    HRESULT CheckModeAddress(BSTR address, LONG* valid) override
    {
        // Counted before the address is looked at, so a check that ends in kCheckFailure is
        // counted too.
        ++g_checks;
        const std::u16string_view text = corvane::BstrView(address);
        if (text == kFailingAddress) {
            // The caller's `valid` is left unwritten on this path.
            return kCheckFailure;
        }
        *valid = !text.empty() && text.front() == kValidPrefix ? 1 : 0;
        return S_OK;
    }
};

// Derives from Counted and not from Tracked, so creating an object to read the counts does not
// change them, while it still keeps the module loaded.
class Statistics final : public Counted<Statistics, ITestComponentStatistics> {
public:
    HRESULT Read(LONG* created, LONG* alive, LONG* checks) override
    {
        *created = g_created;
        *alive = g_alive;
        *checks = g_checks;
        return S_OK;
    }
    HRESULT Reset() override
    {
        // g_alive must not be cleared here: objects still alive lower it when they are destroyed.
        // With two alive, a reset to 0 would leave it at -2 once both were gone.
        g_created = 0;
        g_checks = 0;
        return S_OK;
    }
};

// A component with nothing but the interface it offers.
template <typename Interface> class Bare final : public Tracked<Bare<Interface>, Interface> {
};

using Dispatch = Bare<IHaxMloDispatchComponent>;
using SamplingPlan = Bare<IHaxMloSamplingPlanComponent>;
// Offers IUnknown only.
using Plain = Bare<IUnknown>;

// Answers an object on which the caller has yet to take its reference, or null when the allocation
// fails.
IUnknown* NewObject(Component component)
{
    switch (component) {
    case Component::ModeAddressValidator:
        return new (std::nothrow) Validator;
    case Component::Dispatch:
        return new (std::nothrow) Dispatch;
    case Component::SamplingPlan:
        return new (std::nothrow) SamplingPlan;
    case Component::Plain:
        return new (std::nothrow) Plain;
    case Component::Statistics:
        return new (std::nothrow) Statistics;
    // CreateInstance answers for these two before it calls here. They are listed instead of a
    // default label, so a compiler can warn when a new Component has no case.
    case Component::FailingCreation:
    case Component::NullInstance:
        break;
    }
    return nullptr;
}

// A class object: every client reference keeps the module loaded.
class Factory final : public corvane::OwnedComObject<Factory, IClassFactory> {
public:
    explicit Factory(Component component) : component_(component) {}

    // The new count is ignored: each raise adds one lock and each lowering takes one back, so the
    // two must stay symmetrical.
    void CountRaisedTo(ULONG) noexcept { ++g_locks; }
    void CountLoweredTo(ULONG) noexcept { --g_locks; }

    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override
    {
        if (!out) {
            return E_POINTER;
        }
        *out = nullptr;
        // Tested before the component's own outcome, so even FailingCreation answers
        // CLASS_E_NOAGGREGATION to an outer object.
        if (outer) {
            return CLASS_E_NOAGGREGATION;
        }
        if (component_ == Component::FailingCreation) {
            return kCreationFailure;
        }
        // Success with a null `*out`; no object is made, so the statistics do not move.
        if (component_ == Component::NullInstance) {
            return S_OK;
        }
        IUnknown* object = NewObject(component_);
        if (!object) {
            return E_OUTOFMEMORY;
        }
        // Holds the object across QueryInterface. If `iid` is offered, the client's reference
        // outlives the Release; if it is refused, the Release destroys the object, which still
        // counts as created.
        object->AddRef();
        const HRESULT hr = object->QueryInterface(iid, out);
        object->Release();
        return hr;
    }
    HRESULT LockServer(BOOL lock) override
    {
        // Each TRUE needs a matching FALSE, or DllCanUnloadNow keeps answering S_FALSE.
        lock ? ++g_locks : --g_locks;
        return S_OK;
    }

private:
    Component component_;
};

// DllGetClassObject uses one index for this table and for kComponents, so both must keep the same
// order.
Factory g_factories[] = {
    Factory(Component::ModeAddressValidator), Factory(Component::Dispatch),
    Factory(Component::SamplingPlan),         Factory(Component::Plain),
    Factory(Component::FailingCreation),      Factory(Component::NullInstance),
    Factory(Component::Statistics),
};
// Compares the lengths only; a swapped pair would still compile.
static_assert(std::size(g_factories) == std::size(kComponents));

} // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out)
{
    if (!out) {
        return E_POINTER;
    }
    *out = nullptr;
    for (std::size_t i = 0; i < std::size(kComponents); ++i) {
        if (IsEqualCLSID(clsid, kComponents[i].clsid)) {
            // The class object is static, so nothing is created here; a successful query leaves
            // the client with a reference that counts in g_locks.
            return g_factories[i].QueryInterface(iid, out);
        }
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow()
{
    return g_locks == 0 ? S_OK : S_FALSE;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    return corvane::test::RegisterTestClasses(&g_locks, kComponents);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    return corvane::test::UnregisterTestClasses(kComponents);
}
