// An intermediate base that adds one interface of its own to the root: the
// interface's IUnknown methods go to the root's, and QueryInterface answers
// the interface through the root's base-interface hook.
#pragma once

#include "core/property_object.h"

namespace corvane::core {

template <typename Interface> class PropertyWithInterface : public PropertyObject, public Interface {
public:
    HRESULT QueryInterface(REFIID iid, void** out) noexcept override
    {
        return PropertyObject::QueryInterface(iid, out);
    }
    ULONG AddRef() noexcept override { return PropertyObject::AddRef(); }
    ULONG Release() noexcept override { return PropertyObject::Release(); }

protected:
    PropertyWithInterface() noexcept = default;

    void* FindBaseInterface(REFIID iid) noexcept override
    {
        return IsEqualIID(iid, Interface::Iid) ? static_cast<Interface*>(this) : nullptr;
    }
};

} // namespace corvane::core
