// The communication and addressing catalogue: one row per class.
#pragma once

#include "properties/catalog_row.h"

namespace corvane::properties {

enum class CommClass {
    Retry,
    Distribution,
    IPPort,
    StartAddress,
    EndAddress,
    Deadband,
    Description,
    Version,
    ForceNetworkInterface,
    WriteType,
};

const CatalogRow& CatalogRowOf(CommClass entry) noexcept;

} // namespace corvane::properties
