// The platform's registry-script registrar.
#pragma once

#include <corvane/platform/types.h>
#include <corvane/platform/unknown.h>

// {44EC053A-400F-11D0-9DCD-00A0C90391D3}
inline constexpr CLSID CLSID_Registrar = {0x44EC053A, 0x400F, 0x11D0, {0x9D, 0xCD, 0x00, 0xA0, 0xC9, 0x03, 0x91, 0xD3}};
// {44EC053B-400F-11D0-9DCD-00A0C90391D3}
inline constexpr IID IID_IRegistrar = {0x44EC053B, 0x400F, 0x11D0, {0x9D, 0xCD, 0x00, 0xA0, 0xC9, 0x03, 0x91, 0xD3}};

struct IRegistrar : IUnknown {
    virtual HRESULT AddReplacement(LPCOLESTR key, LPCOLESTR item) = 0;
    virtual HRESULT ClearReplacements() = 0;
    virtual HRESULT ResourceRegisterSz(LPCOLESTR moduleFile, LPCOLESTR resourceId, LPCOLESTR resourceType) = 0;
    virtual HRESULT ResourceUnregisterSz(LPCOLESTR moduleFile, LPCOLESTR resourceId, LPCOLESTR resourceType) = 0;
    virtual HRESULT FileRegister(LPCOLESTR scriptFile) = 0;
    virtual HRESULT FileUnregister(LPCOLESTR scriptFile) = 0;
    virtual HRESULT StringRegister(LPCOLESTR script) = 0;
    virtual HRESULT StringUnregister(LPCOLESTR script) = 0;
    virtual HRESULT ResourceRegister(LPCOLESTR moduleFile, UINT resourceId, LPCOLESTR resourceType) = 0;
    virtual HRESULT ResourceUnregister(LPCOLESTR moduleFile, UINT resourceId, LPCOLESTR resourceType) = 0;

protected:
    ~IRegistrar() = default;
};
