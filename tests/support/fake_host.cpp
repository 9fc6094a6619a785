#include "tests/support/fake_host.h"

#include "tests/support/fake_host_interfaces.h"

#include <algorithm>

namespace corvane::test {

FakeItem::FakeItem(ULONG id, std::u16string name, CallLog& log)
    : id_(id), name_(std::move(name)), object_("Item" + std::to_string(id), log)
{
}

void FakeItem::SetProperty(LONG number, IUnknown* property)
{
    properties_[number] = ComPtr<IUnknown>(property);
}

IUnknown* FakeItem::Property(LONG number) const
{
    const auto found = properties_.find(number);
    return found != properties_.end() ? found->second.get() : nullptr;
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
        item->object().ExpectAllReleased();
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

IUnknown* FakeHost::OwnProperty(LONG number) const
{
    const auto found = ownProperties_.find(number);
    return found != ownProperties_.end() ? found->second.get() : nullptr;
}

FakeItem& FakeHost::AddItem(ULONG id, std::u16string name)
{
    items_.push_back(std::make_unique<FakeItem>(id, std::move(name), log_));
    FakeItem& item = *items_.back();
    AddItemInterfaces(item, this);
    return item;
}

FakeItem* FakeHost::FindItem(ULONG id)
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
    const auto failure = failures_.find(method);
    return failure != failures_.end() ? failure->second : S_OK;
}

} // namespace corvane::test
