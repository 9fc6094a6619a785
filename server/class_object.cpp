#include "server/class_object.h"

#include "core/module_lock.h"
#include "server/instance_creation.h"

#include <corvane/platform/alloc.h>

namespace corvane::server {

void* ClassObject::operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return CorvaneAlloc(size);
}

void ClassObject::operator delete(void* block) noexcept
{
    CorvaneFree(block);
}

HRESULT ClassObject::Create(const ClassRow& row, IUnknown** out) noexcept
{
    auto* object = new (std::nothrow) ClassObject(row);
    if (!object) {
        return E_OUTOFMEMORY;
    }
    object->AddRef();
    *out = static_cast<IClassFactory*>(object);
    return S_OK;
}

HRESULT ClassObject::QueryInterface(REFIID iid, void** out) noexcept
{
    if (!out) {
        return E_POINTER;
    }
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IClassFactory)) {
        return E_NOINTERFACE;
    }
    *out = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
}

ULONG ClassObject::AddRef() noexcept
{
    const std::lock_guard guard(countLock_);
    const ULONG count = ++references_;
    if (count == 2) {
        core::LockModule();
    }
    return count;
}

ULONG ClassObject::Release() noexcept
{
    ULONG count = 0;
    {
        const std::lock_guard guard(countLock_);
        count = --references_;
        if (count == 1) {
            core::UnlockModule();
        }
    }
    if (count == 0) {
        delete this;
    }
    return count;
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
    return CreateClassInstance(row_, outer, iid, out);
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
