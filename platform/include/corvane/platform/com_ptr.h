// A counted COM interface pointer.
#pragma once

#include <corvane/platform/unknown.h>

#include <type_traits>
#include <utility>

namespace corvane {

template <typename T> class ComPtr {
public:
    ComPtr() noexcept = default;
    ComPtr(std::nullptr_t) noexcept {}
    // Takes a new reference to `p`.
    explicit ComPtr(T* p) noexcept : p_(p)
    {
        if (p_) {
            p_->AddRef();
        }
    }
    // Takes over a reference the caller already holds.
    static ComPtr Attach(T* p) noexcept
    {
        ComPtr owned;
        owned.p_ = p;
        return owned;
    }
    ComPtr(const ComPtr& other) noexcept : ComPtr(other.p_) {}
    ComPtr& operator=(const ComPtr& other) noexcept
    {
        ComPtr(other).Swap(*this);
        return *this;
    }
    ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ComPtr& operator=(ComPtr&& other) noexcept
    {
        ComPtr(std::move(other)).Swap(*this);
        return *this;
    }
    ~ComPtr() { Reset(); }

    T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }

    // For an out parameter: releases the current pointer first.
    T** Out() noexcept
    {
        Reset();
        return &p_;
    }
    void** OutVoid() noexcept { return reinterpret_cast<void**>(Out()); }
    T* Detach() noexcept { return std::exchange(p_, nullptr); }
    void Reset() noexcept
    {
        if (T* old = std::exchange(p_, nullptr)) {
            old->Release();
        }
    }
    void Swap(ComPtr& other) noexcept { std::swap(p_, other.p_); }

    // QueryInterface of this pointer for `iid`, as interface type U.
    template <typename U> HRESULT As(REFIID iid, ComPtr<U>* out) const noexcept
    {
        if (!p_) {
            return E_POINTER;
        }
        return p_->QueryInterface(iid, out->OutVoid());
    }

    // QueryInterface of this pointer for interface U, by U's identifier. A
    // refusal leaves `*out` null, whatever the object wrote into it.
    template <typename U> HRESULT Query(ComPtr<U>* out) const noexcept
    {
        static_assert(std::is_same_v<U, IUnknown> || !IsEqualIID(U::Iid, IUnknown::Iid),
                      "the interface declares its own Iid");
        out->Reset();
        if (!p_) {
            return E_POINTER;
        }
        const HRESULT hr = p_->QueryInterface(U::Iid, out->OutVoid());
        if (Failed(hr)) {
            out->Detach();
        }
        return hr;
    }
    // The same, as a pointer that is null when the object refuses.
    template <typename U> ComPtr<U> TryQuery() const noexcept
    {
        ComPtr<U> found;
        Query(&found);
        return found;
    }

private:
    T* p_ = nullptr;
};

} // namespace corvane
