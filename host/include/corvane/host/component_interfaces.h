// Interfaces that components created from host-named ProgIDs must offer.
#pragma once

#include <corvane/host/interface_slots.h>
#include <corvane/platform/oleauto.h>
#include <corvane/platform/types.h>
#include <corvane/platform/unknown.h>

// The mode-address validator component.
struct IHaxMloModeAddressValidator : IUnknown {
    // {B5501E4B-76B9-493A-933C-D15CD7444C6F}
    static constexpr IID Iid = {0xB5501E4B, 0x76B9, 0x493A, {0x93, 0x3C, 0xD1, 0x5C, 0xD7, 0x44, 0x4C, 0x6F}};

    CORVANE_UNUSED_SLOTS(3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16)
    // 17: `valid` becomes non-zero for a valid address text (lent).
    virtual HRESULT CheckModeAddress(BSTR address, LONG* valid) = 0;

protected:
    ~IHaxMloModeAddressValidator() = default;
};

// Offered by the dispatch component a ProgID names; only asked for.
struct IHaxMloDispatchComponent : IUnknown {
    // {87D6ADD1-58C5-4466-962B-6041BE08A76B}
    static constexpr IID Iid = {0x87D6ADD1, 0x58C5, 0x4466, {0x96, 0x2B, 0x60, 0x41, 0xBE, 0x08, 0xA7, 0x6B}};

protected:
    ~IHaxMloDispatchComponent() = default;
};

// Offered by the sampling-plan component a ProgID names; only asked for.
struct IHaxMloSamplingPlanComponent : IUnknown {
    // {A313E2B8-F208-4738-AED5-9DC0D5E89FAB}
    static constexpr IID Iid = {0xA313E2B8, 0xF208, 0x4738, {0xAE, 0xD5, 0x9D, 0xC0, 0xD5, 0xE8, 0x9F, 0xAB}};

protected:
    ~IHaxMloSamplingPlanComponent() = default;
};
