// The COM objects of the reference host: the site of each item, the item
// lists, host object 22 and the follow-a-master switch of each item.
#pragma once

#include <corvane/core/property_interfaces.h>
#include <corvane/host/host_interfaces.h>
#include <corvane/host/reference/property_catalogue.h>
#include <corvane/host/reference/reference_host.h>
#include <corvane/platform/com_object.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace corvane::host::reference {

// A-Z folded to a-z, as the platform compares names.
std::u16string FoldName(std::u16string_view name);

// The host owns its objects: their counts only tell how many references
// property objects hold.
class HostRegistry final : public OwnedComObject<HostRegistry, IHaxMloHostPropertyRegistry> {
public:
    HRESULT RegisterProperty() override;
    HRESULT UnregisterProperty() override;
    LONG Registered() const noexcept { return registered_; }

private:
    LONG registered_ = 0;
};

// A property the host holds itself and answers as a property object does,
// for the value and the applicability other properties read: the item's
// follow-a-master switch (number 8), and its name (number 1) while no name
// property object stands for it.
class HostHeldProperty final : public OwnedComObject<HostHeldProperty, IHaxMloProperty> {
public:
    HostHeldProperty(const char16_t* key, bool on) noexcept : key_(key), on_(on) {}
    HostHeldProperty(const char16_t* key, const std::u16string* text) noexcept : key_(key), text_(text) {}
    HRESULT Initialize(IUnknown*) override { return E_NOTIMPL; }
    HRESULT Terminate() override { return S_OK; }
    HRESULT GetDefinition(VARIANT* keyName, VARIANT* value, VARIANT* status) override;
    HRESULT SetValueAndNotify(VARIANT*, VARIANT*) override { return E_NOTIMPL; }
    HRESULT ParseAssignment(BSTR*, BSTR*, VARIANT*) override { return E_NOTIMPL; }
    HRESULT MatchName(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetAssignmentText(BSTR*) override { return S_OK; }
    HRESULT RevalidateValue(LONG*) override { return E_NOTIMPL; }
    HRESULT QueryExtraA(void*) override { return E_NOTIMPL; }
    HRESULT QueryExtraB(void*) override { return E_NOTIMPL; }
    HRESULT QueryExtraC(void*) override { return E_NOTIMPL; }
    HRESULT QueryExtraD(LONG, void*) override { return E_NOTIMPL; }
    HRESULT QueryExtraE(LONG, void*) override { return E_NOTIMPL; }
    HRESULT QueryExtraF(LONG*) override { return E_NOTIMPL; }
    HRESULT QueryExtraG(void*) override { return E_NOTIMPL; }
    HRESULT QueryExtraH(void*, void*, void*) override { return E_NOTIMPL; }
    HRESULT GetAttribute(LONG code, LONG reserved, VARIANT* first, VARIANT* second) override;
    HRESULT SetAttribute(LONG, VARIANT*, VARIANT*) override { return E_NOTIMPL; }
    HRESULT GetValue(VARIANT* value) override;
    HRESULT SetIndex(ULONG) override { return S_OK; }
    HRESULT PutValue(VARIANT*, VARIANT*) override { return E_NOTIMPL; }
    HRESULT AddChoice(const OLECHAR*, VARIANT) override { return E_NOTIMPL; }

private:
    const char16_t* key_;
    bool on_ = false;
    const std::u16string* text_ = nullptr; // a text value, else the switch
};

// The items of one parent: channels, or the devices of a channel. Owns them.
class ItemList final : public OwnedComObject<ItemList, IHaxMloHostItemList> {
public:
    explicit ItemList(ReferenceHost& host) noexcept : host_(host) {}
    using OwnedComObject::Release;
    HRESULT GetItem(ULONG id, IUnknown** item) override;
    HRESULT GetItemNamesAndIds(VARIANT* names, VARIANT* ids) override;
    HRESULT GetItemIds(VARIANT* ids) override;

    HostItem& Add(std::unique_ptr<HostItem> item);
    void Clear();
    LONG OutstandingReferences() const noexcept;

    // Name reservation among the list's items: false when another item
    // holds the name (folded) or the host keeps it for itself.
    bool Reserve(HostItem& item, std::u16string_view name);
    void Release(HostItem& item, std::u16string_view name);

private:
    ReferenceHost& host_;
    std::vector<std::unique_ptr<HostItem>> items_;
    std::unordered_map<ULONG, HostItem*> byId_;
    std::unordered_map<std::u16string, HostItem*> names_; // folded name -> holder
};

// Its identity is the item interface.
class HostItem final
    : public OwnedComObject<HostItem, IHaxMloHostItem, IHaxMloHostObjectProvider, IHaxMloHostValueChangeSink,
                            IHaxMloHostSettings, IHaxMloHostDeviceAddressing, IHaxMloHostPorts, IHaxMloHostPortAccess,
                            IHaxMloHostDeviceSettings, IHaxMloHostChannel, IHaxMloHostItemProperties,
                            IHaxMloHostItemIdentity, IHaxMloHostNameCheck, IHaxMloHostValidatorSource> {
public:
    HostItem(ReferenceHost& host, ItemList& siblings, HostItem* parent, ULONG id, std::u16string name,
             bool followsMaster, std::optional<std::uint32_t> registerCount);
    ~HostItem();

    // Host object provider
    HRESULT GetHostObject(LONG number, IUnknown** object) override;
    // Change notifications
    HRESULT ValueChanged(ULONG index, VARIANT value) override;
    // Settings
    HRESULT GetSetting(LONG group, LONG reserved, LONG setting, VARIANT* value, VARIANT* status) override;
    // Addressing
    HRESULT GetRegisterCount(LONG reserved, ULONG* count) override;
    HRESULT CheckAddress(BSTR address, LONG* valid) override;
    // The owning item and its name
    HRESULT GetItemId(ULONG* id) override;
    HRESULT GetNameScope(LONG* scope) override;
    HRESULT ReserveName(BSTR candidate, LONG scope, LONG* allowed) override;
    HRESULT ReleaseName(BSTR name, LONG* answer) override;
    // Ports
    HRESULT GetPortId(BSTR* name, LONG* id) override;
    HRESULT GetPortText(LONG id, LONG reserved, BSTR* text) override;
    HRESULT GetPortList(VARIANT* names, VARIANT* ids) override;
    HRESULT IsPortUsable(BSTR portText, LONG* usable) override;
    // Device settings
    HRESULT GetDeviceProtocol(BSTR* text) override;
    HRESULT GetRedundantDeviceCount(ULONG* count) override;
    HRESULT GetMasterFollowingAllowed(LONG* allowed) override;
    HRESULT GetMasterOptionsApply(LONG* apply) override;
    // Channel
    HRESULT GetChannelText(LONG which, BSTR* text) override;
    HRESULT GetCableCount(ULONG* count) override;
    HRESULT GetItemList(IUnknown** list) override;
    // The item's numbered properties
    HRESULT GetPropertyObject(LONG number, IUnknown** property) override;
    // Identity and the first build's name check
    HRESULT GetContainerId(ULONG* id) override;
    HRESULT CheckName(ULONG containerId, ULONG itemId, BSTR* name, LONG* allowed) override;
    // The validator component
    HRESULT GetValidatorProgId(LONG reserved, BSTR* progId) override;

    ULONG id() const noexcept { return id_; }
    const std::u16string& name() const noexcept { return reserved_.empty() ? name_ : reserved_; }
    std::u16string& reserved() noexcept { return reserved_; }
    ItemList& Children();
    void SetProperty(LONG number, IUnknown* property);
    void ClearProperties();
    LONG OutstandingReferences() const noexcept;

private:
    ReferenceHost& host_;
    ItemList& siblings_;
    HostItem* parent_;
    ULONG id_;
    std::u16string name_;
    std::u16string reserved_;
    HostHeldProperty follow_;
    HostHeldProperty hostName_;
    std::optional<std::uint32_t> registerCount_;
    std::map<LONG, IUnknown*> properties_; // counted references
    std::unique_ptr<ItemList> children_;
};

} // namespace corvane::host::reference
