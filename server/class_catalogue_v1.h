// The version-1 catalogue: the first 13 classes of the version-2 catalogue
// under identifiers of their own, and the identity of the version-1 type
// library and module. Coclass names, key names, script ids and interfaces
// are those of the same version-2 rows; only the identifiers and the module
// identity differ.
#pragma once

#include "server/class_identity.h"

#include <corvane/platform/guid_text.h>

#include <iterator>

namespace corvane::server::v1 {

// 1
inline constexpr ClassIdentity kCorvaneNameProperty{
    .className = "CorvaneNameProperty",
    .keyName = "MloName",
    .clsid = GuidFromText("{84C34F47-4E83-44DD-9BEE-C4DCE61F22EB}"),
    .progId = "CorvaneProperties.CorvaneNameProperty",
    .scriptId = 102,
    .interfaceName = "IHaxMloCorvaneNameProperty",
    .iid = GuidFromText("{30C0286F-CD50-4C91-86F4-585181A36867}"),
};
// 2
inline constexpr ClassIdentity kCorvaneTimeoutProperty{
    .className = "CorvaneTimeoutProperty",
    .keyName = "Timeout",
    .clsid = GuidFromText("{65BF493D-6CDF-444C-A692-781A7C33B912}"),
    .progId = "CorvaneProperties.CorvaneTimeoutProperty",
    .scriptId = 103,
    .interfaceName = "IHaxMloCorvaneTimeoutProperty",
    .iid = GuidFromText("{F81AA7D0-F994-4772-AD9A-32BBE1FE7E05}"),
};
// 3
inline constexpr ClassIdentity kCorvaneRetryProperty{
    .className = "CorvaneRetryProperty",
    .keyName = "Retries",
    .clsid = GuidFromText("{A01379E2-A4E7-4159-BBD4-5CFEECE7553F}"),
    .progId = "CorvaneProperties.CorvaneRetryProperty",
    .scriptId = 104,
    .interfaceName = "IHaxMloCorvaneRetryProperty",
    .iid = GuidFromText("{6D5E708C-96E6-4285-9FBC-B78CF3F02193}"),
};
// 4
inline constexpr ClassIdentity kCorvanePortNameProperty{
    .className = "CorvanePortNameProperty",
    .keyName = "Port",
    .clsid = GuidFromText("{CDBFCE8D-BE35-488E-8942-D2D06E5F87AC}"),
    .progId = "CorvaneProperties.CorvanePortNameProperty",
    .scriptId = 105,
    .interfaceName = "IHaxMloCorvanePortNameProperty",
    .iid = GuidFromText("{BE660BA1-B585-4390-8EC5-A07EEA607CBB}"),
};
// 5
inline constexpr ClassIdentity kCorvanePriorityProperty{
    .className = "CorvanePriorityProperty",
    .keyName = "Priority",
    .clsid = GuidFromText("{7D077479-F6E4-4F8E-9CBE-6E366920B214}"),
    .progId = "CorvaneProperties.CorvanePriorityProperty",
    .scriptId = 106,
    .interfaceName = "IHaxMloCorvanePriorityProperty",
    .iid = GuidFromText("{F68F4793-6828-438E-B310-D1C87A06D4A5}"),
};
// 6
inline constexpr ClassIdentity kCorvaneIpAddressProperty{
    .className = "CorvaneIpAddressProperty",
    .keyName = "IpAddress",
    .clsid = GuidFromText("{4C2C55A7-6E36-4012-8B02-2A7B962CE717}"),
    .progId = "CorvaneProperties.CorvaneIpAddressProperty",
    .scriptId = 107,
    .interfaceName = "IHaxMloCorvaneIpAddressProperty",
    .iid = GuidFromText("{D472E2CC-F476-4CFB-8180-B6093E41CCC9}"),
    .markerMembers = MarkerMembers::IpAddressGetter,
};
// 7
inline constexpr ClassIdentity kCorvaneConfigurationOnlyProperty{
    .className = "CorvaneConfigurationOnlyProperty",
    .keyName = "ConfigurationOnly",
    .clsid = GuidFromText("{022DC548-2099-4A77-90BE-591E24646E7F}"),
    .progId = "CorvaneProperties.CorvaneConfigurationOnlyProperty",
    .scriptId = 109,
    .interfaceName = "IHaxMloCorvaneConfigurationOnlyProperty",
    .iid = GuidFromText("{7522304C-469A-46B0-A792-7C6ED72A60A3}"),
};
// 8
inline constexpr ClassIdentity kCorvaneDistributionProperty{
    .className = "CorvaneDistributionProperty",
    .keyName = "DispatchProgramId",
    .clsid = GuidFromText("{696BED02-9077-485C-A8D8-D1931DDA8388}"),
    .progId = "CorvaneProperties.CorvaneDistributionProperty",
    .scriptId = 110,
    .interfaceName = "IHaxMloCorvaneDistributionProperty",
    .iid = GuidFromText("{17979E66-FB41-42EE-A91E-54C86E9DC217}"),
};
// 9
inline constexpr ClassIdentity kCorvaneSamplingPlanProperty{
    .className = "CorvaneSamplingPlanProperty",
    .keyName = "SamplingPlanProgId",
    .clsid = GuidFromText("{87A25808-5948-449C-A4D6-92056340A853}"),
    .progId = "CorvaneProperties.CorvaneSamplingPlanProperty",
    .scriptId = 111,
    .interfaceName = "IHaxMloCorvaneSamplingPlanProperty",
    .iid = GuidFromText("{EA7F90C0-4C94-4F37-86D4-E8619CC3450D}"),
};
// 10
inline constexpr ClassIdentity kCorvaneDispatchProperty{
    .className = "CorvaneDispatchProperty",
    .keyName = "DispatchProgId",
    .clsid = GuidFromText("{F75B2397-707E-4AE7-BFE7-1E334B80A6F6}"),
    .progId = "CorvaneProperties.CorvaneDispatchProperty",
    .scriptId = 112,
    .interfaceName = "IHaxMloCorvaneDispatchProperty",
    .iid = GuidFromText("{366BA5E8-7A5D-477E-B7CC-339D0BBB6A1A}"),
};
// 11
inline constexpr ClassIdentity kCorvaneSharedProperty{
    .className = "CorvaneSharedProperty",
    .keyName = "Shared",
    .clsid = GuidFromText("{F018AC46-3F0D-41BF-9A67-029C84EF40A4}"),
    .progId = "CorvaneProperties.CorvaneSharedProperty",
    .scriptId = 113,
    .interfaceName = "IHaxMloCorvaneSharedProperty",
    .iid = GuidFromText("{43143E6B-F5B9-402E-BCD2-AD6363BCE25C}"),
};
// 12
inline constexpr ClassIdentity kCorvaneSimulationModeProperty{
    .className = "CorvaneSimulationModeProperty",
    .keyName = "SimulationMode",
    .clsid = GuidFromText("{C9BEE2A3-CEE5-4B4B-85DB-92CD28A644B1}"),
    .progId = "CorvaneProperties.CorvaneSimulationModeProperty",
    .scriptId = 114,
    .interfaceName = "IHaxMloCorvaneSimulationModeProperty",
    .iid = GuidFromText("{95E50288-5DF3-44FF-BF8A-ACB2B939FAE5}"),
    // Written as the original script writes it.
    .scriptClsid = "{C9BEE2A3-CEE5-4b4b-85DB-92CD28A644B1}",
};
// 13
inline constexpr ClassIdentity kCorvaneIPPortProperty{
    .className = "CorvaneIPPortProperty",
    .keyName = "IPPort",
    .clsid = GuidFromText("{BB286121-6372-4AD7-B75A-23A2D90E12CD}"),
    .progId = "CorvaneProperties.CorvaneIPPortProperty",
    .scriptId = 115,
    .interfaceName = "IHaxMloCorvaneIPPortProperty",
    .iid = GuidFromText("{F2F42177-2122-426D-8A93-67513AF28D97}"),
};

inline constexpr const ClassIdentity* kClasses[] = {
    &kCorvaneNameProperty,
    &kCorvaneTimeoutProperty,
    &kCorvaneRetryProperty,
    &kCorvanePortNameProperty,
    &kCorvanePriorityProperty,
    &kCorvaneIpAddressProperty,
    &kCorvaneConfigurationOnlyProperty,
    &kCorvaneDistributionProperty,
    &kCorvaneSamplingPlanProperty,
    &kCorvaneDispatchProperty,
    &kCorvaneSharedProperty,
    &kCorvaneSimulationModeProperty,
    &kCorvaneIPPortProperty,
};

inline constexpr LibraryIdentity kLibrary{
    .name = "CORVANEPROPERTIESLib",
    .libid = GuidFromText("{44F3763A-496D-45CB-8D82-93D5FA075F5A}"),
    .majorVersion = 1,
    .minorVersion = 0,
    .helpString = "CorvaneProperties 1.0 Type Library",
    .classes = kClasses,
    .typeLibraryDeferredRow = 0,
    .version =
        {
            .fileVersion = {1, 0, 359, 1},
            .versionText = "00001.00000.00359.00001",
            .language = 0x1009,
            .stringBlock = "040904b0",
            .fileName = "CorvaneProperties.dll",
        },
    .resourceLanguage = 0x0409,
    .projectNameStringId = 100,
    .projectName = "CorvaneProperties",
};

static_assert(std::size(kClasses) == 13);

} // namespace corvane::server::v1
