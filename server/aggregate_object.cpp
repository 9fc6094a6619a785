#include "server/aggregate_object.h"

#include "server/instance_creation.h"

#include <corvane/platform/alloc.h>

namespace corvane::server {

void* AggregateObject::operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return CorvaneAlloc(size);
}

void AggregateObject::operator delete(void* block) noexcept
{
    CorvaneFree(block);
}

AggregateObject::~AggregateObject()
{
    delete contained_;
}

HRESULT AggregateObject::Create(const ClassRow& row, IUnknown* outer, void** out) noexcept
{
    auto* aggregate = new (std::nothrow) AggregateObject();
    if (!aggregate) {
        return E_OUTOFMEMORY;
    }
    aggregate->contained_ = ConstructInstance(row);
    if (!aggregate->contained_) {
        delete aggregate;
        return E_OUTOFMEMORY;
    }
    aggregate->contained_->SetControllingUnknown(outer);
    const HRESULT hr = aggregate->QueryInterface(IID_IUnknown, out);
    if (Failed(hr)) {
        delete aggregate;
    }
    return hr;
}

HRESULT AggregateObject::QueryInterface(REFIID iid, void** out) noexcept
{
    if (!out) {
        return E_POINTER;
    }
    *out = nullptr;
    if (IsEqualIID(iid, IID_IUnknown)) {
        *out = static_cast<IUnknown*>(this);
        AddRef();
        return S_OK;
    }
    // The contained object's list; what it hands out counts on the
    // controlling object.
    return contained_->InternalQueryInterface(iid, out);
}

ULONG AggregateObject::AddRef() noexcept
{
    return references_.fetch_add(1, std::memory_order_relaxed) + 1;
}

ULONG AggregateObject::Release() noexcept
{
    const ULONG left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) {
        delete this;
    }
    return left;
}

} // namespace corvane::server
