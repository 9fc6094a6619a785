// The interfaces of the host framework that property objects call through
// their site. Each method stands at the vtable slot the host gives it (0 to 2
// are IUnknown); slots the library never calls are placeholders.
#pragma once

#include <corvane/host/component_interfaces.h>
#include <corvane/host/interface_slots.h>
#include <corvane/host/query_host.h>
#include <corvane/platform/oleauto.h>
#include <corvane/platform/types.h>
#include <corvane/platform/unknown.h>

// Hands out the host's numbered objects.
struct IHaxMloHostObjectProvider : IUnknown {
    // {96CB50A2-15BE-4860-B6A1-8371B6E35066}
    static constexpr IID Iid = {0x96CB50A2, 0x15BE, 0x4860, {0xB6, 0xA1, 0x83, 0x71, 0xB6, 0xE3, 0x50, 0x66}};
    // The number a property object asks for: the object it registers with.
    static constexpr LONG PropertyRegistryNumber = 22;

    CORVANE_UNUSED_SLOTS(3, 4, 5, 6, 7, 8, 9, 10, 11, 12)
    // 13: stores a counted reference to object `number` in `object`.
    virtual HRESULT GetHostObject(LONG number, IUnknown** object) = 0;

protected:
    ~IHaxMloHostObjectProvider() = default;
};

// On host object 22: a property object announces itself and withdraws.
struct IHaxMloHostPropertyRegistry : IUnknown {
    // {1C9EAA52-17E5-4D86-8E70-A8E9DE8E500D}
    static constexpr IID Iid = {0x1C9EAA52, 0x17E5, 0x4D86, {0x8E, 0x70, 0xA8, 0xE9, 0xDE, 0x8E, 0x50, 0x0D}};

    virtual HRESULT RegisterProperty() = 0;   // 3
    virtual HRESULT UnregisterProperty() = 0; // 4

protected:
    ~IHaxMloHostPropertyRegistry() = default;
};

// Receives the change notifications of property objects.
struct IHaxMloHostValueChangeSink : IUnknown {
    // {1E362766-87A7-4D95-B148-F130E501B1C4}
    static constexpr IID Iid = {0x1E362766, 0x87A7, 0x4D95, {0xB1, 0x48, 0xF1, 0x30, 0xE5, 0x01, 0xB1, 0xC4}};

    // 3: the property with host index `index` now holds `value` (lent).
    virtual HRESULT ValueChanged(ULONG index, VARIANT value) = 0;

protected:
    ~IHaxMloHostValueChangeSink() = default;
};

// The host's settings, read by group and number.
struct IHaxMloHostSettings : IUnknown {
    // {00F23BF9-4A96-48F1-A9AB-E9092CBEEC3E}
    static constexpr IID Iid = {0x00F23BF9, 0x4A96, 0x48F1, {0xA9, 0xAB, 0xE9, 0x09, 0x2C, 0xBE, 0xEC, 0x3E}};
    // The group and the settings of it that property objects read.
    static constexpr LONG PropertyGroup = 3;
    static constexpr LONG MillisecondFormSetting = 4;
    static constexpr LONG PlatformSetting = 5;

    // 3: `value` receives the setting, `status` its status byte (VT_UI1,
    // below 128 when the value is valid).
    virtual HRESULT GetSetting(LONG group, LONG reserved, LONG setting, VARIANT* value, VARIANT* status) = 0;

protected:
    ~IHaxMloHostSettings() = default;
};

// The device's register space as the host knows it.
struct IHaxMloHostDeviceAddressing : IUnknown {
    // {CE71BF05-F14A-4EDE-A829-26E81FD3F720}
    static constexpr IID Iid = {0xCE71BF05, 0xF14A, 0x4EDE, {0xA8, 0x29, 0x26, 0xE8, 0x1F, 0xD3, 0xF7, 0x20}};

    // 3: the device's number of registers (0: none reported); `reserved` is 0.
    virtual HRESULT GetRegisterCount(LONG reserved, ULONG* count) = 0;
    // 4: `valid` becomes non-zero when the host accepts the address text (lent).
    virtual HRESULT CheckAddress(BSTR address, LONG* valid) = 0;

protected:
    ~IHaxMloHostDeviceAddressing() = default;
};

// The item that owns the property: its identifier and its name.
struct IHaxMloHostItem : IUnknown {
    // {10DBB682-25CB-4AE8-BE02-3443A54E0ED5}
    static constexpr IID Iid = {0x10DBB682, 0x25CB, 0x4AE8, {0xBE, 0x02, 0x34, 0x43, 0xA5, 0x4E, 0x0E, 0xD5}};

    // 3: the owning item's identifier.
    virtual HRESULT GetItemId(ULONG* id) = 0;
    CORVANE_UNUSED_SLOTS(4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16)
    // 17: a value that goes unchanged to ReserveName.
    virtual HRESULT GetNameScope(LONG* scope) = 0;
    CORVANE_UNUSED_SLOTS(18, 19, 20, 21)
    // 22: `allowed` becomes non-zero when the item may take `candidate` (lent).
    virtual HRESULT ReserveName(BSTR candidate, LONG scope, LONG* allowed) = 0;
    // 23: hands back a name (lent) that the item no longer holds; the
    // library presets `answer` to 0 and never reads it.
    virtual HRESULT ReleaseName(BSTR name, LONG* answer) = 0;

protected:
    ~IHaxMloHostItem() = default;
};

// The host's communication ports.
struct IHaxMloHostPorts : IUnknown {
    // {E3785E47-01BB-496F-8443-3F5717D69779}
    static constexpr IID Iid = {0xE3785E47, 0x01BB, 0x496F, {0x84, 0x43, 0x3F, 0x57, 0x17, 0xD6, 0x97, 0x79}};

    // 3: the identifier of the port named `*name` (0: no such port); the host
    // may replace the text `*name` points to.
    virtual HRESULT GetPortId(BSTR* name, LONG* id) = 0;
    CORVANE_UNUSED_SLOTS(4)
    // 5: a new text describing port `id`, for the usability question; `reserved` is 0.
    virtual HRESULT GetPortText(LONG id, LONG reserved, BSTR* text) = 0;
    CORVANE_UNUSED_SLOTS(6, 7, 8, 9)
    // 10: every port: an array of BSTR names and a parallel array of 32-bit identifiers.
    virtual HRESULT GetPortList(VARIANT* names, VARIANT* ids) = 0;

protected:
    ~IHaxMloHostPorts() = default;
};

// Whether a port may be used.
struct IHaxMloHostPortAccess : IUnknown {
    // {13542A87-3E9C-4173-B66F-54DA82196F33}
    static constexpr IID Iid = {0x13542A87, 0x3E9C, 0x4173, {0xB6, 0x6F, 0x54, 0xDA, 0x82, 0x19, 0x6F, 0x33}};

    CORVANE_UNUSED_SLOTS(3, 4, 5, 6, 7)
    // 8: `usable` becomes non-zero when the port described by `portText` (lent) may be used.
    virtual HRESULT IsPortUsable(BSTR portText, LONG* usable) = 0;

protected:
    ~IHaxMloHostPortAccess() = default;
};

// The device's protocol and redundancy settings.
struct IHaxMloHostDeviceSettings : IUnknown {
    // {8D4125A6-C610-4185-9394-56C00B46A6B2}
    static constexpr IID Iid = {0x8D4125A6, 0xC610, 0x4185, {0x93, 0x94, 0x56, 0xC0, 0x0B, 0x46, 0xA6, 0xB2}};

    CORVANE_UNUSED_SLOTS(3, 4, 5)
    // 6: a new text naming the device's protocol.
    virtual HRESULT GetDeviceProtocol(BSTR* text) = 0;
    CORVANE_UNUSED_SLOTS(7)
    // 8: how many devices form the redundant group.
    virtual HRESULT GetRedundantDeviceCount(ULONG* count) = 0;
    // 9: non-zero when the master/following scheme may be chosen.
    virtual HRESULT GetMasterFollowingAllowed(LONG* allowed) = 0;
    // 10: non-zero when the settings of a master-less device apply.
    virtual HRESULT GetMasterOptionsApply(LONG* apply) = 0;

protected:
    ~IHaxMloHostDeviceSettings() = default;
};

// The channel: its texts, its cable count and its items.
struct IHaxMloHostChannel : IUnknown {
    // {0B958C9A-1707-4466-A68B-ACD648627156}
    static constexpr IID Iid = {0x0B958C9A, 0x1707, 0x4466, {0xA6, 0x8B, 0xAC, 0xD6, 0x48, 0x62, 0x71, 0x56}};
    // The text number of the protocol's name.
    static constexpr LONG ProtocolNameText = 9;

    CORVANE_UNUSED_SLOTS(3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14)
    // 15: a new copy of the channel's text number `which`.
    virtual HRESULT GetChannelText(LONG which, BSTR* text) = 0;
    CORVANE_UNUSED_SLOTS(16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28)
    // 29: how many cables (or items sharing the path) the channel counts.
    virtual HRESULT GetCableCount(ULONG* count) = 0;
    // 30: a counted reference to the channel's item list (may be null).
    virtual HRESULT GetItemList(IUnknown** list) = 0;

protected:
    ~IHaxMloHostChannel() = default;
};

// The item list of a channel.
struct IHaxMloHostItemList : IUnknown {
    // {865197CD-DB64-4C4C-8CE8-BF9437BD1995}
    static constexpr IID Iid = {0x865197CD, 0xDB64, 0x4C4C, {0x8C, 0xE8, 0xBF, 0x94, 0x37, 0xBD, 0x19, 0x95}};

    CORVANE_UNUSED_SLOTS(3, 4, 5)
    // 6: a counted reference to the item with identifier `id`.
    virtual HRESULT GetItem(ULONG id, IUnknown** item) = 0;
    CORVANE_UNUSED_SLOTS(7, 8)
    // 9: every item: an array of BSTR names and a parallel array of 32-bit identifiers.
    virtual HRESULT GetItemNamesAndIds(VARIANT* names, VARIANT* ids) = 0;
    // 10: an array of the 32-bit identifiers of every item.
    virtual HRESULT GetItemIds(VARIANT* ids) = 0;

protected:
    ~IHaxMloHostItemList() = default;
};

// The numbered property objects of an item.
struct IHaxMloHostItemProperties : IUnknown {
    // {D434791F-460A-4C49-84B1-8567805A1514}
    static constexpr IID Iid = {0xD434791F, 0x460A, 0x4C49, {0x84, 0xB1, 0x85, 0x67, 0x80, 0x5A, 0x15, 0x14}};
    // Property numbers read by other properties.
    static constexpr LONG ItemName = 1;
    static constexpr LONG FollowsMaster = 8;
    static constexpr LONG MasterId = 16;

    CORVANE_UNUSED_SLOTS(3, 4)
    // 5: a counted reference to property object `number` (answers IHaxMloProperty).
    virtual HRESULT GetPropertyObject(LONG number, IUnknown** property) = 0;

protected:
    ~IHaxMloHostItemProperties() = default;
};

// The owning item's place among the host's items.
struct IHaxMloHostItemIdentity : IUnknown {
    // {BBB47A95-C330-47E5-9ED9-E1D696C2C9DD}
    static constexpr IID Iid = {0xBBB47A95, 0xC330, 0x47E5, {0x9E, 0xD9, 0xE1, 0xD6, 0x96, 0xC2, 0xC9, 0xDD}};

    // 3: the owning item's identifier.
    virtual HRESULT GetItemId(ULONG* id) = 0;
    CORVANE_UNUSED_SLOTS(4, 5, 6)
    // 7: the identifier of the item's container, the first half of a name check.
    virtual HRESULT GetContainerId(ULONG* id) = 0;

protected:
    ~IHaxMloHostItemIdentity() = default;
};

// The name check of the first module build.
struct IHaxMloHostNameCheck : IUnknown {
    // {EF2FB979-2B51-4BA7-8B7F-9DA1C0F563E9}
    static constexpr IID Iid = {0xEF2FB979, 0x2B51, 0x4BA7, {0x8B, 0x7F, 0x9D, 0xA1, 0xC0, 0xF5, 0x63, 0xE9}};

    // 3: `allowed` becomes non-zero when item `itemId` in `containerId` may
    // take the name `*name`.
    virtual HRESULT CheckName(ULONG containerId, ULONG itemId, BSTR* name, LONG* allowed) = 0;

protected:
    ~IHaxMloHostNameCheck() = default;
};

// Names the component that validates mode addresses.
struct IHaxMloHostValidatorSource : IUnknown {
    // {4CAC729A-5F65-4A7C-B289-C73EBA6D3761}
    static constexpr IID Iid = {0x4CAC729A, 0x5F65, 0x4A7C, {0xB2, 0x89, 0xC7, 0x3E, 0xBA, 0x6D, 0x37, 0x61}};

    // 3: a new text with the validator's ProgID; `reserved` is 0.
    virtual HRESULT GetValidatorProgId(LONG reserved, BSTR* progId) = 0;

protected:
    ~IHaxMloHostValidatorSource() = default;
};
