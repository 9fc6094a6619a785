// The interface of the IP address property: the address resolved for its
// value, as a 32-bit number.
#pragma once

#include <corvane/platform/hresult_codes.h>
#include <corvane/platform/types.h>
#include <corvane/platform/unknown.h>

// {D472E2CC-F476-4CFB-8180-B6093E41CCC9}
inline constexpr IID IID_IHaxMloCorvaneIpAddressProperty = {
    0xD472E2CC, 0xF476, 0x4CFB, {0x81, 0x80, 0xB6, 0x09, 0x3E, 0x41, 0xCC, 0xC9}};

struct IHaxMloCorvaneIpAddressProperty : IUnknown {
    static constexpr IID Iid = IID_IHaxMloCorvaneIpAddressProperty;
    // 3 (property get): the IPv4 address last resolved for a value given to
    // SetValueAndNotify, in network byte order (the first octet in the
    // lowest-addressed byte); 0xFFFFFFFF when none is known. E_FAIL for null.
    virtual HRESULT IpAddress(ULONG* pVal) = 0;

protected:
    ~IHaxMloCorvaneIpAddressProperty() = default;
};
