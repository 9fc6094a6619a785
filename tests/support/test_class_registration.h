// Registering the classes of a test module in the registry of the running
// test: HKCR\CLSID\{clsid} with the module's path, a versioned ProgID and
// the version-independent one that names it through CurVer. The exports of
// a test module are then one line each.
#pragma once

#include "tests/support/text_conversions.h"

#include <corvane/platform/loader.h>
#include <corvane/platform/registry.h>

#include <span>
#include <string>

namespace corvane::test {

struct TestClass {
    CLSID clsid;
    const char16_t* progId;
    const char16_t* versionedProgId;
};

// Sets the value `name` (the default value for null) of HKCR\`path`.
inline LONG SetClassesValue(const std::u16string& path, const char16_t* name, const std::u16string& value)
{
    RegKey key;
    LONG r =
        RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Out(), nullptr);
    if (r == ERROR_SUCCESS) {
        r = RegSetValueExW(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
    }
    return r;
}

inline LONG RegisterTestClass(const TestClass& entry, const std::u16string& module)
{
    const std::u16string clsidKey = u"CLSID\\" + GuidText(entry.clsid);
    const std::u16string progId(entry.progId);
    const std::u16string versioned(entry.versionedProgId);
    for (LONG r :
         {SetClassesValue(clsidKey, nullptr, progId), SetClassesValue(clsidKey + u"\\InprocServer32", nullptr, module),
          SetClassesValue(clsidKey + u"\\InprocServer32", u"ThreadingModel", u"Both"),
          SetClassesValue(clsidKey + u"\\ProgID", nullptr, versioned),
          SetClassesValue(versioned + u"\\CLSID", nullptr, GuidText(entry.clsid)),
          SetClassesValue(progId + u"\\CLSID", nullptr, GuidText(entry.clsid)),
          SetClassesValue(progId + u"\\CurVer", nullptr, versioned)}) {
        if (r != ERROR_SUCCESS) {
            return r;
        }
    }
    return ERROR_SUCCESS;
}

// The module's DllRegisterServer: every class of `classes` with the full
// path of the module that holds `moduleAddress`, in one registry write.
inline HRESULT RegisterTestClasses(const void* moduleAddress, std::span<const TestClass> classes)
{
    OLECHAR path[4096];
    const DWORD length = GetModuleFileNameW(CorvaneModuleFromAddress(moduleAddress), path, 4096);
    if (length == 0) {
        return E_FAIL;
    }
    RegistryBatch batch;
    if (batch.status() != ERROR_SUCCESS) {
        return SELFREG_E_CLASS;
    }
    for (const TestClass& entry : classes) {
        if (RegisterTestClass(entry, std::u16string(path, length)) != ERROR_SUCCESS) {
            return SELFREG_E_CLASS;
        }
    }
    return batch.Commit() == ERROR_SUCCESS ? S_OK : SELFREG_E_CLASS;
}

// The module's DllUnregisterServer.
inline HRESULT UnregisterTestClasses(std::span<const TestClass> classes)
{
    RegistryBatch batch;
    for (const TestClass& entry : classes) {
        for (const std::u16string& key : {u"CLSID\\" + GuidText(entry.clsid), std::u16string(entry.progId),
                                          std::u16string(entry.versionedProgId)}) {
            RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
        }
    }
    batch.Commit();
    return S_OK;
}

} // namespace corvane::test
