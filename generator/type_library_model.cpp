#include "generator/type_library_model.h"

#include <string>
#include <utility>

namespace corvane::server {
namespace {

constexpr std::uint16_t kVtHresult = 25;
constexpr std::uint16_t kVtUi4 = 19;

std::vector<tlb::FunctionModel> MarkerFunctions(MarkerMembers members)
{
    if (members != MarkerMembers::IpAddressGetter) {
        return {};
    }
    tlb::FunctionModel getter;
    getter.name = "IpAddress";
    getter.memberId = 0x60010000;
    getter.invokeKind = tlb::InvokeKind::PropertyGet;
    getter.helpString = "property IpAddress";
    getter.returnType = {kVtHresult, 0};
    getter.parameters.push_back({"pVal", {kVtUi4, 1}, tlb::kParamFlagOut | tlb::kParamFlagRetval});
    return {std::move(getter)};
}

tlb::TypeModel CoClassOf(const ClassIdentity& identity)
{
    tlb::TypeModel coclass;
    coclass.kind = tlb::TypeKind::CoClass;
    coclass.name = identity.className;
    coclass.guid = identity.clsid;
    coclass.helpString = std::string(identity.className) + " Class";
    coclass.typeFlags = tlb::kTypeFlagCanCreate;
    coclass.interfaces.push_back({std::string(identity.interfaceName), tlb::kImplTypeFlagDefault});
    return coclass;
}

tlb::TypeModel InterfaceOf(const ClassIdentity& identity)
{
    tlb::TypeModel marker;
    marker.kind = tlb::TypeKind::Interface;
    marker.name = identity.interfaceName;
    marker.guid = identity.iid;
    marker.helpString = identity.interfaceHelp.empty() ? std::string(identity.interfaceName) + " Interface"
                                                       : std::string(identity.interfaceHelp);
    marker.baseInterface = "IUnknown";
    marker.functions = MarkerFunctions(identity.markerMembers);
    return marker;
}

} // namespace

std::vector<const ClassIdentity*> TypeLibraryOrder(const LibraryIdentity& library)
{
    std::vector<const ClassIdentity*> order(library.classes.begin(), library.classes.end());
    const std::size_t deferred = library.typeLibraryDeferredRow;
    if (deferred >= 1 && deferred < order.size()) {
        std::swap(order[deferred - 1], order[deferred]);
    }
    return order;
}

tlb::LibraryModel BuildTypeLibraryModel(const LibraryIdentity& library)
{
    tlb::LibraryModel model;
    model.name = library.name;
    model.libid = library.libid;
    model.majorVersion = library.majorVersion;
    model.minorVersion = library.minorVersion;
    model.helpString = library.helpString;
    model.lcid = 0;
    model.sysKind = tlb::kSysWin32;
    for (const ClassIdentity* identity : TypeLibraryOrder(library)) {
        model.types.push_back(CoClassOf(*identity));
        model.types.push_back(InterfaceOf(*identity));
    }
    return model;
}

} // namespace corvane::server
