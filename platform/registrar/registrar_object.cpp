// The registry-script registrar: a COM object of the platform itself, whose
// class object activation serves without the registry.
#include "registrar_class.h"
#include "script_runner.h"
#include "script_sources.h"
#include "script_syntax.h"

#include <corvane/platform/com.h>
#include <corvane/platform/com_object.h>
#include <corvane/platform/hresult.h>
#include <corvane/platform/registrar.h>

#include <new>

namespace corvane::registrar {
namespace {

class Registrar final : public ComObject<Registrar, IRegistrar> {
public:
    static HRESULT Create(REFIID iid, void** out) noexcept
    {
        auto* registrar = new (std::nothrow) Registrar;
        if (!registrar) {
            return E_OUTOFMEMORY;
        }
        registrar->AddRef();
        const HRESULT hr = registrar->QueryInterface(iid, out);
        registrar->Release();
        return hr;
    }

    HRESULT AddReplacement(LPCOLESTR key, LPCOLESTR item) override
    {
        if (!key || !item) {
            return E_INVALIDARG;
        }
        return Guarded([&] {
            replacements_.Add(key, item);
            return S_OK;
        });
    }
    HRESULT ClearReplacements() override
    {
        replacements_.Clear();
        return S_OK;
    }

    HRESULT ResourceRegisterSz(LPCOLESTR moduleFile, LPCOLESTR resourceId, LPCOLESTR resourceType) override
    {
        return ResourceSz(moduleFile, resourceId, resourceType, Mode::Register);
    }
    HRESULT ResourceUnregisterSz(LPCOLESTR moduleFile, LPCOLESTR resourceId, LPCOLESTR resourceType) override
    {
        return ResourceSz(moduleFile, resourceId, resourceType, Mode::Unregister);
    }
    HRESULT FileRegister(LPCOLESTR scriptFile) override { return File(scriptFile, Mode::Register); }
    HRESULT FileUnregister(LPCOLESTR scriptFile) override { return File(scriptFile, Mode::Unregister); }
    HRESULT StringRegister(LPCOLESTR script) override { return String(script, Mode::Register); }
    HRESULT StringUnregister(LPCOLESTR script) override { return String(script, Mode::Unregister); }
    HRESULT ResourceRegister(LPCOLESTR moduleFile, UINT resourceId, LPCOLESTR resourceType) override
    {
        return Resource(moduleFile, resourceId, resourceType, Mode::Register);
    }
    HRESULT ResourceUnregister(LPCOLESTR moduleFile, UINT resourceId, LPCOLESTR resourceType) override
    {
        return Resource(moduleFile, resourceId, resourceType, Mode::Unregister);
    }

private:
    friend ComObject;
    Registrar() = default;
    ~Registrar() = default;

    template <typename Fn> static HRESULT Guarded(Fn&& fn) noexcept
    {
        try {
            return fn();
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }

    // Replacements first, then the grammar, then the registry: nothing is
    // written for a script that is not well formed.
    HRESULT Run(std::u16string_view script, Mode mode) const
    {
        std::u16string expanded;
        CORVANE_RETURN_IF_FAILED(ExpandReplacements(script, replacements_, &expanded));
        std::vector<RootBlock> blocks;
        CORVANE_RETURN_IF_FAILED(ParseScript(expanded, &blocks));
        return RunScript(blocks, mode);
    }

    HRESULT String(LPCOLESTR script, Mode mode) const
    {
        if (!script) {
            return E_INVALIDARG;
        }
        return Guarded([&] { return Run(script, mode); });
    }

    HRESULT File(LPCOLESTR path, Mode mode) const
    {
        return Guarded([&] {
            std::u16string script;
            CORVANE_RETURN_IF_FAILED(ReadScriptFile(path, &script));
            return Run(script, mode);
        });
    }

    HRESULT Resource(LPCOLESTR moduleFile, UINT id, LPCOLESTR type, Mode mode) const
    {
        return Guarded([&] {
            std::u16string script;
            CORVANE_RETURN_IF_FAILED(ReadScriptResource(moduleFile, id, type, &script));
            return Run(script, mode);
        });
    }

    HRESULT ResourceSz(LPCOLESTR moduleFile, LPCOLESTR idText, LPCOLESTR type, Mode mode) const
    {
        UINT id = 0;
        CORVANE_RETURN_IF_FAILED(ParseResourceId(idText, &id));
        return Resource(moduleFile, id, type, mode);
    }

    Replacements replacements_;
};

// One class object for the process, a static object: it holds a first
// reference of its own, never released, so its count never reaches 0.
class RegistrarFactory final : public ComObject<RegistrarFactory, IClassFactory> {
public:
    RegistrarFactory() noexcept { AddRef(); }

    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override
    {
        if (!out) {
            return E_POINTER;
        }
        *out = nullptr;
        if (outer) {
            return CLASS_E_NOAGGREGATION;
        }
        return Registrar::Create(iid, out);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

RegistrarFactory g_factory;

} // namespace
} // namespace corvane::registrar

namespace corvane::detail {

HRESULT GetRegistrarClassObject(REFIID iid, void** out) noexcept
{
    return registrar::g_factory.QueryInterface(iid, out);
}

} // namespace corvane::detail
