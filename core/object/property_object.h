// The root of every property class: the record, the host-facing interface
// with its default behaviour, and the override points of derived classes.
#pragma once

#include "core/object/extra_queries.h"
#include "core/object/module_lock.h"
#include "core/object/record_texts.h"

#include <corvane/core/property_interfaces.h>
#include <corvane/platform/bstr.h>
#include <corvane/platform/com_object.h>
#include <corvane/platform/com_ptr.h>
#include <corvane/platform/variant.h>

#include <utility>

struct IHaxMloHostObjectProvider;

namespace corvane::core {

// The help file of every new object.
inline constexpr StaticBstr kDefaultHelpFile{u"Quillmark.chm"};

class PropertyObject : public WithExtraQueries<AggregatableComObject<PropertyObject, IHaxMloProperty>> {
    // Held from the start of construction until after the memory is freed
    // (declared first, so it is constructed first).
    ModuleLock ModuleLock_;

public:
    PropertyObject(const PropertyObject&) = delete;
    PropertyObject& operator=(const PropertyObject&) = delete;
    // Unregisters from the host object, releases a site that Terminate left
    // held, and frees the record.
    virtual ~PropertyObject();

    // The class's marker interface, taken from the server's class table.
    void SetMarkerInterface(REFIID iid) noexcept
    {
        MarkerIid_ = iid;
        HasMarker_ = true;
    }
    // Told by the creating code when the class formats value texts as the
    // root does (it overrides no FormatValueText), so that GetAssignmentText
    // can skip the temporary text.
    void MarkRootValueText() noexcept { RootValueText_ = true; }
    // Told by the creating code when the class reads assignments as the root
    // does (it overrides none of MatchName, ParseValueText and
    // TextToVariant), so that ParseAssignment takes those steps without the
    // virtual calls between them.
    void MarkRootValueParse() noexcept { RootValueParse_ = true; }
    // S_OK, or E_OUTOFMEMORY when an allocation of a constructor failed; the
    // creating code checks it before handing the object out.
    HRESULT ConstructionResult() const noexcept { return ConstructionResult_; }
    // The object's module lock, taken out by the last Release (its own, or
    // that of the aggregate containing it) before destruction, so that the
    // count drops only after the memory is freed.
    ModuleLock TakeModuleLock() noexcept { return std::move(ModuleLock_); }

    // IHaxMloPropertyBase
    HRESULT Initialize(IUnknown* site) noexcept override;
    HRESULT Terminate() noexcept override;
    HRESULT GetDefinition(VARIANT* keyName, VARIANT* value, VARIANT* status) noexcept override;
    HRESULT SetValueAndNotify(VARIANT* newValue, VARIANT* status) noexcept override;
    HRESULT ParseAssignment(BSTR* name, BSTR* text, VARIANT* value) noexcept override;
    HRESULT MatchName(BSTR* name) noexcept override;
    HRESULT GetAssignmentText(BSTR* text) noexcept override;
    HRESULT RevalidateValue(LONG* status) noexcept override;

    // IHaxMloProperty
    HRESULT GetAttribute(LONG code, LONG reserved, VARIANT* first, VARIANT* second) noexcept override;
    HRESULT SetAttribute(LONG code, VARIANT* first, VARIANT* second) noexcept override;
    HRESULT GetValue(VARIANT* value) noexcept override;
    HRESULT SetIndex(ULONG index) noexcept override;
    HRESULT PutValue(VARIANT* newValue, VARIANT* status) noexcept override;
    HRESULT AddChoice(const OLECHAR* caption, VARIANT value) noexcept override;

    // Override points, in slot order after the interface operations.
    // Writes the verdict into `status` (preset to 129 by the caller) and
    // returns S_OK; a failure means no verdict was reached.
    virtual HRESULT ValidateValue(const VARIANT* value, LONG* status) noexcept = 0;
    virtual HRESULT TextToVariant(BSTR* text, VARIANT* out, VARTYPE type) noexcept;
    virtual HRESULT ParseValueText(BSTR* text, VARIANT* out) noexcept;
    virtual HRESULT FormatValueText(VARIANT value, BSTR* out) noexcept;
    virtual HRESULT LookupChoiceValue(VARIANT caption, VARIANT* value) noexcept;
    virtual HRESULT LookupChoiceText(VARIANT value, VARIANT* caption) noexcept;
    virtual HRESULT IsApplicable(VARIANT* applicable) noexcept;
    virtual HRESULT ShouldPersist(LONG* persist) noexcept;

    // True for a successful result whose status byte is below 128.
    static bool IsAcceptedStatus(HRESULT hr, VARIANT status) noexcept;
    // The verdict of a class that accepts every value: status 0, or E_FAIL
    // for a null pointer.
    static HRESULT AcceptEveryValue(const VARIANT* value, LONG* status) noexcept;

protected:
    // The key name starts as VT_BSTR with a null text and the help file as
    // the constant default. The host note stays null (read as the empty
    // text) and the choice arrays are made with the first choice: nothing
    // can see them before. Inline, so that a class constructor's writes to
    // the record see these values and skip what they make needless.
    PropertyObject() noexcept
    {
        Status.vt = VT_UI1;
        Status.bVal = StatusRejected;
    }

    // The class's marker interface for `iid`, as the pointer to hand out
    // without AddRef, or null. The default answers the marker IID with the
    // object's identity (a marker without methods); a class whose marker has
    // methods of its own overrides this.
    virtual void* FindMarkerInterface(REFIID iid) noexcept;
    // The interface of an intermediate base, as the pointer to hand out
    // without AddRef; null when `iid` is not one.
    virtual void* FindBaseInterface(REFIID iid) noexcept;

    // Support operations for derived classes.
    // Appends a choice captioned with the text of `textId`.
    HRESULT AddChoiceById(LONG textId, const VARIANT& value) noexcept;
    // Empties both choice arrays; true when both shrank.
    bool ClearChoices() noexcept;
    // The display text of a text id: the library ships none, so always a
    // new empty text (null only when out of memory).
    Bstr LoadText(LONG textId) const noexcept;

    // Host setting `setting` of the property group into `value` and
    // `status` (both cleared first, data zeroed, so that a host that answers
    // without writing reads as 0). E_FAIL without a site or without the
    // settings interface, else the host call's result.
    HRESULT ReadHostSetting(LONG setting, Variant* value, Variant* status) noexcept;

    // For constructors: sets `KeyName`, noting an allocation failure.
    void SetKeyName(const OLECHAR* name) noexcept;
    // The same for the class's constant name, which is not copied.
    template <std::size_t Length> void SetKeyName(const StaticBstr<Length>& name) noexcept
    {
        KeyName.SetConstant(name);
    }
    // For constructors: records that an allocation failed (the first failure stands).
    void NoteConstructionFailure(HRESULT hr) noexcept
    {
        if (Failed(hr) && Succeeded(ConstructionResult_)) {
            ConstructionResult_ = hr;
        }
    }

    // The record.
    ConstantTextVariant KeyName;
    Variant Value;
    Variant Status;
    ComPtr<IUnknown> Site;
    bool HostFlag = false;
    LONG DisplayNameId = 0;
    LONG DescriptionId = 0;
    ULONG HelpContext = 0;
    TextWithDefault<kDefaultHelpFile> HelpFile;
    bool ClassFlag = false;
    bool ApplicableDefault = true;
    LONG CategoryId = 0;
    bool HostNoteFlag = false;
    Bstr HostNoteText; // null (the empty text) until a note is set
    // Owned by the two wrappers below (clearing a wrapper destroys its
    // array); null until the first choice is added.
    SAFEARRAY* ChoiceCaptions = nullptr;
    SAFEARRAY* ChoiceValues = nullptr;
    Variant ChoiceCaptionsWrapper;
    Variant ChoiceValuesWrapper;
    ULONG Index = 0xFFFFFFFFu;
    USHORT PlatformMask = 0;
    ComPtr<IUnknown> HostObject;

private:
    friend ComObject<PropertyObject, IHaxMloProperty>;
    // Searched after identity: the class's marker, then the base's interface.
    void* FindInterfaceFirst(REFIID iid) noexcept;
    // Obtains host object 22 from `provider` and registers with it.
    void AttachHostObject(IHaxMloHostObjectProvider& provider) noexcept;
    // Unregisters from `HostObject` and releases it.
    void DetachHostObject() noexcept;
    // Takes ownership of `caption` and appends it with `value`.
    HRESULT AppendChoice(Bstr caption, const VARIANT& value) noexcept;
    // Makes the choice arrays that do not exist yet (empty); E_OUTOFMEMORY.
    HRESULT MakeChoiceArrays() noexcept;
    // Caption to value (`byCaption`) or value to caption through the list.
    HRESULT LookupChoice(bool byCaption, const VARIANT& wanted, VARIANT* out) noexcept;
    HRESULT GetChoicesAttribute(VARIANT* first, VARIANT* second) noexcept;
    void SendValueChanged() noexcept;

    IID MarkerIid_ = GUID_NULL;
    bool HasMarker_ = false;
    bool RootValueText_ = false;
    bool RootValueParse_ = false;
    HRESULT ConstructionResult_ = S_OK;
};

} // namespace corvane::core
