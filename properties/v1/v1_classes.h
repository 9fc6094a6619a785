// The 13 property classes of the version-1 build, over the version-1 root
// and bases. Coclass and key names are those of the same version-2 rows.
#pragma once

#include "core/v1/bases.h"
#include "properties/v1/v1_catalogue.h"

#include <corvane/core/ip_address_interface.h>

#include <type_traits>

namespace corvane::properties::v1 {

using core::v1::ProgIdProperty;
using core::v1::PropertyObject;
using core::v1::RangeProperty;
using core::v1::SwitchProperty;

// A version-1 catalogue class: its base, with the record filled from its
// row of the version-1 catalogue.
template <typename Base, const CatalogueRow& Row> class CatalogueClass : public Base {
public:
    // The row, for the class table's compile-time check against the identity.
    static constexpr const CatalogueRow& kCatalogueRow = Row;

    CatalogueClass() noexcept
    {
        this->SetKeyName(kKeyNameOf<Row>);
        this->Value.Clear();
        this->NoteConstructionFailure(MakeDefaultValue(Row, this->Value.ptr()));
        this->StoreStatus(Row.status);
        if constexpr (std::is_base_of_v<RangeProperty, Base>) {
            this->SetRange(Row.rangeMin, Row.rangeMax);
        }
    }
};

// "MloName": the item's name, put to the host's name check before it is taken.
class CorvaneNameProperty final : public CatalogueClass<PropertyObject, catalogue::kCorvaneNameProperty> {
public:
    // Takes the new name only when the host allows it; otherwise the name
    // stays and the result is PROP_E_NAMEREJECTED. No host is told.
    HRESULT SetValueAndNotify(VARIANT* newValue, VARIANT* status) noexcept override;
    // Status 0 when the host's name check allows the text for the item.
    HRESULT ValidateValue(const VARIANT* value, LONG* status) noexcept override;
};

// "Timeout": a whole number of milliseconds, 0 to 3600000.
class CorvaneTimeoutProperty final : public CatalogueClass<RangeProperty, catalogue::kCorvaneTimeoutProperty> {};

// "Retries": 0 to 100.
class CorvaneRetryProperty final : public CatalogueClass<RangeProperty, catalogue::kCorvaneRetryProperty> {};

// "Port": a port name that the host knows and allows.
class CorvanePortNameProperty final : public CatalogueClass<PropertyObject, catalogue::kCorvanePortNameProperty> {
public:
    HRESULT ValidateValue(const VARIANT* value, LONG* status) noexcept override;
};

// "Priority": 0 to 100.
class CorvanePriorityProperty final : public CatalogueClass<RangeProperty, catalogue::kCorvanePriorityProperty> {};

// "IpAddress": an IPv4 literal as inet_addr reads it.
class CorvaneIpAddressProperty final
    : public CatalogueClass<core::PropertyWithInterface<IHaxMloCorvaneIpAddressProperty, PropertyObject>,
                            catalogue::kCorvaneIpAddressProperty> {
public:
    // Stores and validates as the root does, then keeps whatever inet_addr
    // makes of the stored text.
    HRESULT SetValueAndNotify(VARIANT* newValue, VARIANT* status) noexcept override;
    // Status 0 when inet_addr reads an address other than 255.255.255.255.
    HRESULT ValidateValue(const VARIANT* value, LONG* status) noexcept override;
    HRESULT IpAddress(ULONG* pVal) noexcept override;

protected:
    // The marker interface has a method of its own.
    void* FindMarkerInterface(REFIID iid) noexcept override;
    // The interface is the class's marker, not a base's.
    void* FindBaseInterface(REFIID) noexcept override { return nullptr; }

private:
    ULONG ResolvedAddress = 0xFFFFFFFFu;
};

// "ConfigurationOnly": a switch that is never written to a configuration.
class CorvaneConfigurationOnlyProperty final
    : public CatalogueClass<SwitchProperty, catalogue::kCorvaneConfigurationOnlyProperty> {
public:
    // Always an empty text.
    HRESULT GetAssignmentText(BSTR* text) noexcept override;
    // Writes 0.
    HRESULT QueryExtraF(LONG* answer) noexcept override;
};

// "DispatchProgramId": accepted when the text is a class identifier.
class CorvaneDistributionProperty final
    : public CatalogueClass<ProgIdProperty, catalogue::kCorvaneDistributionProperty> {
public:
    HRESULT ValidateValue(const VARIANT* value, LONG* status) noexcept override;
};

// "SamplingPlanProgId": accepted when the class it names is a sampling-plan component.
class CorvaneSamplingPlanProperty final
    : public CatalogueClass<ProgIdProperty, catalogue::kCorvaneSamplingPlanProperty> {
public:
    HRESULT ValidateValue(const VARIANT* value, LONG* status) noexcept override;
};

// "DispatchProgId": accepted when the class it names is a dispatch component.
class CorvaneDispatchProperty final : public CatalogueClass<ProgIdProperty, catalogue::kCorvaneDispatchProperty> {
public:
    HRESULT ValidateValue(const VARIANT* value, LONG* status) noexcept override;
};

// "Shared": a switch, validated first by Initialize.
class CorvaneSharedProperty final : public CatalogueClass<SwitchProperty, catalogue::kCorvaneSharedProperty> {};

// "SimulationMode": a switch.
class CorvaneSimulationModeProperty final
    : public CatalogueClass<SwitchProperty, catalogue::kCorvaneSimulationModeProperty> {};

// "IPPort": any 32-bit unsigned number.
class CorvaneIPPortProperty final : public CatalogueClass<PropertyObject, catalogue::kCorvaneIPPortProperty> {
public:
    HRESULT ValidateValue(const VARIANT* value, LONG* status) noexcept override;
};

} // namespace corvane::properties::v1
