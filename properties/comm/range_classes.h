// The communication numbers checked against a fixed range.
#pragma once

#include "core/bases/range_property.h"
#include "properties/catalog_class.h"
#include "properties/comm/comm_catalog.h"

namespace corvane::properties {

// "Retries": 0 to 100.
class CorvaneRetryProperty final : public CatalogClass<core::RangeProperty, CommClass::Retry> {};
// "Deadband": 0 to 100.
class DeadbandProperty final : public CatalogClass<core::RangeProperty, CommClass::Deadband> {};
// "Version": 100 to 4000000000.
class VersionProperty final : public CatalogClass<core::RangeProperty, CommClass::Version> {};

} // namespace corvane::properties
