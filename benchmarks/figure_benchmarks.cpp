// The hot paths of the library through the registered version-2 module,
// each beside the least work it stands for (the summary after the run lists
// them with their targets): activation of a loaded class against the cached
// class object's CreateInstance; that CreateInstance against allocating an
// object of the same size; ParseAssignment and PutValue of a number against
// the same steps by hand; a duration text against a one-pass scanner of the
// same grammar; LoadTypeLib of the module against reading the library's
// bytes; and the first activation in a new process against reading the
// registry file.
#include "benchmarks/benchmark_support.h"
#include "properties/property_classes.h"
#include "server/class_catalogue_v2.h"
#include "tests/support/text_variant.h"

#include <corvane/core/property_interfaces.h>
#include <corvane/platform/bstr.h>
#include <corvane/platform/com.h>
#include <corvane/platform/com_ptr.h>
#include <corvane/platform/loader.h>
#include <corvane/platform/registry.h>
#include <corvane/platform/resource.h>
#include <corvane/platform/typelib.h>
#include <corvane/platform/variant.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace corvane::benchmarks {
namespace {

using Clock = std::chrono::steady_clock;

// The module, loaded and registered once for the process in the registry
// the process uses (a scratch file: see platform_benchmarks.cpp).
class RegisteredModule {
public:
    RegisteredModule() noexcept : handle_(LoadLibraryW(kV2ModulePath))
    {
        const auto registerServer =
            handle_ ? reinterpret_cast<DllRegisterServerFn>(GetProcAddress(handle_, "DllRegisterServer")) : nullptr;
        status_ = registerServer ? registerServer() : CO_E_ERRORINDLL;
    }
    RegisteredModule(const RegisteredModule&) = delete;
    RegisteredModule& operator=(const RegisteredModule&) = delete;
    ~RegisteredModule()
    {
        if (handle_) {
            FreeLibrary(handle_);
        }
    }

    HRESULT status() const noexcept { return status_; }

private:
    HMODULE handle_;
    HRESULT status_ = E_FAIL;
};

HRESULT EnsureRegistered() noexcept
{
    static const RegisteredModule module;
    return module.status();
}

const CLSID& kDeadband = server::v2::kDeadbandProperty.clsid;

// The class object of the Deadband class, through activation.
HRESULT DeadbandFactory(ComPtr<IClassFactory>* factory) noexcept
{
    CORVANE_RETURN_IF_FAILED(EnsureRegistered());
    return CoGetClassObject(kDeadband, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory->OutVoid());
}

// A new Deadband object from the class object, released at once.
HRESULT CreateFrom(IClassFactory* factory) noexcept
{
    ComPtr<IUnknown> object;
    return factory->CreateInstance(nullptr, IID_IUnknown, object.OutVoid());
}

// RunBeside with the class object at hand.
template <typename Figure, typename Baseline>
void RunBesideOnFactory(benchmark::State& state, Figure&& figure, Baseline&& baseline)
{
    ComPtr<IClassFactory> factory;
    if (const HRESULT hr = DeadbandFactory(&factory); Failed(hr)) {
        ReportFailure(state, "getting the class object", hr);
        return;
    }
    RunBeside(
        state, [&] { return figure(factory.get()); }, [&] { return baseline(factory.get()); });
}

void BM_CoCreateInstance(benchmark::State& state)
{
    RunBesideOnFactory(
        state,
        [](IClassFactory*) {
            ComPtr<IUnknown> object;
            return CoCreateInstance(kDeadband, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.OutVoid());
        },
        &CreateFrom);
}
BENCHMARK(BM_CoCreateInstance)->UseManualTime();

// An object of the size of the class's object, made and freed.
struct SameSize {
    alignas(std::max_align_t) unsigned char bytes[sizeof(properties::DeadbandProperty)];
};

void BM_ClassFactoryCreateInstance(benchmark::State& state)
{
    RunBesideOnFactory(state, &CreateFrom, [](IClassFactory*) {
        auto* object = new (std::nothrow) SameSize();
        benchmark::DoNotOptimize(object);
        const HRESULT hr = object ? S_OK : E_OUTOFMEMORY;
        delete object;
        return hr;
    });
}
BENCHMARK(BM_ClassFactoryCreateInstance)->UseManualTime();

// A Deadband object of the module, as a host holds it.
HRESULT NewDeadband(ComPtr<IHaxMloProperty>* property) noexcept
{
    CORVANE_RETURN_IF_FAILED(EnsureRegistered());
    return CoCreateInstance(kDeadband, nullptr, CLSCTX_INPROC_SERVER, IID_IHaxMloProperty, property->OutVoid());
}

// The steps of ParseAssignment + PutValue of "Deadband=25", by hand.
struct HandParse {
    static constexpr std::u16string_view kName = u"Deadband";

    static bool SameName(const OLECHAR* name) noexcept
    {
        std::size_t i = 0;
        for (; name[i] != u'\0' && i < kName.size(); ++i) {
            const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
            if (fold(name[i]) != fold(kName[i])) {
                return false;
            }
        }
        return i == kName.size() && name[i] == u'\0';
    }

    HRESULT operator()(const OLECHAR* name, const OLECHAR* text) noexcept
    {
        if (!SameName(name)) {
            return E_FAIL;
        }
        char digits[32];
        std::size_t length = 0;
        while (text[length] != u'\0' && length < sizeof digits) {
            digits[length] = static_cast<char>(text[length]);
            ++length;
        }
        long long number = 0;
        std::from_chars(digits, digits + length, number);
        number = std::clamp(number, 0LL, 255LL);
        const bool inRange = number >= 0 && number <= 100;
        if (inRange) {
            stored.vt = VT_UI1;
            stored.bVal = static_cast<BYTE>(number);
        }
        status = inRange ? 0 : 129;
        benchmark::DoNotOptimize(stored);
        return S_OK;
    }

    VARIANT stored{};
    LONG status = 0;
};

void BM_ParseAssignmentAndPutValue(benchmark::State& state)
{
    ComPtr<IHaxMloProperty> property;
    if (const HRESULT hr = NewDeadband(&property); Failed(hr)) {
        ReportFailure(state, "creating the property", hr);
        return;
    }
    Bstr name = Bstr::Copy(u"Deadband");
    // Two values in turn, so that every call really changes the value.
    Bstr texts[] = {Bstr::Copy(u"25"), Bstr::Copy(u"75")};
    std::size_t turn = 0;
    HandParse byHand;
    RunBeside(
        state,
        [&] {
            BSTR nameText = name.get();
            BSTR valueText = texts[turn ^= 1].get();
            Variant value;
            Variant status;
            CORVANE_RETURN_IF_FAILED(property->ParseAssignment(&nameText, &valueText, value.ptr()));
            return property->PutValue(value.ptr(), status.ptr());
        },
        [&] { return byHand(name.get(), texts[turn ^= 1].get()); });
}
BENCHMARK(BM_ParseAssignmentAndPutValue)->UseManualTime();

// GetAssignmentText of a class made by the module, whose only allocation
// should be the text it returns.
void BM_GetAssignmentText(benchmark::State& state, const CLSID* clsid)
{
    ComPtr<IHaxMloProperty> property;
    HRESULT hr = EnsureRegistered();
    if (Succeeded(hr)) {
        hr = CoCreateInstance(*clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IHaxMloProperty, property.OutVoid());
    }
    if (Failed(hr)) {
        ReportFailure(state, "creating the property", hr);
        return;
    }
    RunCounted(state, [&] {
        Bstr text;
        return property->GetAssignmentText(text.Out());
    });
}
BENCHMARK_CAPTURE(BM_GetAssignmentText, deadband, &server::v2::kDeadbandProperty.clsid);
BENCHMARK_CAPTURE(BM_GetAssignmentText, poll_rate, &server::v2::kPollRateProperty.clsid);
BENCHMARK_CAPTURE(BM_GetAssignmentText, enabled, &server::v2::kEnabledProperty.clsid);

// A one-pass scanner of the duration grammar with the colon and the period.
HRESULT ScanDuration(const OLECHAR* p, ULONG* milliseconds) noexcept
{
    ULONG fields[4] = {};
    int filled = 0;
    for (; filled < 4; ++filled) {
        if (filled > 0 && *p++ != u':') {
            --p;
            break;
        }
        if (*p < u'0' || *p > u'9') {
            break;
        }
        ULONG value = 0;
        for (; *p >= u'0' && *p <= u'9'; ++p) {
            value = value * 10 + static_cast<ULONG>(*p - u'0');
        }
        fields[filled] = value;
    }
    ULONG tenths = 0;
    if (*p == u'.') {
        ++p;
        if (*p >= u'0' && *p <= u'9') {
            tenths = static_cast<ULONG>(*p++ - u'0');
        }
    }
    if (*p != u'\0' || filled == 0) {
        return E_FAIL;
    }
    ULONG f[4] = {};
    std::copy(fields, fields + filled, f + 4 - filled);
    if (f[0] > 6 || f[1] > 23 || f[2] > 59 || f[3] > 59) {
        return E_FAIL;
    }
    *milliseconds = (((f[0] * 24 + f[1]) * 60 + f[2]) * 60 + f[3]) * 1000 + tenths * 100;
    return S_OK;
}

void BM_ParseDurationText(benchmark::State& state, const OLECHAR* text)
{
    const Variant duration = test::MakeText(text);
    ULONG milliseconds = 0;
    RunBeside(
        state,
        [&] {
            const HRESULT hr = properties::PollRateProperty::ParseDuration(duration.ptr(), &milliseconds);
            benchmark::DoNotOptimize(milliseconds);
            return hr;
        },
        [&] {
            const HRESULT hr = ScanDuration(duration.bstrVal, &milliseconds);
            benchmark::DoNotOptimize(milliseconds);
            return hr;
        });
}
BENCHMARK_CAPTURE(BM_ParseDurationText, seconds, u"45")->UseManualTime();
BENCHMARK_CAPTURE(BM_ParseDurationText, hours_tenths, u"01:30:00.5")->UseManualTime();

// Where the module's type library lies in the module file: found once by
// its bytes.
bool FindTypeLibrary(const std::string& modulePath, off_t* offset, std::size_t* size)
{
    BYTE* data = nullptr;
    DWORD length = 0;
    if (Failed(CorvaneReadResource(kV2ModulePath, "TYPELIB", 1, CORVANE_ANY_LANGUAGE, &data, &length))) {
        return false;
    }
    const std::string library(reinterpret_cast<const char*>(data), length);
    CorvaneFree(data);
    std::string file;
    const int fd = ::open(modulePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    char buffer[65536];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
        file.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    const std::size_t at = file.find(library);
    *offset = static_cast<off_t>(at);
    *size = library.size();
    return at != std::string::npos;
}

void BM_LoadTypeLib(benchmark::State& state)
{
    const std::string modulePath = CORVANE_V2_MODULE;
    off_t offset = 0;
    std::size_t size = 0;
    if (!FindTypeLibrary(modulePath, &offset, &size)) {
        ReportFailure(state, "finding the type library", E_FAIL);
        return;
    }
    std::vector<char> bytes(size);
    RunBeside(
        state,
        [] {
            ComPtr<ITypeLib> library;
            return LoadTypeLib(kV2ModulePath, library.Out());
        },
        [&] {
            const int fd = ::open(modulePath.c_str(), O_RDONLY | O_CLOEXEC);
            const bool ok = fd >= 0 && ::pread(fd, bytes.data(), size, offset) == static_cast<ssize_t>(size);
            if (fd >= 0) {
                ::close(fd);
            }
            return ok ? S_OK : E_FAIL;
        });
}
BENCHMARK(BM_LoadTypeLib)->UseManualTime();

// corvane-first-activation in a process of its own on the registry file
// `registry`; it prints the nanoseconds of its first activation and of
// reading the registry file.
bool RunFirstActivation(const std::string& registry, double* activationNs, double* readNs)
{
    const std::string program = CORVANE_FIRST_ACTIVATION;
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable) {
        if (!std::string_view(*variable).starts_with("CORVANE_REGISTRY=")) {
            variables.emplace_back(*variable);
        }
    }
    variables.push_back("CORVANE_REGISTRY=" + registry);
    std::vector<char*> envp;
    for (std::string& variable : variables) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    std::string output;
    char buffer[256];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeEnds[0]);
    int status = -1;
    if (spawned != 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return false;
    }
    return std::sscanf(output.c_str(), "%lf %lf", activationNs, readNs) == 2;
}

// The registry the new process reads: the module's registration alone, or
// with the keys of `classes` other classes after it, as on a machine with
// many servers installed.
bool WriteActivationRegistry(std::size_t classes, const std::string& path)
{
    const char* registered = std::getenv("CORVANE_REGISTRY");
    std::ifstream in(registered ? registered : "", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
        return false;
    }
    if (classes > 0) {
        const std::string others = ClassesFile(classes, false);
        text << others.substr(others.find("\n\n") + 2);
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text.str();
    return out.good();
}

void BM_FirstActivationInANewProcess(benchmark::State& state)
{
    if (const HRESULT hr = EnsureRegistered(); Failed(hr)) {
        ReportFailure(state, "registering the module", hr);
        return;
    }
    ScratchFolder folder("corvane-activation-bench");
    const std::string registry = folder.File("registry.reg");
    if (!folder.ok() || !WriteActivationRegistry(static_cast<std::size_t>(state.range(0)), registry)) {
        ReportFailure(state, "writing the registry file", E_FAIL);
        return;
    }
    double activation = 0;
    double reading = 0;
    for (auto _ : state) {
        double activationNs = 0;
        double readNs = 0;
        if (!RunFirstActivation(registry, &activationNs, &readNs)) {
            ReportFailure(state, "the first activation", E_FAIL);
            return;
        }
        activation += activationNs;
        reading += readNs;
        state.SetIterationTime(activationNs / 1e9);
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["baseline_ns"] = reading / runs;
    state.counters["ratio"] = reading > 0 ? activation / reading : 0;
}
// Arguments: other classes in the registry (two keys each).
BENCHMARK(BM_FirstActivationInANewProcess)
    ->ArgNames({"classes"})
    ->Arg(0)
    ->Arg(50000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace corvane::benchmarks
