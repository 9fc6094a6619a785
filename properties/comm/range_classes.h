// The communication numbers checked against a fixed range.
#pragma once

#include "core/bases/range_property.h"
#include "properties/catalogue_class.h"
#include "properties/comm/comm_catalogue.h"

namespace corvane::properties {

// "Retries": 0 to 100.
class CorvaneRetryProperty final : public CatalogueClass<core::RangeProperty, catalogue::kCorvaneRetryProperty> {};
// "Deadband": 0 to 100.
class DeadbandProperty final : public CatalogueClass<core::RangeProperty, catalogue::kDeadbandProperty> {};
// "Version": 100 to 4000000000.
class VersionProperty final : public CatalogueClass<core::RangeProperty, catalogue::kVersionProperty> {};

} // namespace corvane::properties
