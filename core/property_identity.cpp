// Reference counting and the interface list, plain or aggregated.
#include "core/property_object.h"

namespace corvane::core {

HRESULT PropertyObject::QueryInterface(REFIID iid, void** out) noexcept
{
    if (Outer_ == nullptr) {
        return InternalQueryInterface(iid, out);
    }
    HRESULT hr = Outer_->QueryInterface(iid, out);
    // A controlling object that refuses leaves the request to our own list,
    // unless the controlling object is ourselves (that would only repeat it).
    if (Failed(hr) && Outer_ != Identity()) {
        hr = InternalQueryInterface(iid, out);
    }
    return hr;
}

ULONG PropertyObject::AddRef() noexcept
{
    return Outer_ != nullptr ? Outer_->AddRef() : InternalAddRef();
}

ULONG PropertyObject::Release() noexcept
{
    return Outer_ != nullptr ? Outer_->Release() : InternalRelease();
}

HRESULT PropertyObject::InternalQueryInterface(REFIID iid, void** out) noexcept
{
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = nullptr;
    // Searched in order: identity, the class's marker, the base's interface,
    // then the one table that serves both property interfaces.
    void* found = IsEqualIID(iid, IID_IUnknown) ? Identity() : FindMarkerInterface(iid);
    if (found == nullptr) {
        found = FindBaseInterface(iid);
    }
    if (found == nullptr && (IsEqualIID(iid, IID_IHaxMloPropertyBase) || IsEqualIID(iid, IID_IHaxMloProperty))) {
        found = static_cast<IHaxMloProperty*>(this);
    }
    if (found == nullptr) {
        return E_NOINTERFACE;
    }
    AddRef();
    *out = found;
    return S_OK;
}

ULONG PropertyObject::InternalAddRef() noexcept
{
    return static_cast<ULONG>(RefCount_.fetch_add(1, std::memory_order_relaxed) + 1);
}

ULONG PropertyObject::InternalRelease() noexcept
{
    const LONG remaining = RefCount_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (remaining == 0) {
        delete this;
    }
    return static_cast<ULONG>(remaining);
}

void* PropertyObject::FindMarkerInterface(REFIID iid) noexcept
{
    return HasMarker_ && IsEqualIID(iid, MarkerIid_) ? Identity() : nullptr;
}

void* PropertyObject::FindBaseInterface(REFIID) noexcept
{
    return nullptr;
}

} // namespace corvane::core
