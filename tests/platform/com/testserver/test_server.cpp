// A tiny in-process server: the four exports, a plain class and a class that
// can be aggregated. Every object and every client reference to a class
// object keeps the module loaded.
#include "tests/platform/com/testserver/test_server.h"

#include "tests/support/test_class_registration.h"

#include <corvane/platform/com.h>
#include <corvane/platform/com_object.h>
#include <corvane/platform/loader.h>
#include <corvane/platform/registry.h>

#include <atomic>
#include <new>
#include <string>

using namespace corvane::testserver;

namespace {

std::atomic<int> g_locks{0};
std::atomic<TestServerHookFn> g_afterUnlock{nullptr};

class Plain final : public corvane::ComObject<Plain, ITestValue> {
public:
    Plain() { ++g_locks; }
    ~Plain()
    {
        --g_locks;
        // Still in the module's code, which must stay mapped until this returns.
        if (const TestServerHookFn hook = g_afterUnlock.load()) {
            hook();
        }
    }
    HRESULT GetValue(INT* value) override
    {
        *value = kTestValue;
        return S_OK;
    }
};

// Aggregatable: its ITestValue face hands its IUnknown calls to the
// controlling object, or, unaggregated, to the aggregate's own unknown.
class Aggregatable final : public corvane::AggregatableComObject<Aggregatable, ITestValue> {
public:
    Aggregatable() { ++g_locks; }
    ~Aggregatable() { --g_locks; }

    HRESULT GetValue(INT* value) override
    {
        *value = kTestValue;
        return S_OK;
    }
};

// The non-delegating unknown of an Aggregatable, which it owns: every
// request but IUnknown goes to the contained object's list.
class AggregateUnknown final : public corvane::ComObject<AggregateUnknown, IUnknown> {
public:
    AggregateUnknown(Aggregatable* contained, IUnknown* outer) noexcept : contained_(contained)
    {
        contained_->SetControllingUnknown(outer ? outer : Identity());
    }
    ~AggregateUnknown() { delete contained_; }

    HRESULT QueryInterfaceAfterList(REFIID iid, void** out) noexcept
    {
        return contained_->InternalQueryInterface(iid, out);
    }

private:
    Aggregatable* contained_;
};

template <bool kAggregatable>
class Factory final : public corvane::OwnedComObject<Factory<kAggregatable>, IClassFactory> {
public:
    void CountRaisedTo(ULONG) noexcept { ++g_locks; }
    void CountLoweredTo(ULONG) noexcept { --g_locks; }

    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override
    {
        if (!out) {
            return E_POINTER;
        }
        *out = nullptr;
        if (outer && (!kAggregatable || !IsEqualIID(iid, IID_IUnknown))) {
            return CLASS_E_NOAGGREGATION;
        }
        IUnknown* identity = nullptr;
        if constexpr (kAggregatable) {
            auto* contained = new (std::nothrow) Aggregatable;
            identity = contained ? new (std::nothrow) AggregateUnknown(contained, outer) : nullptr;
            if (contained && !identity) {
                delete contained;
            }
        } else {
            identity = new (std::nothrow) Plain;
        }
        if (!identity) {
            return E_OUTOFMEMORY;
        }
        identity->AddRef();
        const HRESULT hr = identity->QueryInterface(iid, out);
        identity->Release();
        return hr;
    }
    HRESULT LockServer(BOOL lock) override
    {
        lock ? ++g_locks : --g_locks;
        return S_OK;
    }
};

Factory<false> g_plainFactory;
Factory<true> g_aggregatableFactory;

constexpr corvane::test::TestClass kClasses[] = {
    {CLSID_TestPlain, kPlainProgId, kPlainProgIdVersioned},
    {CLSID_TestAggregatable, kAggregatableProgId, kAggregatableProgIdVersioned},
};

} // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out)
{
    if (!out) {
        return E_POINTER;
    }
    *out = nullptr;
    if (IsEqualCLSID(clsid, CLSID_TestPlain)) {
        return g_plainFactory.QueryInterface(iid, out);
    }
    if (IsEqualCLSID(clsid, CLSID_TestAggregatable)) {
        return g_aggregatableFactory.QueryInterface(iid, out);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" __attribute__((visibility("default"))) void TestServerAfterUnlock(TestServerHookFn hook)
{
    g_afterUnlock = hook;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow()
{
    return g_locks == 0 ? S_OK : S_FALSE;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    return corvane::test::RegisterTestClasses(&g_locks, kClasses);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    return corvane::test::UnregisterTestClasses(kClasses);
}
