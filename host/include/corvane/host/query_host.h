// Obtaining a host interface from the site or another host object.
#pragma once

#include <corvane/platform/com_ptr.h>
#include <corvane/platform/hresult_codes.h>
#include <corvane/platform/unknown.h>

namespace corvane::host {

// QueryInterface of `from` for interface `iid`, held as T. E_FAIL when there
// is nothing to ask, or the answer is a failure or a null pointer: callers
// treat all three alike.
template <typename T> HRESULT QueryHostInterface(IUnknown* from, REFIID iid, ComPtr<T>* out) noexcept
{
    out->Reset();
    if (from == nullptr) {
        return E_FAIL;
    }
    const HRESULT hr = from->QueryInterface(iid, out->OutVoid());
    if (Failed(hr)) {
        // A refusal hands out nothing, whatever it wrote: the pointer is not
        // released, as a failing QueryInterface counts no reference.
        out->Detach();
        return E_FAIL;
    }
    if (!*out) {
        return E_FAIL;
    }
    return S_OK;
}

// The same for interface T, which names its identifier as T::Iid.
template <typename T> HRESULT QueryHostInterface(IUnknown* from, ComPtr<T>* out) noexcept
{
    return QueryHostInterface(from, T::Iid, out);
}

template <typename T, typename U> HRESULT QueryHostInterface(const ComPtr<U>& from, ComPtr<T>* out) noexcept
{
    return QueryHostInterface(static_cast<IUnknown*>(from.get()), out);
}

} // namespace corvane::host
