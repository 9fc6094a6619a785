// The version-1 catalogue: what each version-1 class constructor puts into
// its record. Written once; the classes (properties/v1/v1_classes.h) take
// their rows from here and add only the operations of their own.
#pragma once

#include "core/v1/property_object.h"
#include "properties/catalogue_row.h"

namespace corvane::properties::v1::catalogue {

inline constexpr BYTE kAccepted = StatusAccepted;
inline constexpr BYTE kRejected = core::v1::StatusRejected;

// 1
inline constexpr CatalogueRow kCorvaneNameProperty{.keyName = u"MloName", .valueType = VT_BSTR, .status = kRejected};
// 2: a whole number of milliseconds.
inline constexpr CatalogueRow kCorvaneTimeoutProperty{
    .keyName = u"Timeout", .valueType = VT_UI4, .defaultNumber = 1000, .status = kAccepted, .rangeMax = 3600000};
// 3
inline constexpr CatalogueRow kCorvaneRetryProperty{
    .keyName = u"Retries", .valueType = VT_UI1, .status = kAccepted, .rangeMax = 100};
// 4
inline constexpr CatalogueRow kCorvanePortNameProperty{.keyName = u"Port", .valueType = VT_BSTR, .status = kRejected};
// 5: 0 to 100.
inline constexpr CatalogueRow kCorvanePriorityProperty{
    .keyName = u"Priority", .valueType = VT_UI1, .defaultNumber = 1, .status = kAccepted, .rangeMax = 100};
// 6: an empty text at first.
inline constexpr CatalogueRow kCorvaneIpAddressProperty{
    .keyName = u"IpAddress", .valueType = VT_BSTR, .status = kRejected};
// 7
inline constexpr CatalogueRow kCorvaneConfigurationOnlyProperty{
    .keyName = u"ConfigurationOnly", .valueType = VT_BOOL, .status = kAccepted};
// 8
inline constexpr CatalogueRow kCorvaneDistributionProperty{
    .keyName = u"DispatchProgramId", .valueType = VT_BSTR, .status = kRejected};
// 9
inline constexpr CatalogueRow kCorvaneSamplingPlanProperty{
    .keyName = u"SamplingPlanProgId", .valueType = VT_BSTR, .status = kRejected};
// 10
inline constexpr CatalogueRow kCorvaneDispatchProperty{
    .keyName = u"DispatchProgId", .valueType = VT_BSTR, .status = kRejected};
// 11
inline constexpr CatalogueRow kCorvaneSharedProperty{.keyName = u"Shared", .valueType = VT_BOOL, .status = kRejected};
// 12
inline constexpr CatalogueRow kCorvaneSimulationModeProperty{
    .keyName = u"SimulationMode", .valueType = VT_BOOL, .status = kAccepted};
// 13
inline constexpr CatalogueRow kCorvaneIPPortProperty{.keyName = u"IPPort", .valueType = VT_UI4, .status = kRejected};

} // namespace corvane::properties::v1::catalogue
