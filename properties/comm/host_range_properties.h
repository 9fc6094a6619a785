// The numeric properties that depend on the host: the register count,
// bounded by the device's registers, and the priority, which applies only
// where the owning item does not follow a master.
#pragma once

#include "core/bases/range_property.h"
#include "properties/catalogue_class.h"
#include "properties/comm/comm_catalogue.h"

namespace corvane::properties {

// "NumberOfRegisters": 1 to the host's register count.
class NumberOfRegistersProperty final
    : public CatalogueClass<core::RangeProperty, catalogue::kNumberOfRegistersProperty> {
public:
    // The range check against the host's count, which becomes the maximum;
    // without a count from the host every value is accepted and the
    // maximum stays the last count obtained.
    HRESULT ValidateValue(const VARIANT* value, LONG* status) noexcept override;
    // Attribute 1: the description followed by the range " (1 - n)" while
    // the host reports a count n.
    HRESULT GetAttribute(LONG code, LONG reserved, VARIANT* first, VARIANT* second) noexcept override;

    // The device's number of registers; 0 when the host reports none, lacks
    // the interface or fails.
    ULONG HostRegisterCount() noexcept;
};

// "Priority": 1 to 10.
class CorvanePriorityProperty final : public CatalogueClass<core::RangeProperty, catalogue::kCorvanePriorityProperty> {
public:
    // Attribute 6: true when the owning item's follows-master switch applies
    // and is off. E_FAIL without a site or an interface on the way, else the
    // first failing call's result; nothing is written on failure.
    HRESULT GetAttribute(LONG code, LONG reserved, VARIANT* first, VARIANT* second) noexcept override;

private:
    // Whether the owning item's follows-master switch applies and is off.
    HRESULT FollowsNoMaster(bool* applies) noexcept;
};

} // namespace corvane::properties
