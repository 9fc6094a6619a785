// Registers the installed version-2 module, creates a property by ProgID
// and prints its assignment text; exit status 0 only when all of it worked.
#include <corvane/core/property_interfaces.h>
#include <corvane/platform/bstr.h>
#include <corvane/platform/com.h>
#include <corvane/platform/com_ptr.h>
#include <corvane/platform/loader.h>

#include <cstdio>
#include <string>

namespace {

// Walks a client's whole route through an installed build: the module registers itself, a ProgID
// is resolved, and the created object is asked for its text. A step that fails is printed with its
// HRESULT and ends the program with 1.
int Fail(const char* what, HRESULT hr)
{
    std::fprintf(stderr, "%s failed: 0x%08X\n", what, static_cast<unsigned>(hr));
    return 1;
}

} // namespace

int main()
{
    const std::string path = std::string(MODULE_DIR) + "/v2/CorvaneProperties.dll";
    const std::u16string widePath(path.begin(), path.end());
    HMODULE module = LoadLibraryW(widePath.c_str());
    // A failed load shows as a null handle without an HRESULT, so E_FAIL is reported.
    if (!module) {
        return Fail("LoadLibraryW", E_FAIL);
    }
    const auto registerServer = reinterpret_cast<DllRegisterServerFn>(GetProcAddress(module, "DllRegisterServer"));
    const HRESULT registered = registerServer ? registerServer() : E_FAIL;
    // Released before its classes are used, so activation must find the module through its
    // registration.
    FreeLibrary(module);
    if (Failed(registered)) {
        return Fail("DllRegisterServer", registered);
    }

    CLSID clsid;
    if (const HRESULT hr = CLSIDFromProgID(u"CorvaneProperties.DeadbandProperty", &clsid); Failed(hr)) {
        return Fail("CLSIDFromProgID", hr);
    }
    corvane::ComPtr<IHaxMloProperty> property;
    if (const HRESULT hr =
            CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IHaxMloProperty, property.OutVoid());
        Failed(hr)) {
        return Fail("CoCreateInstance", hr);
    }
    corvane::Bstr text;
    // An empty text counts as a failure even if the call succeeded.
    if (const HRESULT hr = property->GetAssignmentText(text.Out()); Failed(hr) || text.size() == 0) {
        return Fail("GetAssignmentText", Failed(hr) ? hr : E_FAIL);
    }
    // The view points into text, which outlives the property.
    const std::u16string_view view = text.view();
    std::printf("%s\n", std::string(view.begin(), view.end()).c_str());
    // Released first, because a live object keeps its module loaded.
    property.Reset();
    CoFreeUnusedLibraries();
    return view.starts_with(u"Deadband=\"") ? 0 : 1;
}
