// Activation of in-process servers: HKCR\CLSID\{clsid}\InprocServer32 names
// the module, which stays loaded until CoFreeUnusedLibraries finds its
// DllCanUnloadNow agreeing twice a delay apart. Classes of the platform
// itself need no registry.
#include "module_files.h"
#include "registrar/registrar_class.h"
#include "registry/key_value_query.h"
#include "server_modules.h"

#include <corvane/platform/com.h>
#include <corvane/platform/guid_text.h>
#include <corvane/platform/hresult.h>
#include <corvane/platform/registrar.h>
#include <corvane/platform/registry.h>

#include <algorithm>
#include <array>
#include <new>
#include <string>
#include <string_view>

namespace {

struct BuiltinClass {
    const CLSID* clsid;
    HRESULT (*getClassObject)(REFIID, void**) noexcept;
};
constexpr BuiltinClass kBuiltinClasses[] = {
    {&CLSID_Registrar, &corvane::detail::GetRegistrarClassObject},
};

// Characters of a registered module name read without an allocation.
constexpr DWORD kInlineValueChars = 260;

// The key below HKCR that names the module of a class: CLSID\{clsid}\InprocServer32.
constexpr std::u16string_view kClassesKey = u"CLSID\\";
constexpr std::u16string_view kServerKey = u"\\InprocServer32";
using ServerKeyPath = std::array<OLECHAR, kClassesKey.size() + corvane::kGuidTextLength + kServerKey.size() + 1>;

// The path of the key that names the module of `clsid`, made in place: a
// lookup through the registry allocates nothing for it.
void ServerKeyOf(REFCLSID clsid, ServerKeyPath* path) noexcept
{
    OLECHAR* at = std::copy(kClassesKey.begin(), kClassesKey.end(), path->data());
    corvane::FormatGuidText(clsid, at);
    at = std::copy(kServerKey.begin(), kServerKey.end(), at + corvane::kGuidTextLength);
    *at = u'\0';
}

// The module name registered for `clsid`.
HRESULT RegisteredModule(REFCLSID clsid, std::string* name)
{
    ServerKeyPath path;
    ServerKeyOf(clsid, &path);
    // One query for a value of the usual length; a longer one is read again
    // at its size. Either way the text ends with a terminator added here.
    // Any failure to open the key or read the value means the same here.
    OLECHAR inlineText[kInlineValueChars + 1];
    std::u16string longText;
    OLECHAR* value = inlineText;
    DWORD size = kInlineValueChars * sizeof(OLECHAR);
    DWORD type = 0;
    const auto query = [&] {
        return corvane::registry::QueryKeyValue(HKEY_CLASSES_ROOT, path.data(), nullptr, &type,
                                                reinterpret_cast<BYTE*>(value), &size);
    };
    LONG read = query();
    if (read == ERROR_MORE_DATA && (type == REG_SZ || type == REG_EXPAND_SZ)) {
        longText.resize(size / sizeof(OLECHAR) + 1);
        value = longText.data();
        read = query();
    }
    if (read != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
        return REGDB_E_CLASSNOTREG;
    }
    std::size_t length = size / sizeof(OLECHAR);
    while (length > 0 && value[length - 1] == u'\0') {
        --length;
    }
    if (length == 0) {
        return REGDB_E_CLASSNOTREG;
    }
    value[length] = u'\0';
    return corvane::detail::PathFromWide(value, name) ? S_OK : CO_E_DLLNOTFOUND;
}

// The module file registered for `clsid`.
HRESULT RegisteredModulePath(REFCLSID clsid, std::string* path)
{
    std::string name;
    CORVANE_RETURN_IF_FAILED(RegisteredModule(clsid, &name));
    return corvane::detail::ResolveModulePath(name, path) ? S_OK : CO_E_DLLNOTFOUND;
}

// The class object of an in-process class, once `out` is checked and cleared.
HRESULT InprocClassObject(REFCLSID clsid, REFIID iid, void** out) noexcept
{
    for (const BuiltinClass& builtin : kBuiltinClasses) {
        if (IsEqualCLSID(*builtin.clsid, clsid)) {
            return builtin.getClassObject(iid, out);
        }
    }
    return corvane::detail::ServerClassObject(clsid, iid, out, &RegisteredModulePath);
}

} // namespace

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, LPVOID /*serverInfo*/, REFIID iid, LPVOID* out)
{
    if (!out) {
        return E_INVALIDARG;
    }
    *out = nullptr;
    // Only in-process servers exist here; the other context bits find nothing.
    if ((context & CLSCTX_INPROC_SERVER) == 0) {
        return REGDB_E_CLASSNOTREG;
    }
    return InprocClassObject(clsid, iid, out);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, LPVOID* out)
{
    if (!out) {
        return E_POINTER;
    }
    *out = nullptr;
    if ((context & CLSCTX_INPROC_SERVER) == 0) {
        return REGDB_E_CLASSNOTREG;
    }
    return corvane::detail::CreateServerInstance(clsid, outer, iid, out, &InprocClassObject);
}

void CoFreeUnusedLibraries()
{
    corvane::detail::FreeUnusedServers(0xFFFFFFFF);
}

void CoFreeUnusedLibrariesEx(DWORD unloadDelay, DWORD /*reserved*/)
{
    corvane::detail::FreeUnusedServers(unloadDelay);
}
