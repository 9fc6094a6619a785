#include "server/class_object.h"

#include "core/object/module_lock.h"

namespace corvane::server {

HRESULT ClassObject::Create(const ClassRow& row, IUnknown** out) noexcept
{
    auto* object = new (std::nothrow) ClassObject(row);
    if (!object) {
        return E_OUTOFMEMORY;
    }
    object->InternalAddRef();
    *out = object->Identity();
    return S_OK;
}

void ClassObject::Discard(IUnknown* cached) noexcept
{
    FromCached(cached)->InternalRelease();
}

HRESULT ClassObject::CreateInstance(IUnknown* outer, REFIID iid, void** out) noexcept
{
    if (!out) {
        return E_POINTER;
    }
    *out = nullptr;
    if (outer && !IsEqualIID(iid, IID_IUnknown)) {
        return CLASS_E_NOAGGREGATION;
    }
    return row_.create(*row_.identity, outer, iid, out);
}

HRESULT ClassObject::LockServer(BOOL lock) noexcept
{
    if (lock) {
        core::LockModule();
    } else {
        core::UnlockModule();
    }
    return S_OK;
}

} // namespace corvane::server
