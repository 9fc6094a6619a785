// The version-1 class table: the 13 classes of the version-1 catalogue
// (server/class_catalogue_v1.h), built on the version-1 root.
#include "properties/v1/v1_classes.h"
#include "server/class_catalogue_v1.h"
#include "server/class_table.h"

namespace corvane::server {
namespace {

using namespace corvane::properties::v1;

constexpr ClassRow kRows[] = {
    Row<CorvaneNameProperty, v1::kCorvaneNameProperty>(),
    Row<CorvaneTimeoutProperty, v1::kCorvaneTimeoutProperty>(),
    Row<CorvaneRetryProperty, v1::kCorvaneRetryProperty>(),
    Row<CorvanePortNameProperty, v1::kCorvanePortNameProperty>(),
    Row<CorvanePriorityProperty, v1::kCorvanePriorityProperty>(),
    Row<CorvaneIpAddressProperty, v1::kCorvaneIpAddressProperty>(),
    Row<CorvaneConfigurationOnlyProperty, v1::kCorvaneConfigurationOnlyProperty>(),
    Row<CorvaneDistributionProperty, v1::kCorvaneDistributionProperty>(),
    Row<CorvaneSamplingPlanProperty, v1::kCorvaneSamplingPlanProperty>(),
    Row<CorvaneDispatchProperty, v1::kCorvaneDispatchProperty>(),
    Row<CorvaneSharedProperty, v1::kCorvaneSharedProperty>(),
    Row<CorvaneSimulationModeProperty, v1::kCorvaneSimulationModeProperty>(),
    Row<CorvaneIPPortProperty, v1::kCorvaneIPPortProperty>(),
};
static_assert(std::size(kRows) == std::size(v1::kClasses), "version 1 serves every row of its catalogue");
static_assert(FollowsCatalogueOrder(kRows, v1::kLibrary), "rows must follow the catalogue's order");
static_assert(IsEqualIID(v1::kCorvaneIpAddressProperty.iid, IID_IHaxMloCorvaneIpAddressProperty));

// No server-path rewrite: every class keeps the module's short path.
constexpr ModuleDefinition kModule =
    DefineModule<kRows>(v1::kLibrary, /*rewriteServerPath=*/false, /*shortModulePath=*/true);

} // namespace

const ModuleDefinition& ThisModule() noexcept
{
    return kModule;
}

} // namespace corvane::server
