// The communication and addressing catalogue: one row per class.
#pragma once

#include "properties/catalog_row.h"

namespace corvane::properties {

enum class CommClass {
    Name,
    Retry,
    PortName,
    Priority,
    IpAddress,
    Distribution,
    SamplingPlan,
    Dispatch,
    IPPort,
    StartAddress,
    EndAddress,
    Deadband,
    NumberOfRegisters,
    Description,
    Version,
    HmiPlatform,
    DeviceProtocol,
    ProtocolName,
    MacAddress,
    ForceNetworkInterface,
    ModeAddress,
    WriteType,
};

const CatalogRow& CatalogRowOf(CommClass entry) noexcept;

} // namespace corvane::properties
