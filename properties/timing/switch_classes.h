// The on/off modes: switches with the two built-in choices.
#pragma once

#include "core/bases/switch_property.h"
#include "properties/catalogue_class.h"
#include "properties/timing/timing_catalogue.h"

namespace corvane::properties {

class CorvaneConfigurationOnlyProperty final
    : public CatalogueClass<core::SwitchProperty, catalogue::kCorvaneConfigurationOnlyProperty> {
public:
    // The one class that answers 0 to this question.
    HRESULT QueryExtraF(LONG* answer) noexcept override;
};

// Status 129 until the default is first validated.
class CorvaneSharedProperty final : public CatalogueClass<core::SwitchProperty, catalogue::kCorvaneSharedProperty> {};
class CorvaneSimulationModeProperty final
    : public CatalogueClass<core::SwitchProperty, catalogue::kCorvaneSimulationModeProperty> {};
class UseSecondaryPollRateProperty final
    : public CatalogueClass<core::SwitchProperty, catalogue::kUseSecondaryPollRateProperty> {};
class DisableOutputsProperty final : public CatalogueClass<core::SwitchProperty, catalogue::kDisableOutputsProperty> {};
class EnabledProperty final : public CatalogueClass<core::SwitchProperty, catalogue::kEnabledProperty> {};
class ScanPlcVariables final : public CatalogueClass<core::SwitchProperty, catalogue::kScanPlcVariables> {};
class LatchDataProperty final : public CatalogueClass<core::SwitchProperty, catalogue::kLatchDataProperty> {};

} // namespace corvane::properties
