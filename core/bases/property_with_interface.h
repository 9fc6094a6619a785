// An intermediate base that adds one interface of its own to the root: the
// interface's IUnknown methods are the root's, and QueryInterface answers
// the interface through the root's base-interface hook.
#pragma once

#include "core/object/property_object.h"

namespace corvane::core {

template <typename Interface> class PropertyWithInterface : public WithInterfaces<PropertyObject, Interface> {
protected:
    PropertyWithInterface() noexcept = default;

    void* FindBaseInterface(REFIID iid) noexcept override { return this->FindAddedInterface(iid); }
};

} // namespace corvane::core
