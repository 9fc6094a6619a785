// A controlling object for aggregation tests: counts its own references and
// hands every request but IUnknown to the inner object (when `forward` is set).
#pragma once

#include <corvane/platform/unknown.h>

namespace corvane::server::testing {

class ControllingObject final : public IUnknown {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        *out = nullptr;
        if (IsEqualIID(iid, IID_IUnknown)) {
            *out = this;
            AddRef();
            return S_OK;
        }
        return forward && inner ? inner->QueryInterface(iid, out) : E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }

    ULONG references = 1;
    IUnknown* inner = nullptr;
    bool forward = true;
};

} // namespace corvane::server::testing
