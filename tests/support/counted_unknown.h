// An IUnknown that lives on the test's stack and only counts its references
// (one to begin with, the test's own). As the controlling object of an
// aggregate it hands every request but IUnknown to `inner` while `forward`
// is set.
#pragma once

#include <corvane/platform/com_object.h>

namespace corvane::test {

class CountedUnknown final : public OwnedComObject<CountedUnknown, IUnknown> {
public:
    CountedUnknown() noexcept { AddRef(); }

    HRESULT QueryInterfaceAfterList(REFIID iid, void** out) noexcept
    {
        return forward && inner ? inner->QueryInterface(iid, out) : E_NOINTERFACE;
    }

    IUnknown* inner = nullptr;
    bool forward = true;
};

} // namespace corvane::test
