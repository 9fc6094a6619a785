// The on/off modes: switches with the two built-in choices.
#pragma once

#include "core/bases/switch_property.h"
#include "properties/catalog_class.h"
#include "properties/timing/timing_catalog.h"

namespace corvane::properties {

class CorvaneConfigurationOnlyProperty final
    : public CatalogClass<core::SwitchProperty, TimingClass::ConfigurationOnly> {
public:
    // The one class that answers 0 to this question.
    HRESULT QueryExtraF(LONG* answer) noexcept override;
};

// Status 129 until the default is first validated.
class CorvaneSharedProperty final : public CatalogClass<core::SwitchProperty, TimingClass::Shared> {};
class CorvaneSimulationModeProperty final : public CatalogClass<core::SwitchProperty, TimingClass::SimulationMode> {};
class UseSecondaryPollRateProperty final
    : public CatalogClass<core::SwitchProperty, TimingClass::UseSecondaryPollRate> {};
class DisableOutputsProperty final : public CatalogClass<core::SwitchProperty, TimingClass::DisableOutputs> {};
class EnabledProperty final : public CatalogClass<core::SwitchProperty, TimingClass::Enabled> {};
class ScanPlcVariables final : public CatalogClass<core::SwitchProperty, TimingClass::ScanPlcVariables> {};
class LatchDataProperty final : public CatalogClass<core::SwitchProperty, TimingClass::LatchData> {};

} // namespace corvane::properties
