// A tiny in-process server: the four exports, a plain class and a class that
// can be aggregated. Every object and every client reference to a class
// object keeps the module loaded.
#include "tests/platform/com/testserver/test_server.h"

#include "tests/support/test_class_registration.h"

#include <corvane/platform/com.h>
#include <corvane/platform/loader.h>
#include <corvane/platform/registry.h>

#include <atomic>
#include <new>
#include <string>

using namespace corvane::testserver;

namespace {

std::atomic<int> g_locks{0};
std::atomic<TestServerHookFn> g_afterUnlock{nullptr};

class Plain final : public ITestValue {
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
    Plain(const Plain&) = delete;
    Plain& operator=(const Plain&) = delete;

    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        return corvane::AnswerQueryInterface(static_cast<ITestValue*>(this),
                                             IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ITestValue), out);
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        const ULONG left = --refs_;
        if (left == 0) {
            delete this;
        }
        return left;
    }
    HRESULT GetValue(INT* value) override
    {
        *value = kTestValue;
        return S_OK;
    }

private:
    std::atomic<ULONG> refs_{0};
};

// Aggregatable: `inner_` is the non-delegating IUnknown; the ITestValue
// face delegates its IUnknown calls to the controlling object.
class Aggregatable final : public ITestValue {
public:
    explicit Aggregatable(IUnknown* outer) : inner_(this), outer_(outer ? outer : &inner_) { ++g_locks; }
    ~Aggregatable() { --g_locks; }
    Aggregatable(const Aggregatable&) = delete;
    Aggregatable& operator=(const Aggregatable&) = delete;

    IUnknown* Inner() { return &inner_; }

    HRESULT QueryInterface(REFIID iid, void** out) override { return outer_->QueryInterface(iid, out); }
    ULONG AddRef() override { return outer_->AddRef(); }
    ULONG Release() override { return outer_->Release(); }
    HRESULT GetValue(INT* value) override
    {
        *value = kTestValue;
        return S_OK;
    }

private:
    struct NonDelegating final : IUnknown {
        explicit NonDelegating(Aggregatable* owner) : self(owner) {}
        HRESULT QueryInterface(REFIID iid, void** out) override
        {
            if (IsEqualIID(iid, IID_ITestValue)) {
                return corvane::AnswerQueryInterface(static_cast<ITestValue*>(self), true, out);
            }
            return corvane::AnswerQueryInterface(static_cast<IUnknown*>(this), IsEqualIID(iid, IID_IUnknown), out);
        }
        ULONG AddRef() override { return ++refs; }
        ULONG Release() override
        {
            const ULONG left = --refs;
            if (left == 0) {
                delete self;
            }
            return left;
        }
        Aggregatable* self;
        std::atomic<ULONG> refs{0};
    };

    NonDelegating inner_;
    IUnknown* outer_;
};

template <bool kAggregatable> class Factory final : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        return corvane::AnswerQueryInterface(static_cast<IClassFactory*>(this),
                                             IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory), out);
    }
    ULONG AddRef() override { return static_cast<ULONG>(++g_locks); }
    ULONG Release() override { return static_cast<ULONG>(--g_locks); }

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
            auto* object = new (std::nothrow) Aggregatable(outer);
            identity = object ? object->Inner() : nullptr;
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
