// The timing, redundancy and mode catalogue: the record values of each class,
// one row per class, named after the class. Fields a class does not use
// keep the defaults of CatalogueRow.
#pragma once

#include "properties/catalogue_row.h"

namespace corvane::properties::catalogue {

// The captions of "False" and "True"; the second value is the number 1.
inline constexpr ChoiceRow kWritesAppliedToChoices[] = {{344, 0}, {345, 1}};

// clang-format off
inline constexpr CatalogueRow kCorvaneTimeoutProperty{.keyName = u"Timeout", .valueType = VT_BSTR,
    .defaultText = u"1", .status = 0, .displayNameId = 51, .descriptionId = 52, .helpContext = 1106,
    .categoryId = 116, .parseDefault = true};
inline constexpr CatalogueRow kPollRateProperty{.keyName = u"PrimaryPollRate", .valueType = VT_BSTR,
    .defaultText = u"5", .status = 0, .displayNameId = 31, .descriptionId = 32, .helpContext = 1125,
    .categoryId = 116, .parseDefault = true};
inline constexpr CatalogueRow kSecondaryPollRateProperty{.keyName = u"SecondaryPollRate", .valueType = VT_BSTR,
    .defaultText = u"5:00", .status = 0, .displayNameId = 53, .descriptionId = 54, .helpContext = 1126,
    .categoryId = 116, .parseDefault = true};
inline constexpr CatalogueRow kPhaseProperty{.keyName = u"Phase", .valueType = VT_BSTR, .defaultText = u"00",
    .status = 0, .displayNameId = 29, .descriptionId = 30, .helpContext = 1124, .categoryId = 116,
    .parseDefault = true};
inline constexpr CatalogueRow kUpdateRateProperty{.keyName = u"PollRate", .valueType = VT_BSTR, .defaultText = u"1",
    .status = 0, .displayNameId = 241, .descriptionId = 242, .helpContext = 1125, .categoryId = 0,
    .parseDefault = false};
inline constexpr CatalogueRow kAccessTimeProperty{.keyName = u"AccessTime", .valueType = VT_BSTR,
    .defaultText = u"5:00", .status = 0, .displayNameId = 244, .descriptionId = 243, .helpContext = 1176,
    .categoryId = 0, .parseDefault = false};
inline constexpr CatalogueRow kCorvaneConnectTimeoutProperty{.keyName = u"ConnectTimeout", .valueType = VT_BSTR,
    .defaultText = u"1", .status = 0, .displayNameId = 318, .descriptionId = 319, .helpContext = 1112,
    .categoryId = 116, .parseDefault = true};
inline constexpr CatalogueRow kCorvaneReconnectTimerProperty{.keyName = u"ReconnectTimer", .valueType = VT_BSTR,
    .defaultText = u"0", .status = 0, .displayNameId = 316, .descriptionId = 317, .helpContext = 1113,
    .categoryId = 116, .parseDefault = true};
inline constexpr CatalogueRow kHeartbeatTimer{.keyName = u"HeartbeatTimer", .valueType = VT_BSTR,
    .defaultText = u"2:00", .status = 0, .displayNameId = 335, .descriptionId = 334, .helpContext = 0,
    .categoryId = 331, .parseDefault = false};
inline constexpr CatalogueRow kRedundancyType{.keyName = u"RedundancyType", .valueType = VT_UI4, .defaultNumber = 0,
    .status = 0, .displayNameId = 337, .descriptionId = 336, .helpContext = 0, .categoryId = 331};
inline constexpr CatalogueRow kMasterAccessPath{.keyName = u"MasterAccessPath", .valueType = VT_UI4,
    .defaultNumber = 0, .status = 0, .displayNameId = 342, .descriptionId = 343, .helpContext = 0, .categoryId = 331};
inline constexpr CatalogueRow kCableRedundant{.keyName = u"CableRedundant", .valueType = VT_BOOL, .defaultNumber = 0,
    .status = 0, .displayNameId = 330, .descriptionId = 329, .helpContext = 0, .categoryId = 331};
inline constexpr CatalogueRow kCollectDataNoMaster{.keyName = u"CollectDataNoMaster", .valueType = VT_BOOL,
    .defaultNumber = 0, .status = 0, .displayNameId = 333, .descriptionId = 332, .helpContext = 0, .categoryId = 331};
inline constexpr CatalogueRow kWritesAppliedTo{.keyName = u"WritesAppliedTo", .valueType = VT_BOOL,
    .defaultNumber = 0, .status = 0, .displayNameId = 339, .descriptionId = 338, .helpContext = 0, .categoryId = 331,
    .choices = kWritesAppliedToChoices};
inline constexpr CatalogueRow kCorvaneConfigurationOnlyProperty{.keyName = u"ConfigurationOnly", .valueType = VT_BOOL,
    .defaultNumber = 0, .status = 0, .displayNameId = 20, .descriptionId = 33, .helpContext = 0, .categoryId = 116,
    .classFlag = true};
inline constexpr CatalogueRow kCorvaneSharedProperty{.keyName = u"Shared", .valueType = VT_BOOL, .defaultNumber = 0,
    .status = 129, .displayNameId = 49, .descriptionId = 50, .helpContext = 0, .categoryId = 362};
inline constexpr CatalogueRow kCorvaneSimulationModeProperty{.keyName = u"SimulationMode", .valueType = VT_BOOL,
    .defaultNumber = 0, .status = 0, .displayNameId = 11, .descriptionId = 10, .helpContext = 1103,
    .categoryId = 116};
inline constexpr CatalogueRow kUseSecondaryPollRateProperty{.keyName = u"UseSecondaryPollRate", .valueType = VT_BOOL,
    .defaultNumber = 0, .status = 0, .displayNameId = 57, .descriptionId = 58, .helpContext = 1127,
    .categoryId = 116};
inline constexpr CatalogueRow kDisableOutputsProperty{.keyName = u"DisableOutputs", .valueType = VT_BOOL,
    .defaultNumber = 0, .status = 0, .displayNameId = 246, .descriptionId = 245, .helpContext = 1179,
    .categoryId = 0};
inline constexpr CatalogueRow kEnabledProperty{.keyName = u"Enabled", .valueType = VT_BOOL, .defaultNumber = 0,
    .status = 0, .displayNameId = 23, .descriptionId = 24, .helpContext = 1014, .categoryId = 99};
inline constexpr CatalogueRow kScanPlcVariables{.keyName = u"ScanPlcVariables", .valueType = VT_BOOL,
    .defaultNumber = 0, .status = 0, .displayNameId = 209, .descriptionId = 210, .helpContext = 1110,
    .categoryId = 0};
inline constexpr CatalogueRow kLatchDataProperty{.keyName = u"LatchData", .valueType = VT_BOOL, .defaultNumber = 0,
    .status = 0, .displayNameId = 248, .descriptionId = 247, .helpContext = 1178, .categoryId = 0};
// clang-format on

} // namespace corvane::properties::catalogue
