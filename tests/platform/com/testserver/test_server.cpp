// A tiny in-process server: the four exports, a plain class and a class that
// can be aggregated. Every object and every client reference to a class
// object keeps the module loaded.
#include "tests/platform/com/testserver/test_server.h"

#include "tests/support/text_conversions.h"

#include <corvane/platform/com.h>
#include <corvane/platform/loader.h>
#include <corvane/platform/registry.h>

#include <atomic>
#include <new>
#include <string>

using namespace corvane::testserver;
using corvane::test::GuidText;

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

LONG SetDefault(const std::u16string& path, const char16_t* name, const std::u16string& value)
{
    corvane::RegKey key;
    LONG r =
        RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Out(), nullptr);
    if (r == ERROR_SUCCESS) {
        r = RegSetValueExW(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
    }
    return r;
}

LONG RegisterClass(REFCLSID clsid, const char16_t* progId, const char16_t* versioned, const std::u16string& module)
{
    const std::u16string clsidKey = u"CLSID\\" + GuidText(clsid);
    for (LONG r : {SetDefault(clsidKey, nullptr, progId), SetDefault(clsidKey + u"\\InprocServer32", nullptr, module),
                   SetDefault(clsidKey + u"\\InprocServer32", u"ThreadingModel", u"Both"),
                   SetDefault(clsidKey + u"\\ProgID", nullptr, versioned),
                   SetDefault(std::u16string(versioned) + u"\\CLSID", nullptr, GuidText(clsid)),
                   SetDefault(std::u16string(progId) + u"\\CLSID", nullptr, GuidText(clsid)),
                   SetDefault(std::u16string(progId) + u"\\CurVer", nullptr, versioned)}) {
        if (r != ERROR_SUCCESS) {
            return r;
        }
    }
    return ERROR_SUCCESS;
}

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
    OLECHAR path[4096];
    if (GetModuleFileNameW(CorvaneModuleFromAddress(&g_locks), path, 4096) == 0) {
        return E_FAIL;
    }
    corvane::RegistryBatch batch;
    if (batch.status() != ERROR_SUCCESS ||
        RegisterClass(CLSID_TestPlain, kPlainProgId, kPlainProgIdVersioned, path) != ERROR_SUCCESS ||
        RegisterClass(CLSID_TestAggregatable, kAggregatableProgId, kAggregatableProgIdVersioned, path) !=
            ERROR_SUCCESS) {
        return SELFREG_E_CLASS;
    }
    return batch.Commit() == ERROR_SUCCESS ? S_OK : SELFREG_E_CLASS;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    corvane::RegistryBatch batch;
    for (const std::u16string& key :
         {u"CLSID\\" + GuidText(CLSID_TestPlain), u"CLSID\\" + GuidText(CLSID_TestAggregatable),
          std::u16string(kPlainProgId), std::u16string(kPlainProgIdVersioned), std::u16string(kAggregatableProgId),
          std::u16string(kAggregatableProgIdVersioned)}) {
        RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
    }
    batch.Commit();
    return S_OK;
}
