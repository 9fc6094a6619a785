// The root of the version-1 property classes: the smaller record (no
// attributes, no choice list, no index, no host object), the base interface
// only, and 2 as the one rejection status.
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

namespace corvane::core::v1 {

// The status of a rejected or not yet validated value.
inline constexpr BYTE StatusRejected = 2;

class PropertyObject : public WithExtraQueries<AggregatableComObject<PropertyObject, IHaxMloPropertyBase>> {
    // Held from the start of construction until after the memory is freed
    // (declared first, so it is constructed first).
    ModuleLock ModuleLock_;

public:
    PropertyObject(const PropertyObject&) = delete;
    PropertyObject& operator=(const PropertyObject&) = delete;
    // Frees the record; releases a site that Terminate left held. No host
    // call: version 1 holds no host object.
    virtual ~PropertyObject();

    // The class's marker interface, taken from the server's class table.
    void SetMarkerInterface(REFIID iid) noexcept
    {
        MarkerIid_ = iid;
        HasMarker_ = true;
    }
    // S_OK, or E_OUTOFMEMORY when an allocation of a constructor failed.
    HRESULT ConstructionResult() const noexcept { return ConstructionResult_; }
    // Moved out by the last Release, so the count drops after the memory is freed.
    ModuleLock TakeModuleLock() noexcept { return std::move(ModuleLock_); }

    // IHaxMloPropertyBase
    HRESULT Initialize(IUnknown* site) noexcept override;
    HRESULT Terminate() noexcept override;
    HRESULT GetDefinition(VARIANT* keyName, VARIANT* value, VARIANT* status) noexcept override;
    // Stores the new value, validates it and reports its status; a rejected
    // value is stored too. No host is told.
    HRESULT SetValueAndNotify(VARIANT* newValue, VARIANT* status) noexcept override;
    HRESULT ParseAssignment(BSTR* name, BSTR* text, VARIANT* value) noexcept override;
    // Compares in the ANSI code page, without regard to case.
    HRESULT MatchName(BSTR* name) noexcept override;
    // KeyName="value", formatted as the 260-byte buffer of this build does.
    HRESULT GetAssignmentText(BSTR* text) noexcept override;
    HRESULT RevalidateValue(LONG* status) noexcept override;

    // Override points, in slot order after the interface operations.
    // Writes 0 or 2 into `status` (preset to 2 by the caller) and returns
    // S_OK; a failure means no verdict was reached.
    virtual HRESULT ValidateValue(const VARIANT* value, LONG* status) noexcept = 0;
    // The text as a VARIANT of the VARTYPE of `Value`.
    virtual HRESULT TextToVariant(BSTR* text, VARIANT* out) noexcept;

protected:
    PropertyObject() noexcept;

    // The class's marker interface for `iid` (without AddRef), or null; a
    // class whose marker has methods of its own overrides this.
    virtual void* FindMarkerInterface(REFIID iid) noexcept;
    // The interface of an intermediate base, or null.
    virtual void* FindBaseInterface(REFIID iid) noexcept;

    // For constructors: sets `KeyName`, noting an allocation failure.
    void SetKeyName(const OLECHAR* name) noexcept;
    // The same for the class's constant name, which is not copied.
    template <std::size_t Length> void SetKeyName(const StaticBstr<Length>& name) noexcept
    {
        KeyName.SetConstant(name);
    }
    void NoteConstructionFailure(HRESULT hr) noexcept;

    // Stores the status byte of `status` in `Status`.
    void StoreStatus(LONG status) noexcept;
    // Stores it and reports it through `out` (initialised first).
    void ReportStatus(LONG status, VARIANT* out) noexcept;

    // The record.
    ConstantTextVariant KeyName;
    Variant Value;
    Variant Status;
    ComPtr<IUnknown> Site;

private:
    friend ComObject<PropertyObject, IHaxMloPropertyBase>;
    // Searched after identity: the class's marker, then the base's interface.
    void* FindInterfaceFirst(REFIID iid) noexcept;

    IID MarkerIid_ = GUID_NULL;
    bool HasMarker_ = false;
    HRESULT ConstructionResult_ = S_OK;
};

} // namespace corvane::core::v1
