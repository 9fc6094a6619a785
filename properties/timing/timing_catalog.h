// The timing, redundancy and mode catalogue: one row per class.
#pragma once

#include "properties/catalog_row.h"

namespace corvane::properties {

enum class TimingClass {
    Timeout,
    PollRate,
    SecondaryPollRate,
    Phase,
    UpdateRate,
    AccessTime,
    ConnectTimeout,
    ReconnectTimer,
    HeartbeatTimer,
    RedundancyType,
    MasterAccessPath,
    CableRedundant,
    CollectDataNoMaster,
    WritesAppliedTo,
    ConfigurationOnly,
    Shared,
    SimulationMode,
    UseSecondaryPollRate,
    DisableOutputs,
    Enabled,
    ScanPlcVariables,
    LatchData,
};

const CatalogRow& CatalogRowOf(TimingClass entry) noexcept;

} // namespace corvane::properties
