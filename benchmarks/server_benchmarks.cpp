// The server path of the built version-2 module: the class object, a new
// instance and its release, plain and inside a controlling object.
#include "benchmarks/benchmark_support.h"
#include "server/class_catalogue_v2.h"
#include "tests/support/counted_unknown.h"

#include <corvane/platform/com.h>
#include <corvane/platform/com_ptr.h>
#include <corvane/platform/loader.h>

namespace corvane::benchmarks {
namespace {

// The module, loaded once for the process through the platform's loader.
class V2Module {
public:
    V2Module() noexcept : handle_(LoadLibraryW(kV2ModulePath))
    {
        if (handle_) {
            getClassObject_ = reinterpret_cast<DllGetClassObjectFn>(GetProcAddress(handle_, "DllGetClassObject"));
        }
    }
    V2Module(const V2Module&) = delete;
    V2Module& operator=(const V2Module&) = delete;
    ~V2Module()
    {
        if (handle_) {
            FreeLibrary(handle_);
        }
    }

    // Null when the module cannot be loaded.
    DllGetClassObjectFn getClassObject() const noexcept { return getClassObject_; }

private:
    HMODULE handle_;
    DllGetClassObjectFn getClassObject_ = nullptr;
};

const V2Module& Module() noexcept
{
    static const V2Module module;
    return module;
}

void BM_CreateInstance(benchmark::State& state, bool aggregated)
{
    const DllGetClassObjectFn getClassObject = Module().getClassObject();
    if (!getClassObject) {
        ReportFailure(state, "loading the v2 module", CO_E_ERRORINDLL);
        return;
    }
    test::CountedUnknown outer;
    IUnknown* controlling = aggregated ? &outer : nullptr;
    const CLSID& clsid = server::v2::kDeadbandProperty.clsid;
    RunCounted(state, [&] {
        ComPtr<IClassFactory> factory;
        CORVANE_RETURN_IF_FAILED(getClassObject(clsid, IID_IClassFactory, factory.OutVoid()));
        ComPtr<IUnknown> object;
        return factory->CreateInstance(controlling, IID_IUnknown, object.OutVoid());
    });
}
BENCHMARK_CAPTURE(BM_CreateInstance, plain, false);
BENCHMARK_CAPTURE(BM_CreateInstance, aggregated, true);

} // namespace
} // namespace corvane::benchmarks
