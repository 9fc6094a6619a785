// An intermediate base that adds one interface of its own to the root (or to
// another base over it): the interface's IUnknown methods are the root's,
// and QueryInterface answers the interface through the root's base-interface
// hook.
#pragma once

#include "core/object/property_object.h"

namespace corvane::core {

template <typename Interface, typename Base = PropertyObject>
class PropertyWithInterface : public WithInterfaces<Base, Interface> {
protected:
    PropertyWithInterface() noexcept = default;

    void* FindBaseInterface(REFIID iid) noexcept override { return this->FindAddedInterface(iid); }
};

} // namespace corvane::core
