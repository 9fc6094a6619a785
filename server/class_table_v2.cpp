// The version-2 class table: one row per property class that this build
// serves, in the order of the build's identities (server/class_catalogue_v2.h;
// the order, and each class's key name against its identity, are checked at
// compile time).
//
// Adding a class: make sure properties/property_classes.h includes its
// header, then add `Row<TheClass, v2::kTheClass>(),` at its place below.
// Nothing else changes: the registry scripts and the type library already
// cover every identity.
#include "properties/property_classes.h"
#include "server/class_catalogue_v2.h"
#include "server/class_table.h"

namespace corvane::server {
namespace {

using namespace corvane::properties;

constexpr ClassRow kRows[] = {
    Row<CorvaneNameProperty, v2::kCorvaneNameProperty>(),
    Row<CorvaneTimeoutProperty, v2::kCorvaneTimeoutProperty>(),
    Row<CorvaneRetryProperty, v2::kCorvaneRetryProperty>(),
    Row<CorvanePortNameProperty, v2::kCorvanePortNameProperty>(),
    Row<CorvanePriorityProperty, v2::kCorvanePriorityProperty>(),
    Row<CorvaneIpAddressProperty, v2::kCorvaneIpAddressProperty>(),
    Row<CorvaneConfigurationOnlyProperty, v2::kCorvaneConfigurationOnlyProperty>(),
    Row<CorvaneDistributionProperty, v2::kCorvaneDistributionProperty>(),
    Row<CorvaneSamplingPlanProperty, v2::kCorvaneSamplingPlanProperty>(),
    Row<CorvaneDispatchProperty, v2::kCorvaneDispatchProperty>(),
    Row<CorvaneSharedProperty, v2::kCorvaneSharedProperty>(),
    Row<CorvaneSimulationModeProperty, v2::kCorvaneSimulationModeProperty>(),
    Row<CorvaneIPPortProperty, v2::kCorvaneIPPortProperty>(),
    Row<PollRateProperty, v2::kPollRateProperty>(),
    Row<SecondaryPollRateProperty, v2::kSecondaryPollRateProperty>(),
    Row<StartAddressProperty, v2::kStartAddressProperty>(),
    Row<EndAddressProperty, v2::kEndAddressProperty>(),
    Row<PhaseProperty, v2::kPhaseProperty>(),
    Row<UseSecondaryPollRateProperty, v2::kUseSecondaryPollRateProperty>(),
    Row<DisableOutputsProperty, v2::kDisableOutputsProperty>(),
    Row<DeadbandProperty, v2::kDeadbandProperty>(),
    Row<NumberOfRegistersProperty, v2::kNumberOfRegistersProperty>(),
    Row<EnabledProperty, v2::kEnabledProperty>(),
    Row<DescriptionProperty, v2::kDescriptionProperty>(),
    Row<VersionProperty, v2::kVersionProperty>(),
    Row<ScanPlcVariables, v2::kScanPlcVariables>(),
    Row<HmiPlatformProperty, v2::kHmiPlatformProperty>(),
    Row<UpdateRateProperty, v2::kUpdateRateProperty>(),
    Row<AccessTimeProperty, v2::kAccessTimeProperty>(),
    Row<LatchDataProperty, v2::kLatchDataProperty>(),
    Row<DeviceProtocolProperty, v2::kDeviceProtocolProperty>(),
    Row<ProtocolName, v2::kProtocolName>(),
    Row<MACAddressProperty, v2::kMACAddressProperty>(),
    Row<ForceNetworkInterfaceProperty, v2::kForceNetworkInterfaceProperty>(),
    Row<CorvaneConnectTimeoutProperty, v2::kCorvaneConnectTimeoutProperty>(),
    Row<CorvaneReconnectTimerProperty, v2::kCorvaneReconnectTimerProperty>(),
    Row<RedundancyType, v2::kRedundancyType>(),
    Row<CollectDataNoMaster, v2::kCollectDataNoMaster>(),
    Row<WritesAppliedTo, v2::kWritesAppliedTo>(),
    Row<CableRedundant, v2::kCableRedundant>(),
    Row<MasterAccessPath, v2::kMasterAccessPath>(),
    Row<HeartbeatTimer, v2::kHeartbeatTimer>(),
    Row<ModeAddress, v2::kModeAddress>(),
    Row<WriteTypeProperty, v2::kWriteTypeProperty>(),
};
static_assert(FollowsCatalogueOrder(kRows, v2::kLibrary), "rows must follow the catalogue's order");
// The IP address class answers its marker with an interface of its own.
static_assert(IsEqualIID(v2::kCorvaneIpAddressProperty.iid, IID_IHaxMloCorvaneIpAddressProperty));

constexpr ModuleDefinition kModule = DefineModule<kRows>(v2::kLibrary, /*rewriteServerPath=*/true);

} // namespace

const ModuleDefinition& ThisModule() noexcept
{
    return kModule;
}

} // namespace corvane::server
