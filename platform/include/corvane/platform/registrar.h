// The platform's registry-script registrar, created with CoCreateInstance
// (CLSID_Registrar, IID_IRegistrar) without any registration.
//
// - AddReplacement defines %NAME% (names compared folding A-Z; defining a
//   name again replaces its value). Replacement happens in one pass over the
//   whole script, inside quoted text too; %% stands for one %.
// - A script that names an unknown replacement, has an unterminated % or
//   does not follow the grammar gives DISP_E_EXCEPTION and writes nothing.
// - A script runs in one registry batch: when it fails part way (a registry
//   error, returned as HRESULT_FROM_WIN32), everything it changed is undone.
// - Script files may be UTF-16 or UTF-8 with a byte-order mark, else 8-bit
//   ANSI text; resource scripts are 8-bit ANSI text. The Sz resource forms
//   take the id as "#N"; a named id finds nothing
//   (HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND)).
#pragma once

#include <corvane/platform/types.h>
#include <corvane/platform/unknown.h>

// {44EC053A-400F-11D0-9DCD-00A0C90391D3}
inline constexpr CLSID CLSID_Registrar = {0x44EC053A, 0x400F, 0x11D0, {0x9D, 0xCD, 0x00, 0xA0, 0xC9, 0x03, 0x91, 0xD3}};
// {44EC053B-400F-11D0-9DCD-00A0C90391D3}
inline constexpr IID IID_IRegistrar = {0x44EC053B, 0x400F, 0x11D0, {0x9D, 0xCD, 0x00, 0xA0, 0xC9, 0x03, 0x91, 0xD3}};

struct IRegistrar : IUnknown {
    static constexpr IID Iid = IID_IRegistrar;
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
