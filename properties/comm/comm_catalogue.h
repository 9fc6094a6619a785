// The communication and addressing catalogue: the record values of each class,
// one row per class, named after the class. Fields a class does not use
// keep the defaults of CatalogueRow.
#pragma once

#include "properties/catalogue_row.h"

namespace corvane::properties::catalogue {

// The three write-type codes; their captions are the texts of the ids.
inline constexpr ChoiceRow kWriteTypeChoices[] = {{357, 0}, {358, 1}, {359, 2}};

// clang-format off
inline constexpr CatalogueRow kCorvaneNameProperty{.keyName = u"MloName", .valueType = VT_BSTR, .status = 129,
    .displayNameId = 19, .descriptionId = 40, .helpContext = 1009, .categoryId = 99};
inline constexpr CatalogueRow kCorvaneRetryProperty{.keyName = u"Retries", .valueType = VT_UI1, .defaultNumber = 0,
    .status = 0, .displayNameId = 45, .descriptionId = 46, .helpContext = 1107, .categoryId = 116, .rangeMin = 0,
    .rangeMax = 100};
inline constexpr CatalogueRow kCorvanePortNameProperty{.keyName = u"Port", .valueType = VT_BSTR, .status = 129,
    .displayNameId = 41, .descriptionId = 42, .helpContext = 1105, .categoryId = 116};
inline constexpr CatalogueRow kCorvanePriorityProperty{.keyName = u"Priority", .valueType = VT_UI1,
    .defaultNumber = 1, .status = 0, .displayNameId = 43, .descriptionId = 44, .helpContext = 1108, .categoryId = 331,
    .rangeMin = 1, .rangeMax = 10};
inline constexpr CatalogueRow kCorvaneIpAddressProperty{.keyName = u"IpAddress", .valueType = VT_BSTR,
    .defaultText = u"0.0.0.0", .status = 129, .displayNameId = 7, .descriptionId = 6, .helpContext = 0,
    .categoryId = 362};
inline constexpr CatalogueRow kCorvaneDistributionProperty{.keyName = u"DispatchProgramId", .valueType = VT_BSTR,
    .status = 129, .displayNameId = 36, .descriptionId = 37, .helpContext = 0, .categoryId = 0, .classFlag = true,
    .applicableDefault = false};
inline constexpr CatalogueRow kCorvaneSamplingPlanProperty{.keyName = u"SamplingPlanProgId", .valueType = VT_BSTR,
    .status = 129, .displayNameId = 47, .descriptionId = 48, .helpContext = 0, .categoryId = 116, .classFlag = true,
    .applicableDefault = false};
inline constexpr CatalogueRow kCorvaneDispatchProperty{.keyName = u"DispatchProgId", .valueType = VT_BSTR,
    .status = 129, .displayNameId = 34, .descriptionId = 35, .helpContext = 0, .categoryId = 116, .classFlag = true,
    .applicableDefault = false};
inline constexpr CatalogueRow kCorvaneIPPortProperty{.keyName = u"IPPort", .valueType = VT_UI4, .defaultNumber = 0,
    .status = 129, .displayNameId = 38, .descriptionId = 39, .helpContext = 0, .categoryId = 362};
inline constexpr CatalogueRow kStartAddressProperty{.keyName = u"StartAddress", .valueType = VT_BSTR, .status = 129,
    .displayNameId = 55, .descriptionId = 56, .helpContext = 0, .categoryId = 116};
inline constexpr CatalogueRow kEndAddressProperty{.keyName = u"EndAddress", .valueType = VT_BSTR, .status = 129,
    .displayNameId = 27, .descriptionId = 28, .helpContext = 0, .categoryId = 116};
inline constexpr CatalogueRow kDeadbandProperty{.keyName = u"Deadband", .valueType = VT_UI1, .defaultNumber = 0,
    .status = 0, .displayNameId = 211, .descriptionId = 212, .helpContext = 1180, .categoryId = 0, .rangeMin = 0,
    .rangeMax = 100};
inline constexpr CatalogueRow kNumberOfRegistersProperty{.keyName = u"NumberOfRegisters", .valueType = VT_UI4,
    .defaultNumber = 1, .status = 0, .displayNameId = 25, .descriptionId = 26, .helpContext = 0, .categoryId = 116,
    .rangeMin = 1, .rangeMax = 1};
inline constexpr CatalogueRow kDescriptionProperty{.keyName = u"Description", .valueType = VT_BSTR, .status = 129,
    .displayNameId = 21, .descriptionId = 22, .helpContext = 1010, .categoryId = 99};
inline constexpr CatalogueRow kVersionProperty{.keyName = u"Version", .valueType = VT_UI4, .defaultNumber = 100,
    .status = 0, .displayNameId = 62, .descriptionId = 63, .helpContext = 0, .categoryId = 116,
    .applicableDefault = false, .rangeMin = 100, .rangeMax = 4000000000u};
inline constexpr CatalogueRow kHmiPlatformProperty{.keyName = u"HmiPlatform", .valueType = VT_UI1, .defaultNumber = 0,
    .status = 0, .displayNameId = 250, .descriptionId = 249, .helpContext = 1100, .categoryId = 0, .classFlag = true};
inline constexpr CatalogueRow kDeviceProtocolProperty{.keyName = u"DeviceProtocol", .valueType = VT_BSTR, .status = 0,
    .displayNameId = 258, .descriptionId = 257, .helpContext = 1175, .categoryId = 0, .classFlag = true,
    .applicableDefault = false};
inline constexpr CatalogueRow kProtocolName{.keyName = u"ProtocolName", .valueType = VT_BSTR, .status = 0,
    .displayNameId = 255, .descriptionId = 259, .helpContext = 1104, .categoryId = 116, .classFlag = true};
inline constexpr CatalogueRow kMACAddressProperty{.keyName = u"MACAddress", .valueType = VT_BSTR, .status = 129,
    .displayNameId = 237, .descriptionId = 238, .helpContext = 1165, .categoryId = 118};
inline constexpr CatalogueRow kForceNetworkInterfaceProperty{.keyName = u"ForceNetworkInterface",
    .valueType = VT_BOOL, .defaultNumber = 0, .status = 129, .displayNameId = 239, .descriptionId = 240,
    .helpContext = 1166, .categoryId = 118};
inline constexpr CatalogueRow kModeAddress{.keyName = u"ModeAddress", .valueType = VT_BSTR, .status = 0,
    .displayNameId = 340, .descriptionId = 341, .helpContext = 0, .categoryId = 331};
inline constexpr CatalogueRow kWriteTypeProperty{.keyName = u"WriteTypeProperty", .valueType = VT_UI1,
    .defaultNumber = 0, .status = 0, .displayNameId = 355, .descriptionId = 356, .helpContext = 1174, .categoryId = 0,
    .choices = kWriteTypeChoices};
// clang-format on

} // namespace corvane::properties::catalogue
