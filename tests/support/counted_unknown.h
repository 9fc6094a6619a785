// An IUnknown that lives on the test's stack and only counts its references.
// As the controlling object of an aggregate it hands every request but
// IUnknown to `inner` while `forward` is set.
#pragma once

#include <corvane/platform/unknown.h>

namespace corvane::test {

class CountedUnknown final : public IUnknown {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (!out) {
            return E_POINTER;
        }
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

} // namespace corvane::test
