// The identities of the version-2 catalogue: every class of the version-2
// build with its identifiers, and the identity of its type library and
// module. Written once; the class table, the registry scripts, the type
// library and the version record are all derived from these rows. The
// record values of each class are its catalogue row (properties/).
#pragma once

#include "server/class_identity.h"

#include <corvane/platform/guid_text.h>

#include <iterator>

namespace corvane::server::v2 {

// 1
inline constexpr ClassIdentity kCorvaneNameProperty{
    .className = "CorvaneNameProperty",
    .keyName = "MloName",
    .clsid = GuidFromText("{6ED32452-7160-4448-B1FB-10F12841C105}"),
    .progId = "CorvaneProperties.CorvaneNameProperty",
    .scriptId = 102,
    .interfaceName = "IHaxMloCorvaneNameProperty",
    .iid = GuidFromText("{30C0286F-CD50-4C91-86F4-585181A36867}"),
};
// 2
inline constexpr ClassIdentity kCorvaneTimeoutProperty{
    .className = "CorvaneTimeoutProperty",
    .keyName = "Timeout",
    .clsid = GuidFromText("{688A11C8-D5B6-4C22-A1E1-76EFFDCAB647}"),
    .progId = "CorvaneProperties.CorvaneTimeoutProperty",
    .scriptId = 103,
    .interfaceName = "IHaxMloCorvaneTimeoutProperty",
    .iid = GuidFromText("{F81AA7D0-F994-4772-AD9A-32BBE1FE7E05}"),
};
// 3
inline constexpr ClassIdentity kCorvaneRetryProperty{
    .className = "CorvaneRetryProperty",
    .keyName = "Retries",
    .clsid = GuidFromText("{8AECD976-9270-4C4F-B8C3-B38FDD5F89FB}"),
    .progId = "CorvaneProperties.CorvaneRetryProperty",
    .scriptId = 104,
    .interfaceName = "IHaxMloCorvaneRetryProperty",
    .iid = GuidFromText("{6D5E708C-96E6-4285-9FBC-B78CF3F02193}"),
};
// 4
inline constexpr ClassIdentity kCorvanePortNameProperty{
    .className = "CorvanePortNameProperty",
    .keyName = "Port",
    .clsid = GuidFromText("{B5289723-9D62-48AC-9186-106905BF4005}"),
    .progId = "CorvaneProperties.CorvanePortNameProperty",
    .scriptId = 105,
    .interfaceName = "IHaxMloCorvanePortNameProperty",
    .iid = GuidFromText("{BE660BA1-B585-4390-8EC5-A07EEA607CBB}"),
};
// 5
inline constexpr ClassIdentity kCorvanePriorityProperty{
    .className = "CorvanePriorityProperty",
    .keyName = "Priority",
    .clsid = GuidFromText("{F359EA3F-0AA7-493B-9024-35ED39ABF2D0}"),
    .progId = "CorvaneProperties.CorvanePriorityProperty",
    .scriptId = 106,
    .interfaceName = "IHaxMloCorvanePriorityProperty",
    .iid = GuidFromText("{F68F4793-6828-438E-B310-D1C87A06D4A5}"),
};
// 6
inline constexpr ClassIdentity kCorvaneIpAddressProperty{
    .className = "CorvaneIpAddressProperty",
    .keyName = "IpAddress",
    .clsid = GuidFromText("{09DD9260-DE87-4F98-BBC3-DFF42F612698}"),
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
    .clsid = GuidFromText("{10EC556A-9198-4897-9DD8-A1BE64291546}"),
    .progId = "CorvaneProperties.CorvaneConfigurationOnlyProperty",
    .scriptId = 109,
    .interfaceName = "IHaxMloCorvaneConfigurationOnlyProperty",
    .iid = GuidFromText("{7522304C-469A-46B0-A792-7C6ED72A60A3}"),
};
// 8
inline constexpr ClassIdentity kCorvaneDistributionProperty{
    .className = "CorvaneDistributionProperty",
    .keyName = "DispatchProgramId",
    .clsid = GuidFromText("{7CA60518-BD52-47BF-A255-29AF15B8DE07}"),
    .progId = "CorvaneProperties.CorvaneDistributionProperty",
    .scriptId = 110,
    .interfaceName = "IHaxMloCorvaneDistributionProperty",
    .iid = GuidFromText("{17979E66-FB41-42EE-A91E-54C86E9DC217}"),
};
// 9
inline constexpr ClassIdentity kCorvaneSamplingPlanProperty{
    .className = "CorvaneSamplingPlanProperty",
    .keyName = "SamplingPlanProgId",
    .clsid = GuidFromText("{F97A75EC-6316-4CBE-9A36-81540CD181A7}"),
    .progId = "CorvaneProperties.CorvaneSamplingPlanProperty",
    .scriptId = 111,
    .interfaceName = "IHaxMloCorvaneSamplingPlanProperty",
    .iid = GuidFromText("{EA7F90C0-4C94-4F37-86D4-E8619CC3450D}"),
};
// 10
inline constexpr ClassIdentity kCorvaneDispatchProperty{
    .className = "CorvaneDispatchProperty",
    .keyName = "DispatchProgId",
    .clsid = GuidFromText("{9AA451A6-2AFF-4EE3-91DE-12537620AA5B}"),
    .progId = "CorvaneProperties.CorvaneDispatchProperty",
    .scriptId = 112,
    .interfaceName = "IHaxMloCorvaneDispatchProperty",
    .iid = GuidFromText("{366BA5E8-7A5D-477E-B7CC-339D0BBB6A1A}"),
};
// 11
inline constexpr ClassIdentity kCorvaneSharedProperty{
    .className = "CorvaneSharedProperty",
    .keyName = "Shared",
    .clsid = GuidFromText("{A567C5CB-93DA-4830-BFD1-6A6F3F431E02}"),
    .progId = "CorvaneProperties.CorvaneSharedProperty",
    .scriptId = 113,
    .interfaceName = "IHaxMloCorvaneSharedProperty",
    .iid = GuidFromText("{43143E6B-F5B9-402E-BCD2-AD6363BCE25C}"),
};
// 12
inline constexpr ClassIdentity kCorvaneSimulationModeProperty{
    .className = "CorvaneSimulationModeProperty",
    .keyName = "SimulationMode",
    .clsid = GuidFromText("{9262B119-3958-4A28-B2CF-CE2DBCFB1DFE}"),
    .progId = "CorvaneProperties.CorvaneSimulationModeProperty",
    .scriptId = 114,
    .interfaceName = "IHaxMloCorvaneSimulationModeProperty",
    .iid = GuidFromText("{95E50288-5DF3-44FF-BF8A-ACB2B939FAE5}"),
};
// 13
inline constexpr ClassIdentity kCorvaneIPPortProperty{
    .className = "CorvaneIPPortProperty",
    .keyName = "IPPort",
    .clsid = GuidFromText("{941E8C4D-B366-4558-9F94-51A977799F5E}"),
    .progId = "CorvaneProperties.CorvaneIPPortProperty",
    .scriptId = 115,
    .interfaceName = "IHaxMloCorvaneIPPortProperty",
    .iid = GuidFromText("{F2F42177-2122-426D-8A93-67513AF28D97}"),
};
// 14
inline constexpr ClassIdentity kPollRateProperty{
    .className = "PollRateProperty",
    .keyName = "PrimaryPollRate",
    .clsid = GuidFromText("{D5F4C7A3-ACC7-4D45-9D64-F1832CD4EF6F}"),
    .progId = "CorvaneProperties.PollRateProperty",
    .scriptId = 116,
    .interfaceName = "IHaxMloPollRateProperty",
    .iid = GuidFromText("{9CFC3A12-5830-4968-ADA7-B1C576AB8E75}"),
};
// 15
inline constexpr ClassIdentity kSecondaryPollRateProperty{
    .className = "SecondaryPollRateProperty",
    .keyName = "SecondaryPollRate",
    .clsid = GuidFromText("{7B78AF71-47EB-4AED-8351-6BB44287A93C}"),
    .progId = "CorvaneProperties.SecondaryPollRateProperty",
    .scriptId = 117,
    .interfaceName = "IHaxMloSecondaryPollRateProperty",
    .iid = GuidFromText("{DA7442F8-5DF1-404A-B550-E137AE6B9858}"),
};
// 16
inline constexpr ClassIdentity kStartAddressProperty{
    .className = "StartAddressProperty",
    .keyName = "StartAddress",
    .clsid = GuidFromText("{9ADACE60-F428-43D0-AE9C-9ACCCEBD8793}"),
    .progId = "CorvaneProperties.StartAddressProperty",
    .scriptId = 119,
    .interfaceName = "IHaxMloStartAddressProperty",
    .iid = GuidFromText("{28D32C31-1B98-45DF-9789-58D30756DED6}"),
};
// 17
inline constexpr ClassIdentity kEndAddressProperty{
    .className = "EndAddressProperty",
    .keyName = "EndAddress",
    .clsid = GuidFromText("{264E6F66-7FF3-4F00-A5D9-59234D56573A}"),
    .progId = "CorvaneProperties.EndAddressProperty",
    .scriptId = 120,
    .interfaceName = "IHaxMloEndAddressProperty",
    .iid = GuidFromText("{1C41D9FB-881D-471F-88B7-3E93E65BA5EB}"),
};
// 18
inline constexpr ClassIdentity kPhaseProperty{
    .className = "PhaseProperty",
    .keyName = "Phase",
    .clsid = GuidFromText("{A72725B3-0867-4329-A3E3-6CAF99912411}"),
    .progId = "CorvaneProperties.PhaseProperty",
    .scriptId = 121,
    .interfaceName = "IHaxMloPhaseProperty",
    .iid = GuidFromText("{A40894D9-ABA3-4D69-B510-294A52039C74}"),
};
// 19
inline constexpr ClassIdentity kUseSecondaryPollRateProperty{
    .className = "UseSecondaryPollRateProperty",
    .keyName = "UseSecondaryPollRate",
    .clsid = GuidFromText("{0BD0D1D6-66A9-46B6-BB33-BB382679C43A}"),
    .progId = "CorvaneProperties.UseSecondaryPollRateProperty",
    .scriptId = 122,
    .interfaceName = "IHaxMloUseSecondaryPollRateProperty",
    .iid = GuidFromText("{56920C8F-8C61-4768-9171-B5FA9E8F60B6}"),
};
// 20
inline constexpr ClassIdentity kDisableOutputsProperty{
    .className = "DisableOutputsProperty",
    .keyName = "DisableOutputs",
    .clsid = GuidFromText("{52ABB276-F9AF-4D4F-B40E-3E64E1B2E4FE}"),
    .progId = "CorvaneProperties.DisableOutputsProperty",
    .scriptId = 123,
    .interfaceName = "IHaxMloDisableOutputsProperty",
    .iid = GuidFromText("{6BDB4D8E-B8A3-4DC3-9B10-300B8E6F36BD}"),
};
// 21
inline constexpr ClassIdentity kDeadbandProperty{
    .className = "DeadbandProperty",
    .keyName = "Deadband",
    .clsid = GuidFromText("{823CF70F-CF63-4261-8AFA-FF20D8CD0C7C}"),
    .progId = "CorvaneProperties.DeadbandProperty",
    .scriptId = 124,
    .interfaceName = "IHaxMloDeadbandProperty",
    .iid = GuidFromText("{97FE9155-5FBB-494C-B1D3-ABDEB7AF3B14}"),
};
// 22
inline constexpr ClassIdentity kNumberOfRegistersProperty{
    .className = "NumberOfRegistersProperty",
    .keyName = "NumberOfRegisters",
    .clsid = GuidFromText("{011F8C9E-F497-42FE-883D-4ADB10887006}"),
    .progId = "CorvaneProperties.NumberOfRegistersProperty",
    .scriptId = 125,
    .interfaceName = "IHaxMloNumberOfRegistersProperty",
    .iid = GuidFromText("{D31644B1-9DAA-494F-ABCE-0C5E50A2E887}"),
};
// 23
inline constexpr ClassIdentity kEnabledProperty{
    .className = "EnabledProperty",
    .keyName = "Enabled",
    .clsid = GuidFromText("{0FE78273-6A53-4D7D-BACE-801EB8C46DBE}"),
    .progId = "CorvaneProperties.EnabledProperty",
    .scriptId = 126,
    .interfaceName = "IHaxMloEnabledProperty",
    .iid = GuidFromText("{268D4E5B-7812-4887-A77A-79B45446C695}"),
    .interfaceHelp = "IEnabledProperty Interface",
};
// 24
inline constexpr ClassIdentity kDescriptionProperty{
    .className = "DescriptionProperty",
    .keyName = "Description",
    .clsid = GuidFromText("{58B681C4-0916-4260-A4A3-275504F61079}"),
    .progId = "CorvaneProperties.DescriptionProperty",
    .scriptId = 127,
    .interfaceName = "IHaxMloDescriptionProperty",
    .iid = GuidFromText("{3E24A340-900B-4CFB-A5F3-B5373870CFC0}"),
};
// 25
inline constexpr ClassIdentity kVersionProperty{
    .className = "VersionProperty",
    .keyName = "Version",
    .clsid = GuidFromText("{3968471B-2FD3-4183-982C-01DCC397989E}"),
    .progId = "CorvaneProperties.VersionProperty",
    .scriptId = 128,
    .interfaceName = "IHaxMloVersionProperty",
    .iid = GuidFromText("{D90C8291-20F4-417A-B74C-9DC3292DF7A2}"),
};
// 26
inline constexpr ClassIdentity kScanPlcVariables{
    .className = "ScanPlcVariables",
    .keyName = "ScanPlcVariables",
    .clsid = GuidFromText("{28B80B76-75E6-4885-BE32-D4C0A905090C}"),
    .progId = "CorvaneProperties.ScanPlcVariables",
    .scriptId = 129,
    .interfaceName = "IHaxMloScanPlcVariables",
    .iid = GuidFromText("{321987A5-ED50-4780-81C3-5C01FED31375}"),
};
// 27
inline constexpr ClassIdentity kHmiPlatformProperty{
    .className = "HmiPlatformProperty",
    .keyName = "HmiPlatform",
    .clsid = GuidFromText("{5E5DD4CF-E183-49FA-8474-12A9C48A66BC}"),
    .progId = "CorvaneProperties.HmiPlatformProperty",
    .scriptId = 130,
    .interfaceName = "IHaxMloHmiPlatformProperty",
    .iid = GuidFromText("{FA4367AC-4C42-4C9F-80BB-A6512B4E425F}"),
};
// 28
inline constexpr ClassIdentity kUpdateRateProperty{
    .className = "UpdateRateProperty",
    .keyName = "PollRate",
    .clsid = GuidFromText("{469FEB8E-120E-4102-AEFF-E183DD1C4FB8}"),
    .progId = "CorvaneProperties.UpdateRateProperty",
    .scriptId = 131,
    .interfaceName = "IHaxMloUpdateRateProperty",
    .iid = GuidFromText("{32FE52C9-0FC2-4C44-B051-0AA183D51BCB}"),
};
// 29
inline constexpr ClassIdentity kAccessTimeProperty{
    .className = "AccessTimeProperty",
    .keyName = "AccessTime",
    .clsid = GuidFromText("{62C99537-1099-44FA-B5BA-9769730714CB}"),
    .progId = "CorvaneProperties.AccessTimeProperty",
    .scriptId = 135,
    .interfaceName = "IHaxMloAccessTimeProperty",
    .iid = GuidFromText("{41CB2655-46F7-4B5B-951A-817A0CA43F77}"),
};
// 30
inline constexpr ClassIdentity kLatchDataProperty{
    .className = "LatchDataProperty",
    .keyName = "LatchData",
    .clsid = GuidFromText("{BAE855FC-A9C9-48D9-983B-46A644AFB3A3}"),
    .progId = "CorvaneProperties.LatchDataProperty",
    .scriptId = 136,
    .interfaceName = "IHaxMloLatchDataProperty",
    .iid = GuidFromText("{B5BC7160-68D6-46BB-A576-CD0958F5A815}"),
};
// 31
inline constexpr ClassIdentity kDeviceProtocolProperty{
    .className = "DeviceProtocolProperty",
    .keyName = "DeviceProtocol",
    .clsid = GuidFromText("{6EAFACCE-7DAD-4CCB-9B98-721AB434F188}"),
    .progId = "CorvaneProperties.DeviceProtocolProperty",
    .scriptId = 138,
    .interfaceName = "IHaxMloDeviceProtocolProperty",
    .iid = GuidFromText("{A36BB586-9D8F-4F63-BF0D-EA2895E82B0D}"),
};
// 32
inline constexpr ClassIdentity kProtocolName{
    .className = "ProtocolName",
    .keyName = "ProtocolName",
    .clsid = GuidFromText("{F5DFAC08-49D5-4A95-AA47-0448FF7CAA7E}"),
    .progId = "CorvaneDriverFramework.ProtocolName",
    .scriptId = 139,
    .interfaceName = "IHaxMloProtocolName",
    .iid = GuidFromText("{5DF32753-35E7-4599-B17D-02F43E044BCC}"),
};
// 33
inline constexpr ClassIdentity kMACAddressProperty{
    .className = "MACAddressProperty",
    .keyName = "MACAddress",
    .clsid = GuidFromText("{13C65060-E31F-40EB-B284-72BAE3201ADD}"),
    .progId = "CorvaneProperties.MACAddressProperty",
    .scriptId = 140,
    .interfaceName = "IHaxMloMACAddressProperty",
    .iid = GuidFromText("{1BAA6A64-7BE6-4959-BB9F-D721A0B0141F}"),
};
// 34
inline constexpr ClassIdentity kForceNetworkInterfaceProperty{
    .className = "ForceNetworkInterfaceProperty",
    .keyName = "ForceNetworkInterface",
    .clsid = GuidFromText("{168984B7-4C95-446B-8909-AFA1AEDF0B46}"),
    .progId = "CorvaneProperties.ForceNetworkInterfaceProperty",
    .scriptId = 141,
    .interfaceName = "IHaxMloForceNetworkInterfaceProperty",
    .iid = GuidFromText("{5344EFC6-1A5C-40A3-9773-CAEA8CD9E241}"),
};
// 35
inline constexpr ClassIdentity kCorvaneConnectTimeoutProperty{
    .className = "CorvaneConnectTimeoutProperty",
    .keyName = "ConnectTimeout",
    .clsid = GuidFromText("{5B8BC4DA-D49F-41FE-A3F9-E8F1701416DB}"),
    .progId = "CorvaneProperties.CorvaneConnectTimeout",
    .scriptId = 143,
    .interfaceName = "IHaxMloCorvaneConnectTimeoutProperty",
    .iid = GuidFromText("{5D05AF34-3A61-4CE3-8799-E7CD4CEEE099}"),
};
// 36
inline constexpr ClassIdentity kCorvaneReconnectTimerProperty{
    .className = "CorvaneReconnectTimerProperty",
    .keyName = "ReconnectTimer",
    .clsid = GuidFromText("{8A1FD513-17A3-4169-A836-D259088E8510}"),
    .progId = "CorvaneProperties.CorvaneReconnectTimerProperty",
    .scriptId = 142,
    .interfaceName = "IHaxMloCorvaneReconnectTimerProperty",
    .iid = GuidFromText("{5D3EC656-759F-472A-BD63-ACA71CD3BC98}"),
};
// 37
inline constexpr ClassIdentity kRedundancyType{
    .className = "RedundancyType",
    .keyName = "RedundancyType",
    .clsid = GuidFromText("{A8BEA16A-E311-49BA-BA0A-94C3F1882BFD}"),
    .progId = "CorvaneProperties.RedundancyType",
    .scriptId = 144,
    .interfaceName = "IHaxMloRedundancyType",
    .iid = GuidFromText("{6B5AD6C8-7E89-4C89-B736-1E64A7FFA564}"),
};
// 38
inline constexpr ClassIdentity kCollectDataNoMaster{
    .className = "CollectDataNoMaster",
    .keyName = "CollectDataNoMaster",
    .clsid = GuidFromText("{0F0479D6-394F-4853-BB68-E6E5A8C4C2A3}"),
    .progId = "CorvaneProperties.CollectDataNoMaster",
    .scriptId = 145,
    .interfaceName = "IHaxMloCollectDataNoMaster",
    .iid = GuidFromText("{04A965F9-5E9A-4DA1-B0B9-7F9406C0BAB9}"),
};
// 39
inline constexpr ClassIdentity kWritesAppliedTo{
    .className = "WritesAppliedTo",
    .keyName = "WritesAppliedTo",
    .clsid = GuidFromText("{D543C400-8222-4B8F-8B7A-FA800F05DD35}"),
    .progId = "CorvaneProperties.WritesAppliedTo",
    .scriptId = 146,
    .interfaceName = "IHaxMloWritesAppliedTo",
    .iid = GuidFromText("{E3930286-AA02-4805-969B-13019A1D79B2}"),
};
// 40
inline constexpr ClassIdentity kCableRedundant{
    .className = "CableRedundant",
    .keyName = "CableRedundant",
    .clsid = GuidFromText("{9612B467-DA16-496C-A808-E0DFAA59F3DD}"),
    .progId = "CorvaneProperties.CableRedundant",
    .scriptId = 147,
    .interfaceName = "IHaxMloCableRedundant",
    .iid = GuidFromText("{B8A613A9-9A0F-4659-B223-A6F78C7D6AED}"),
};
// 41
inline constexpr ClassIdentity kMasterAccessPath{
    .className = "MasterAccessPath",
    .keyName = "MasterAccessPath",
    .clsid = GuidFromText("{C64548CF-8A16-4461-B3FF-A5F2E25C22D1}"),
    .progId = "CorvaneProperties.MasterAccessPath",
    .scriptId = 148,
    .interfaceName = "IHaxMloMasterAccessPath",
    .iid = GuidFromText("{541790F6-1D4A-4397-8D00-031DE77A10F8}"),
};
// 42
inline constexpr ClassIdentity kHeartbeatTimer{
    .className = "HeartbeatTimer",
    .keyName = "HeartbeatTimer",
    .clsid = GuidFromText("{EC34EF7A-8DF8-43B8-8D32-90D3DFE5BE2D}"),
    .progId = "CorvaneProperties.HeartbeatTimer",
    .scriptId = 149,
    .interfaceName = "IHaxMloHeartbeatTimer",
    .iid = GuidFromText("{70CE6B9E-24B5-49E8-AB67-1C694D803AF6}"),
};
// 43
inline constexpr ClassIdentity kModeAddress{
    .className = "ModeAddress",
    .keyName = "ModeAddress",
    .clsid = GuidFromText("{F23961B7-20E6-4395-A450-C6186828015A}"),
    .progId = "CorvaneProperties.ModeAddress",
    .scriptId = 150,
    .interfaceName = "IHaxMloModeAddress",
    .iid = GuidFromText("{0581C80B-610E-47DE-8C03-DFC2C85BBEB1}"),
};
// 44
inline constexpr ClassIdentity kWriteTypeProperty{
    .className = "WriteTypeProperty",
    .keyName = "WriteTypeProperty",
    .clsid = GuidFromText("{71FA820F-894C-4573-A92F-013E39F2CB11}"),
    .progId = "CorvaneDriverFramework.WriteTypePropert",
    .scriptId = 151,
    .interfaceName = "IHaxMloWriteTypeProperty",
    .iid = GuidFromText("{4F5FFF81-A5E6-446A-A08B-BD427D068C0C}"),
};

// Registration order: the order of the module's class table.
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
    &kPollRateProperty,
    &kSecondaryPollRateProperty,
    &kStartAddressProperty,
    &kEndAddressProperty,
    &kPhaseProperty,
    &kUseSecondaryPollRateProperty,
    &kDisableOutputsProperty,
    &kDeadbandProperty,
    &kNumberOfRegistersProperty,
    &kEnabledProperty,
    &kDescriptionProperty,
    &kVersionProperty,
    &kScanPlcVariables,
    &kHmiPlatformProperty,
    &kUpdateRateProperty,
    &kAccessTimeProperty,
    &kLatchDataProperty,
    &kDeviceProtocolProperty,
    &kProtocolName,
    &kMACAddressProperty,
    &kForceNetworkInterfaceProperty,
    &kCorvaneConnectTimeoutProperty,
    &kCorvaneReconnectTimerProperty,
    &kRedundancyType,
    &kCollectDataNoMaster,
    &kWritesAppliedTo,
    &kCableRedundant,
    &kMasterAccessPath,
    &kHeartbeatTimer,
    &kModeAddress,
    &kWriteTypeProperty,
};

// Row 35 is the connect time-out's, counting from one as the row comments do; its index in
// kClasses is 34. Registration has it before the reconnect timer, while the type library has the
// two the other way round, so moving or inserting a class ahead of it means changing
// typeLibraryDeferredRow too. versionText is stored and not computed from fileVersion, because its
// parts have unequal widths: {2, 0, 0, 1409} is written with 2, 2, 4 and 5 digits as
// 02.00.0000.01409. The version-1 text uses five digits throughout, so one format would not serve
// both. Change the numbers and the text together.
inline constexpr LibraryIdentity kLibrary{
    .name = "CORVANEPROPERTIESLib",
    .libid = GuidFromText("{67AA8532-E791-4907-8A5F-B8FA18288872}"),
    .majorVersion = 2,
    .minorVersion = 0,
    .helpString = "CorvaneProperties 2.0 Type Library",
    .classes = kClasses,
    // The reconnect timer's pair precedes the connect time-out's.
    .typeLibraryDeferredRow = 35,
    .version =
        {
            .fileVersion = {2, 0, 0, 1409},
            .versionText = "02.00.0000.01409",
            .language = 0x0409,
            .stringBlock = "040904b0",
            .fileName = "CorvaneProperties.dll",
        },
    .resourceLanguage = 0x0409,
    .projectNameStringId = 100,
    .projectName = "CorvaneProperties",
};

// Catches an entry added to or dropped from kClasses by mistake, but not a row that is defined
// above and never listed: the count stays 44 and the class is simply absent from the library's
// list. It does not check order or duplicates either. The numbers in the row comments follow this
// list, while the script ids do not run in step with it: row 35 has 143 and row 36 has 142, and
// some values, such as 108 and 118, are skipped. A new row therefore needs its script id chosen
// explicitly, not worked out from its position.
static_assert(std::size(kClasses) == 44);

} // namespace corvane::server::v2
