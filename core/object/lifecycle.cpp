// Attaching to the host site and detaching from it.
#include "core/object/property_object.h"

#include <corvane/host/host_interfaces.h>

namespace corvane::core {

using host::QueryHostInterface;

HRESULT PropertyObject::Initialize(IUnknown* site) noexcept
{
    if (Site || Failed(QueryHostInterface(site, IID_IUnknown, &Site))) {
        return E_FAIL;
    }
    // The provider stays held while the default value is validated, so the
    // host sees one attach operation that ends when Initialize returns.
    ComPtr<IHaxMloHostObjectProvider> provider;
    if (Succeeded(QueryHostInterface(Site, &provider))) {
        AttachHostObject(*provider.get());
    }
    // The default value is validated now that the host can be asked.
    LONG status = StatusRejected;
    return Succeeded(RevalidateValue(&status)) ? S_OK : E_FAIL;
}

HRESULT PropertyObject::Terminate() noexcept
{
    Site.Reset();
    return S_OK;
}

void PropertyObject::AttachHostObject(IHaxMloHostObjectProvider& provider) noexcept
{
    // Attached again after Terminate: withdraw from the object of the former
    // attachment first, so that each registration is undone exactly once and
    // the object registers with the host it is attached to now.
    DetachHostObject();
    // Its result is not looked at: what the host stored is a counted
    // reference, kept and released once. (A failing QueryInterface is
    // different: what it wrote is never ours, see QueryHostInterface.)
    provider.GetHostObject(IHaxMloHostObjectProvider::PropertyRegistryNumber, HostObject.Out());
    ComPtr<IHaxMloHostPropertyRegistry> registry;
    if (Succeeded(QueryHostInterface(HostObject, &registry))) {
        registry->RegisterProperty();
    }
}

void PropertyObject::DetachHostObject() noexcept
{
    ComPtr<IHaxMloHostPropertyRegistry> registry;
    if (Succeeded(QueryHostInterface(HostObject, &registry))) {
        registry->UnregisterProperty();
    }
    registry.Reset();
    HostObject.Reset();
}

} // namespace corvane::core
