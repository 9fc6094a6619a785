// The host-facing interfaces of every property object, their identifiers,
// result codes, attribute codes and the status byte.
#pragma once

#include <corvane/platform/hresult_codes.h>
#include <corvane/platform/oleauto.h>
#include <corvane/platform/types.h>
#include <corvane/platform/unknown.h>

// {A93F6253-1B3C-48FE-B94A-E8C1D6C038AD}
inline constexpr IID IID_IHaxMloPropertyBase = {
    0xA93F6253, 0x1B3C, 0x48FE, {0xB9, 0x4A, 0xE8, 0xC1, 0xD6, 0xC0, 0x38, 0xAD}};
// {BDF5FDF8-C88B-4E4F-94A8-DE38B08B011D}
inline constexpr IID IID_IHaxMloProperty = {
    0xBDF5FDF8, 0xC88B, 0x4E4F, {0x94, 0xA8, 0xDE, 0x38, 0xB0, 0x8B, 0x01, 0x1D}};

// An assignment text names another property.
inline constexpr HRESULT PROP_E_NAMEMISMATCH = MakeHresult(0x800A03E8);
// The host refused a name.
inline constexpr HRESULT PROP_E_NAMEREJECTED = MakeHresult(0x800A03E9);

// Codes of GetAttribute and SetAttribute.
enum PropertyAttribute : LONG {
    AttrDisplayName = 0,
    AttrDescription = 1,
    AttrHelpFile = 2,
    AttrHelpContext = 3,
    AttrChoices = 4,
    AttrClassFlag = 5,
    AttrApplicable = 6,
    AttrCategory = 7,
    AttrIndex = 8,
    AttrHostFlag = 9,
    AttrPlatformMask = 10,
    AttrValueForCaption = 11,
    AttrCaptionForValue = 12,
    AttrHostNote = 13,
    AttrClearChoices = 14,
    AttrAddChoice = 15,
};

// The status byte: below 128 accepted, 128 and above rejected.
inline constexpr BYTE StatusAccepted = 0;
inline constexpr BYTE StatusRejected = 129;
inline constexpr LONG StatusRejectedFirst = 128;

// What every property object answers, in both module builds.
struct IHaxMloPropertyBase : IUnknown {
    static constexpr IID Iid = IID_IHaxMloPropertyBase;
    virtual HRESULT Initialize(IUnknown* site) = 0;
    virtual HRESULT Terminate() = 0;
    virtual HRESULT GetDefinition(VARIANT* keyName, VARIANT* value, VARIANT* status) = 0;
    virtual HRESULT SetValueAndNotify(VARIANT* newValue, VARIANT* status) = 0;
    virtual HRESULT ParseAssignment(BSTR* name, BSTR* text, VARIANT* value) = 0;
    virtual HRESULT MatchName(BSTR* name) = 0;
    virtual HRESULT GetAssignmentText(BSTR* text) = 0;
    virtual HRESULT RevalidateValue(LONG* status) = 0;
    virtual HRESULT QueryExtraA(void* answer) = 0;
    virtual HRESULT QueryExtraB(void* answer) = 0;
    virtual HRESULT QueryExtraC(void* answer) = 0;
    virtual HRESULT QueryExtraD(LONG selector, void* answer) = 0;
    virtual HRESULT QueryExtraE(LONG selector, void* answer) = 0;
    virtual HRESULT QueryExtraF(LONG* answer) = 0;
    virtual HRESULT QueryExtraG(void* answer) = 0;
    virtual HRESULT QueryExtraH(void* first, void* second, void* third) = 0;

protected:
    ~IHaxMloPropertyBase() = default;
};

// The full interface of the version-2 build: attributes, choices and values.
struct IHaxMloProperty : IHaxMloPropertyBase {
    static constexpr IID Iid = IID_IHaxMloProperty;
    using Parent = IHaxMloPropertyBase;
    virtual HRESULT GetAttribute(LONG code, LONG reserved, VARIANT* first, VARIANT* second) = 0;
    virtual HRESULT SetAttribute(LONG code, VARIANT* first, VARIANT* second) = 0;
    virtual HRESULT GetValue(VARIANT* value) = 0;
    virtual HRESULT SetIndex(ULONG index) = 0;
    virtual HRESULT PutValue(VARIANT* newValue, VARIANT* status) = 0;
    virtual HRESULT AddChoice(const OLECHAR* caption, VARIANT value) = 0;

protected:
    ~IHaxMloProperty() = default;
};
