// RegisterTypeLib and UnRegisterTypeLib: HKCR\TypeLib\{LIBID}\<major>.<minor>
// and the Interface keys of interfaces that the automation marshaller serves.
#include "platform/typelib/registration_text.h"

#include <corvane/platform/bstr.h>
#include <corvane/platform/com_ptr.h>
#include <corvane/platform/hresult.h>
#include <corvane/platform/registry.h>
#include <corvane/platform/typelib.h>

namespace {

using corvane::Bstr;
using corvane::ComPtr;
using corvane::RegistryBatch;
using Key = corvane::RegKey;
using corvane::detail::KeyText;
using corvane::detail::ValueText;

// {00020424-0000-0000-C000-000000000046}: the automation marshaller.
constexpr GUID kAutomationProxy = {0x00020424, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

std::u16string_view SysKindName(SYSKIND kind) noexcept
{
    switch (kind) {
    case SYS_WIN16:
        return u"win16";
    case SYS_MAC:
        return u"mac";
    case SYS_WIN64:
        return u"win64";
    default:
        return u"win32";
    }
}

// Creates HKCR\path and sets its default value (when `value` is given).
template <class Value>
bool WriteKey(const KeyText& path, const Value* value, const OLECHAR* valueName = nullptr) noexcept
{
    if (!path.ok() || (value != nullptr && !value->ok())) {
        return false;
    }
    Key key;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        key.Out(), nullptr) != ERROR_SUCCESS) {
        return false;
    }
    return value == nullptr ||
           RegSetValueExW(key.get(), valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(value->c_str()),
                          value->ByteSize()) == ERROR_SUCCESS;
}

// Opens HKCR\path and copies its default text value (empty when it has none)
// into `buffer` of `capacity` characters; false when the key is missing.
bool ReadDefault(const KeyText& path, OLECHAR* buffer, std::size_t capacity) noexcept
{
    buffer[0] = 0;
    Key key;
    if (!path.ok() || RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, key.Out()) != ERROR_SUCCESS) {
        return false;
    }
    DWORD size = static_cast<DWORD>((capacity - 1) * sizeof(OLECHAR));
    DWORD type = REG_NONE;
    const bool text =
        RegQueryValueExW(key.get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS &&
        type == REG_SZ;
    buffer[text ? size / sizeof(OLECHAR) : 0] = 0;
    return true;
}

KeyText VersionKey(const GUID& libId, WORD major, WORD minor) noexcept
{
    KeyText path;
    path.Add(u"TypeLib\\").AddGuid(libId).Add(u"\\").AddHex(major).Add(u".").AddHex(minor);
    return path;
}

bool HasSubKeys(const KeyText& path, bool ignoreVersionValues) noexcept
{
    Key key;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, key.Out()) != ERROR_SUCCESS) {
        return false;
    }
    for (DWORD i = 0;; ++i) {
        OLECHAR name[256];
        DWORD length = 256;
        const LONG status = RegEnumKeyExW(key.get(), i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status != ERROR_SUCCESS) {
            return status != ERROR_NO_MORE_ITEMS; // unreadable: keep the key
        }
        const std::u16string_view sub(name, length);
        if (!ignoreVersionValues || (sub != u"FLAGS" && sub != u"HELPDIR")) {
            return true;
        }
    }
}

bool IsMarshalledInterface(const TYPEATTR& attr) noexcept
{
    return attr.typekind == TKIND_DISPATCH ||
           (attr.typekind == TKIND_INTERFACE && (attr.wTypeFlags & (TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION)) != 0);
}

// Visits the interfaces of `lib` that get Interface keys.
template <class Visit> bool ForEachMarshalledInterface(ITypeLib* lib, Visit visit) noexcept
{
    const UINT count = lib->GetTypeInfoCount();
    for (UINT i = 0; i < count; ++i) {
        ComPtr<ITypeInfo> info;
        if (Failed(lib->GetTypeInfo(i, info.Out()))) {
            return false;
        }
        TYPEATTR* attr = nullptr;
        bool ok = Succeeded(info->GetTypeAttr(&attr));
        if (ok && IsMarshalledInterface(*attr)) {
            Bstr name;
            ok = Succeeded(info->GetDocumentation(MEMBERID_NIL, name.Out(), nullptr, nullptr, nullptr)) &&
                 visit(attr->guid, name.view());
        }
        if (attr != nullptr) {
            info->ReleaseTypeAttr(attr);
        }
        if (!ok) {
            return false;
        }
    }
    return true;
}

bool RegisterInterface(const GUID& iid, std::u16string_view name, const TLIBATTR& lib) noexcept
{
    KeyText base;
    base.Add(u"Interface\\").AddGuid(iid);
    ValueText nameValue;
    nameValue.Add(name);
    KeyText proxy;
    proxy.AddGuid(kAutomationProxy);
    KeyText libValue;
    libValue.AddGuid(lib.guid);
    KeyText version;
    version.AddHex(lib.wMajorVerNum).Add(u".").AddHex(lib.wMinorVerNum);
    const auto sub = [&](std::u16string_view leaf) {
        KeyText path = base;
        path.Add(u"\\").Add(leaf);
        return path;
    };
    return WriteKey(base, &nameValue) && WriteKey(sub(u"ProxyStubClsid"), &proxy) &&
           WriteKey(sub(u"ProxyStubClsid32"), &proxy) && WriteKey(sub(u"TypeLib"), &libValue) &&
           WriteKey(sub(u"TypeLib"), &version, u"Version");
}

// Removes the Interface keys of `lib` that point back at it.
void UnregisterInterfaces(ITypeLib* lib, const GUID& libId) noexcept
{
    ForEachMarshalledInterface(lib, [&](const GUID& iid, std::u16string_view) {
        KeyText base;
        base.Add(u"Interface\\").AddGuid(iid);
        KeyText typeLibKey = base;
        typeLibKey.Add(u"\\TypeLib");
        OLECHAR owner[40] = {};
        GUID registered{};
        if (ReadDefault(typeLibKey, owner, 40) && Succeeded(CLSIDFromString(owner, &registered)) &&
            IsEqualGUID(registered, libId)) {
            RegDeleteTreeW(HKEY_CLASSES_ROOT, base.c_str());
        }
        return true;
    });
}

} // namespace

CORVANE_API HRESULT RegisterTypeLib(ITypeLib* lib, LPCOLESTR fullPath, LPCOLESTR helpDir)
{
    if (lib == nullptr || fullPath == nullptr) {
        return E_INVALIDARG;
    }
    TLIBATTR* attr = nullptr;
    CORVANE_RETURN_IF_FAILED(lib->GetLibAttr(&attr));
    const TLIBATTR libAttr = *attr;
    lib->ReleaseTLibAttr(attr);
    Bstr doc;
    CORVANE_RETURN_IF_FAILED(lib->GetDocumentation(-1, nullptr, doc.Out(), nullptr, nullptr));

    const KeyText versionKey = VersionKey(libAttr.guid, libAttr.wMajorVerNum, libAttr.wMinorVerNum);
    ValueText description;
    description.Add(doc.view()); // empty for a library without a help string
    KeyText flagsKey = versionKey;
    flagsKey.Add(u"\\FLAGS");
    KeyText flags;
    flags.AddDecimal(libAttr.wLibFlags);
    KeyText helpKey = versionKey;
    helpKey.Add(u"\\HELPDIR");
    ValueText helpValue;
    helpValue.Add(helpDir);
    KeyText pathKey = versionKey;
    pathKey.Add(u"\\").AddHex(libAttr.lcid).Add(u"\\").Add(SysKindName(libAttr.syskind));
    ValueText pathValue;
    pathValue.Add(fullPath);

    // One batch: the library is registered whole or not at all.
    RegistryBatch batch;
    if (batch.status() != ERROR_SUCCESS) {
        return TYPE_E_REGISTRYACCESS;
    }
    const bool written = WriteKey(versionKey, &description) && WriteKey(flagsKey, &flags) &&
                         (helpDir == nullptr || WriteKey(helpKey, &helpValue)) && WriteKey(pathKey, &pathValue) &&
                         ForEachMarshalledInterface(lib, [&](const GUID& iid, std::u16string_view interfaceName) {
                             return RegisterInterface(iid, interfaceName, libAttr);
                         });
    if (!written) {
        batch.Rollback();
        return TYPE_E_REGISTRYACCESS;
    }
    return batch.Commit() == ERROR_SUCCESS ? S_OK : TYPE_E_REGISTRYACCESS;
}

CORVANE_API HRESULT UnRegisterTypeLib(REFGUID libId, WORD majorVersion, WORD minorVersion, LCID lcid, SYSKIND sysKind)
{
    const KeyText versionKey = VersionKey(libId, majorVersion, minorVersion);
    KeyText lcidKey = versionKey;
    lcidKey.Add(u"\\").AddHex(lcid);
    KeyText pathKey = lcidKey;
    pathKey.Add(u"\\").Add(SysKindName(sysKind));
    // The registered file names the interfaces to remove; a file that is gone leaves them.
    OLECHAR file[ValueText::kCapacity];
    if (!ReadDefault(pathKey, file, ValueText::kCapacity)) {
        return TYPE_E_REGISTRYACCESS;
    }

    // One batch: the keys go together or stay together.
    RegistryBatch batch;
    if (batch.status() != ERROR_SUCCESS) {
        return TYPE_E_REGISTRYACCESS;
    }
    ComPtr<ITypeLib> lib;
    if (file[0] != 0 && Succeeded(LoadTypeLib(file, lib.Out()))) {
        UnregisterInterfaces(lib.get(), libId);
    }
    if (RegDeleteTreeW(HKEY_CLASSES_ROOT, pathKey.c_str()) != ERROR_SUCCESS) {
        batch.Rollback();
        return TYPE_E_REGISTRYACCESS;
    }
    if (!HasSubKeys(lcidKey, false)) {
        RegDeleteTreeW(HKEY_CLASSES_ROOT, lcidKey.c_str());
    }
    if (!HasSubKeys(versionKey, true)) {
        RegDeleteTreeW(HKEY_CLASSES_ROOT, versionKey.c_str());
    }
    KeyText libKey;
    libKey.Add(u"TypeLib\\").AddGuid(libId);
    if (!HasSubKeys(libKey, false)) {
        RegDeleteTreeW(HKEY_CLASSES_ROOT, libKey.c_str());
    }
    return batch.Commit() == ERROR_SUCCESS ? S_OK : TYPE_E_REGISTRYACCESS;
}

CORVANE_API HRESULT QueryPathOfRegTypeLib(REFGUID libId, USHORT majorVersion, USHORT minorVersion, LCID lcid,
                                          BSTR* path)
{
    if (path == nullptr) {
        return E_INVALIDARG;
    }
    *path = nullptr;
    const KeyText versionKey = VersionKey(libId, majorVersion, minorVersion);
    for (const LCID locale : {lcid, LCID{0}}) {
        for (const SYSKIND kind : {SYS_WIN32, SYS_WIN64}) {
            KeyText key = versionKey;
            key.Add(u"\\").AddHex(locale).Add(u"\\").Add(SysKindName(kind));
            OLECHAR file[ValueText::kCapacity];
            if (ReadDefault(key, file, ValueText::kCapacity) && file[0] != 0) {
                *path = SysAllocString(file);
                return *path != nullptr ? S_OK : E_OUTOFMEMORY;
            }
        }
    }
    return TYPE_E_LIBNOTREGISTERED;
}

CORVANE_API HRESULT LoadRegTypeLib(REFGUID libId, WORD majorVersion, WORD minorVersion, LCID lcid, ITypeLib** lib)
{
    if (lib == nullptr) {
        return E_INVALIDARG;
    }
    *lib = nullptr;
    Bstr path;
    CORVANE_RETURN_IF_FAILED(QueryPathOfRegTypeLib(libId, majorVersion, minorVersion, lcid, path.Out()));
    return LoadTypeLib(path.get(), lib);
}
