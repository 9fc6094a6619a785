// The interfaces found before the object's own list: the class's marker and
// the interface of an intermediate base.
#include "core/object/property_object.h"

namespace corvane::core {

void* PropertyObject::FindInterfaceFirst(REFIID iid) noexcept
{
    void* found = FindMarkerInterface(iid);
    return found != nullptr ? found : FindBaseInterface(iid);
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
