// The interfaces by which a host recognises the kind of a property object:
// durations (with their length in milliseconds), numeric ranges (with their
// bounds), switches, ProgIDs and mode addresses.
#pragma once

#include <corvane/platform/hresult_codes.h>
#include <corvane/platform/types.h>
#include <corvane/platform/unknown.h>

// {E3498B67-C0DA-48D3-9D8A-7E38BF609C69}
inline constexpr IID IID_IHaxMloDurationProperty = {
    0xE3498B67, 0xC0DA, 0x48D3, {0x9D, 0x8A, 0x7E, 0x38, 0xBF, 0x60, 0x9C, 0x69}};
// {8C2D9C8F-3C59-4561-A714-DC743CCCC241}
inline constexpr IID IID_IHaxMloRangeProperty = {
    0x8C2D9C8F, 0x3C59, 0x4561, {0xA7, 0x14, 0xDC, 0x74, 0x3C, 0xCC, 0xC2, 0x41}};
// {FD6E3D73-39C4-4ABB-B016-65185EAEB843}
inline constexpr IID IID_IHaxMloSwitchProperty = {
    0xFD6E3D73, 0x39C4, 0x4ABB, {0xB0, 0x16, 0x65, 0x18, 0x5E, 0xAE, 0xB8, 0x43}};
// {CABE412A-ABEC-4AB4-9F23-7A5DB0B08D67}
inline constexpr IID IID_IHaxMloProgIdProperty = {
    0xCABE412A, 0xABEC, 0x4AB4, {0x9F, 0x23, 0x7A, 0x5D, 0xB0, 0xB0, 0x8D, 0x67}};
// {0429C882-A733-4DC8-98B7-19AA77D36F29}
inline constexpr IID IID_IHaxMloModeAddressBase = {
    0x0429C882, 0xA733, 0x4DC8, {0x98, 0xB7, 0x19, 0xAA, 0x77, 0xD3, 0x6F, 0x29}};

// A duration property: its value is a duration text.
struct IHaxMloDurationProperty : IUnknown {
    static constexpr IID Iid = IID_IHaxMloDurationProperty;
    // The length of the current value in milliseconds; E_FAIL for null.
    virtual HRESULT GetMilliseconds(ULONG* milliseconds) = 0;

protected:
    ~IHaxMloDurationProperty() = default;
};

// A number between an inclusive minimum and maximum.
struct IHaxMloRangeProperty : IUnknown {
    static constexpr IID Iid = IID_IHaxMloRangeProperty;
    // The bounds (unsigned 32-bit for a VT_UI4 value, else signed) and the
    // VARTYPE of the value; E_FAIL when any pointer is null.
    virtual HRESULT GetRange(LONG* minimum, LONG* maximum, ULONG* type) = 0;

protected:
    ~IHaxMloRangeProperty() = default;
};

// An on/off property (no methods of its own).
struct IHaxMloSwitchProperty : IUnknown {
    static constexpr IID Iid = IID_IHaxMloSwitchProperty;

protected:
    ~IHaxMloSwitchProperty() = default;
};

// A property naming a COM class by ProgID (no methods of its own).
struct IHaxMloProgIdProperty : IUnknown {
    static constexpr IID Iid = IID_IHaxMloProgIdProperty;

protected:
    ~IHaxMloProgIdProperty() = default;
};

// A device mode address judged by a validator component (no methods of its own).
struct IHaxMloModeAddressBase : IUnknown {
    static constexpr IID Iid = IID_IHaxMloModeAddressBase;

protected:
    ~IHaxMloModeAddressBase() = default;
};
