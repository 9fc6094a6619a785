// "IpAddress": a device's IPv4 address, as a literal or a host name that
// resolves to one. The object keeps the socket library started while it is
// attached and offers the address resolved for its value through its own
// interface.
#pragma once

#include "core/bases/property_with_interface.h"
#include "properties/catalogue_class.h"
#include "properties/comm/comm_catalogue.h"

#include <corvane/core/ip_address_interface.h>
#include <corvane/platform/winsock.h>

namespace corvane::properties {

// The IPv4 address `text` names: a literal in the classic notations, else
// the first IPv4 result of name resolution (retried at once while the
// resolver answers "try again", up to 101 calls). False, with `address` at
// 0xFFFFFFFF, for a null or empty text or a name without an IPv4 address.
bool ResolveIpv4Address(const OLECHAR* text, ULONG* address) noexcept;

class CorvaneIpAddressProperty final
    : public CatalogueClass<core::PropertyWithInterface<IHaxMloCorvaneIpAddressProperty>,
                            catalogue::kCorvaneIpAddressProperty> {
public:
    // Undoes a start of the socket library that no Terminate undid.
    ~CorvaneIpAddressProperty() override;

    // Attaches, then starts the socket library (E_FAIL when it does not
    // start; the object stays attached).
    HRESULT Initialize(IUnknown* site) noexcept override;
    // Detaches, then stops the socket library if this object started it.
    HRESULT Terminate() noexcept override;
    // Stores and notifies as every class does, then keeps the address
    // resolved for the new value when it resolves.
    HRESULT SetValueAndNotify(VARIANT* newValue, VARIANT* status) noexcept override;
    // Status 0 for a text naming an IPv4 address; E_FAIL for another type,
    // E_OUTOFMEMORY when the text cannot be converted for the resolver.
    HRESULT ValidateValue(const VARIANT* value, LONG* status) noexcept override;

    HRESULT IpAddress(ULONG* pVal) noexcept override;

protected:
    // The marker interface has a method of its own.
    void* FindMarkerInterface(REFIID iid) noexcept override;

private:
    static constexpr ULONG kNoAddress = 0xFFFFFFFFu;
    static constexpr WORD kSocketVersion = 0x0101;

    ULONG ResolvedAddress = kNoAddress;
    WSADATA SocketStartupData{};
    LONG SocketsStarted = 0;
};

} // namespace corvane::properties
