// corvane-host-demo: uses the property library the way a driver framework
// does, through the registry and the platform's activation only.
//
//   corvane-host-demo                       register the installed module, list, show a property
//   corvane-host-demo register MODULE       DllRegisterServer of the module file
//   corvane-host-demo unregister MODULE     DllUnregisterServer of the module file
//   corvane-host-demo list                  the registered classes of the library
//   corvane-host-demo roundtrip PROGID TEXT create by ProgID, store TEXT, print the assignment text
//
// Exits with 1 when a step fails.
#include "tools/common/registered_classes.h"
#include "tools/common/tool_text.h"

#include <corvane/core/property_interfaces.h>
#include <corvane/platform/bstr.h>
#include <corvane/platform/com.h>
#include <corvane/platform/com_ptr.h>
#include <corvane/platform/hresult.h>
#include <corvane/platform/loader.h>
#include <corvane/platform/variant.h>

#include <climits>
#include <cstdio>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

using corvane::Bstr;
using corvane::BstrView;
using corvane::ComPtr;
using corvane::CreateInstance;
using corvane::Variant;
using corvane::tools::FormatHresult;
using corvane::tools::PrintInprocClasses;
using corvane::tools::Utf16;
using corvane::tools::Utf8;

constexpr std::u16string_view kModuleFileName = u"CorvaneProperties.dll";

bool Report(HRESULT hr, const char* what)
{
    std::printf("%-44s %s\n", what, FormatHresult(hr).c_str());
    return Succeeded(hr);
}

// The installed version-2 module: lib/corvane/v2 beside this program's bin.
std::string InstalledModulePath()
{
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0) {
        return {};
    }
    std::string path(self, static_cast<std::size_t>(length));
    path.resize(path.rfind('/'));     // .../bin
    path.resize(path.rfind('/') + 1); // the prefix
    return path + "lib/corvane/v2/" + Utf8(kModuleFileName);
}

int RunServerEntry(const std::string& modulePath, const char* entry)
{
    const std::u16string path = Utf16(modulePath);
    HMODULE module = LoadLibraryW(path.c_str());
    if (!module) {
        std::printf("cannot load %s\n", modulePath.c_str());
        return 1;
    }
    const auto function = reinterpret_cast<DllRegisterServerFn>(GetProcAddress(module, entry));
    const bool ok = function && Report(function(), (std::string(entry) + " " + modulePath).c_str());
    FreeLibrary(module);
    return ok ? 0 : 1;
}

// Every class whose server is the library's module file.
int ListClasses()
{
    const std::size_t count = PrintInprocClasses(kModuleFileName);
    if (count == 0) {
        return 1;
    }
    std::printf("%zu classes served by %s\n", count, Utf8(kModuleFileName).c_str());
    return 0;
}

// A value as "text (type)" for the common types.
std::string Describe(const VARIANT& value)
{
    switch (value.vt) {
    case VT_UI1:
        return std::to_string(value.bVal) + " (VT_UI1)";
    case VT_I2:
        return std::to_string(value.iVal) + " (VT_I2)";
    case VT_I4:
        return std::to_string(value.lVal) + " (VT_I4)";
    case VT_UI4:
        return std::to_string(value.ulVal) + " (VT_UI4)";
    case VT_INT:
        return std::to_string(value.intVal) + " (VT_INT)";
    case VT_UINT:
        return std::to_string(value.uintVal) + " (VT_UINT)";
    case VT_R8:
        return std::to_string(value.dblVal) + " (VT_R8)";
    case VT_BOOL:
        return std::string(value.boolVal ? "True" : "False") + " (VT_BOOL)";
    case VT_BSTR:
        return "\"" + Utf8(BstrView(value.bstrVal)) + "\" (VT_BSTR)";
    default:
        return "(VARTYPE " + std::to_string(value.vt) + ")";
    }
}

// Creates the class of `progId`, offers `valueText` through the host's
// two steps (parse, then put) and prints the object's assignment text. At
// the end every reference is gone and the module agrees it may be unloaded.
int RoundTrip(const std::string& progId, const std::string& valueText)
{
    const std::u16string progIdText = Utf16(progId);
    CLSID clsid{};
    if (!Report(CLSIDFromProgID(progIdText.c_str(), &clsid), ("CLSIDFromProgID " + progId).c_str())) {
        return 1;
    }
    HMODULE module = nullptr;
    bool ok = true;
    {
        ComPtr<IHaxMloProperty> property;
        if (!Report(CreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, &property),
                    "CoCreateInstance IHaxMloProperty")) {
            return 1;
        }
        // The module whose code the object runs.
        module = CorvaneModuleFromAddress(*reinterpret_cast<void**>(property.get()));

        Variant key;
        Variant value;
        Variant status;
        ok = Report(property->GetDefinition(&key, &value, &status), "GetDefinition") && key.vt == VT_BSTR;
        if (!ok) {
            return 1;
        }
        std::printf("  key %s, default value %s, status %s\n", Utf8(BstrView(key.bstrVal)).c_str(),
                    Describe(value).c_str(), Describe(status).c_str());

        Bstr name = Bstr::Copy(BstrView(key.bstrVal));
        Bstr text = Bstr::Copy(Utf16(valueText));
        Variant parsed;
        Variant verdict;
        BSTR nameText = name.get();
        BSTR valueBstr = text.get();
        ok = Report(property->ParseAssignment(&nameText, &valueBstr, &parsed), "ParseAssignment") &&
             Report(property->PutValue(&parsed, &verdict), "PutValue");
        if (ok) {
            std::printf("  parsed %s, PutValue status %s\n", Describe(parsed).c_str(), Describe(verdict).c_str());
            Bstr assignment;
            ok = Report(property->GetAssignmentText(assignment.Out()), "GetAssignmentText");
            std::printf("  assignment text: %s\n", Utf8(assignment.view()).c_str());
        }
    }
    const auto canUnloadNow =
        module ? reinterpret_cast<DllCanUnloadNowFn>(GetProcAddress(module, "DllCanUnloadNow")) : nullptr;
    ok = canUnloadNow && Report(canUnloadNow(), "DllCanUnloadNow after the last Release") && canUnloadNow() == S_OK &&
         ok;
    CoFreeUnusedLibraries();
    return ok ? 0 : 1;
}

int FullDemo()
{
    const std::string module = InstalledModulePath();
    std::printf("== registering %s\n", module.c_str());
    if (RunServerEntry(module, "DllRegisterServer") != 0) {
        return 1;
    }
    std::printf("== registered classes\n");
    int failures = ListClasses();
    std::printf("== a deadband within its range\n");
    failures += RoundTrip("CorvaneProperties.DeadbandProperty", "42");
    std::printf("== a deadband outside its range (rejected: the value stays)\n");
    failures += RoundTrip("CorvaneProperties.DeadbandProperty", "250");
    std::printf("== a poll rate\n");
    failures += RoundTrip("CorvaneProperties.PollRateProperty", "1000");
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string_view command = argc > 1 ? argv[1] : "";
    if (argc == 1) {
        return FullDemo();
    }
    if ((command == "register" || command == "unregister") && argc == 3) {
        return RunServerEntry(argv[2], command == "register" ? "DllRegisterServer" : "DllUnregisterServer");
    }
    if (command == "list" && argc == 2) {
        return ListClasses();
    }
    if (command == "roundtrip" && argc == 4) {
        return RoundTrip(argv[2], argv[3]);
    }
    std::fprintf(stderr,
                 "usage: corvane-host-demo [register MODULE | unregister MODULE | list | roundtrip PROGID TEXT]\n");
    return 2;
}
