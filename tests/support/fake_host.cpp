#include "tests/support/fake_host.h"

#include "tests/support/fake_host_interfaces.h"

#include <algorithm>

namespace corvane::test {

namespace {

// A fake property object named `name` answering `value`, replacing the one in `slot`.
FakeProperty& PutValue(std::unique_ptr<FakeProperty>& slot, std::string name, FakeHost& host, const VARIANT& value)
{
    if (!slot) {
        slot = std::make_unique<FakeProperty>(std::move(name), host);
    }
    slot->SetValue(value);
    return *slot;
}

VARIANT ScalarValue(VARTYPE vt, ULONG bits)
{
    VARIANT value;
    VariantInit(&value);
    value.llVal = 0;
    value.vt = vt;
    value.ulVal = bits;
    return value;
}

} // namespace

FakeItem::FakeItem(ULONG id, std::u16string name, FakeHost& host)
    : id_(id), name_(std::move(name)), host_(host), object_("Item" + std::to_string(id), host.Log())
{
}

void FakeItem::SetProperty(LONG number, IUnknown* property)
{
    properties_[number] = ComPtr<IUnknown>(property);
}

FakeProperty& FakeItem::SetValue(LONG number, const VARIANT& value)
{
    return PutValue(values_[number], object_.Name() + ".Property" + std::to_string(number), host_, value);
}

void FakeItem::SetMaster(bool follows, ULONG master)
{
    VARIANT follower = ScalarValue(VT_BOOL, 0);
    follower.boolVal = follows ? VARIANT_TRUE : VARIANT_FALSE;
    SetValue(IHaxMloHostItemProperties::FollowsMaster, follower);
    SetValue(IHaxMloHostItemProperties::MasterId, ScalarValue(VT_UI4, master));
}

IUnknown* FakeItem::Property(LONG number) const
{
    const auto found = properties_.find(number);
    if (found != properties_.end()) {
        return found->second.get();
    }
    FakeProperty* value = Value(number);
    return value != nullptr ? value->Identity() : nullptr;
}

FakeProperty* FakeItem::Value(LONG number) const
{
    const auto found = values_.find(number);
    return found != values_.end() ? found->second.get() : nullptr;
}

void FakeItem::ExpectAllReleased() const
{
    object_.ExpectAllReleased();
    for (const auto& [number, value] : values_) {
        value->object().ExpectAllReleased();
    }
}

FakeHost::FakeHost() : site_("Site", log_), hostObject_("HostObject", log_), itemList_("ItemList", log_)
{
    AddSiteInterfaces(site_, *this);
    AddHostObjectInterfaces(hostObject_, *this);
    AddItemListInterfaces(itemList_, *this);
}

FakeHost::~FakeHost() = default;

void FakeHost::FailCall(const std::string& method, HRESULT hr)
{
    if (hr == S_OK) {
        failures_.erase(method);
    } else {
        failures_[method] = hr;
    }
}

void FakeHost::ReenterDuring(const std::string& method, std::function<void()> call)
{
    reentries_[method] = std::move(call);
}

int FakeHost::CallCount(std::string_view method) const
{
    return static_cast<int>(std::count_if(Calls().begin(), Calls().end(), [method](const std::string& call) {
        return call.size() > method.size() && call.compare(0, method.size(), method) == 0 && call[method.size()] == '(';
    }));
}

void FakeHost::ExpectAllReleased() const
{
    site_.ExpectAllReleased();
    hostObject_.ExpectAllReleased();
    itemList_.ExpectAllReleased();
    for (const auto& item : items_) {
        item->ExpectAllReleased();
    }
    for (const auto& [number, value] : ownValues_) {
        value->object().ExpectAllReleased();
    }
}

void FakeHost::SetSetting(LONG setting, const VARIANT& value, BYTE status)
{
    SettingValue& stored = settings_[setting];
    stored.value.CopyFrom(value);
    stored.status = status;
}

void FakeHost::SetSetting(LONG setting, ULONG value, BYTE status)
{
    VARIANT number;
    VariantInit(&number);
    number.vt = VT_UI4;
    number.ulVal = value;
    SetSetting(setting, number, status);
}

const Variant* FakeHost::Setting(LONG setting, BYTE* status) const
{
    const auto found = settings_.find(setting);
    if (found == settings_.end()) {
        return nullptr;
    }
    *status = found->second.status;
    return &found->second.value;
}

void FakeHost::SetOwnProperty(LONG number, IUnknown* property)
{
    ownProperties_[number] = ComPtr<IUnknown>(property);
}

FakeProperty& FakeHost::SetOwnValue(LONG number, const VARIANT& value)
{
    return PutValue(ownValues_[number], "Property" + std::to_string(number), *this, value);
}

IUnknown* FakeHost::OwnProperty(LONG number) const
{
    const auto found = ownProperties_.find(number);
    if (found != ownProperties_.end()) {
        return found->second.get();
    }
    const auto value = ownValues_.find(number);
    if (value != ownValues_.end()) {
        return value->second->Identity();
    }
    const FakeItem* own = FindItem(ownItemId);
    return own != nullptr ? own->Property(number) : nullptr;
}

FakeItem& FakeHost::AddItem(ULONG id, std::u16string name)
{
    items_.push_back(std::make_unique<FakeItem>(id, std::move(name), *this));
    FakeItem& item = *items_.back();
    AddItemInterfaces(item, this);
    VARIANT itemName = ScalarValue(VT_BSTR, 0);
    itemName.bstrVal = SysAllocStringLen(item.name().data(), static_cast<UINT>(item.name().size()));
    item.SetValue(IHaxMloHostItemProperties::ItemName, itemName);
    VariantClear(&itemName);
    item.SetMaster(false);
    return item;
}

FakeItem* FakeHost::FindItem(ULONG id) const
{
    for (const auto& item : items_) {
        if (item->id() == id) {
            return item.get();
        }
    }
    return nullptr;
}

HRESULT FakeHost::Record(const std::string& method, const std::string& arguments)
{
    log_.RecordCall(method + "(" + arguments + ")");
    const auto reentry = reentries_.find(method);
    if (reentry != reentries_.end() && !reentering_) {
        reentering_ = true;
        reentry->second();
        reentering_ = false;
    }
    const auto failure = failures_.find(method);
    return failure != failures_.end() ? failure->second : S_OK;
}

} // namespace corvane::test
