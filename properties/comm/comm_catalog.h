// The communication and addressing catalogue: one row per class.
#pragma once

#include "properties/catalog_row.h"

namespace corvane::properties {

enum class CommClass {
    Name,
    Retry,
    PortName,
    IpAddress,
    Distribution,
    IPPort,
    StartAddress,
    EndAddress,
    Deadband,
    Description,
    Version,
    MacAddress,
    ForceNetworkInterface,
    WriteType,
};

const CatalogRow& CatalogRowOf(CommClass entry) noexcept;

} // namespace corvane::properties
