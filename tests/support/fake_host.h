// The one fake host of the tests: a site that answers every host interface
// with values the test sets, records each call with its arguments and counts
// the references taken on each interface.
//
//   FakeHost host;
//   host.SetSetting(IHaxMloHostSettings::PlatformSetting, 4);
//   object->Initialize(host.Site());
//   EXPECT_THAT(host.Calls(), Contains("GetSetting(3, 0, 5)"));
//   object->Terminate();
//   host.ExpectAllReleased();
#pragma once

#include "tests/support/fake_object.h"

#include <corvane/host/host_interfaces.h>
#include <corvane/platform/com_ptr.h>
#include <corvane/platform/variant.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::test {

// "VT_UI1 5", "VT_BSTR \"text\"", "VT_BOOL -1": a VARIANT as the call log shows it.
std::string DescribeVariant(const VARIANT& value);
// A wide text as the call log shows it: quoted, non-ASCII as '?'; null as "null".
std::string DescribeText(const OLECHAR* text);

// An item of the host's item list, with its numbered property objects.
class FakeItem {
public:
    FakeItem(ULONG id, std::u16string name, CallLog& log);
    ULONG id() const noexcept { return id_; }
    const std::u16string& name() const noexcept { return name_; }
    FakeObject& object() noexcept { return object_; }
    // The item answers property `number` with `property` (a counted reference is kept).
    void SetProperty(LONG number, IUnknown* property);
    IUnknown* Property(LONG number) const;

private:
    ULONG id_;
    std::u16string name_;
    FakeObject object_;
    std::map<LONG, ComPtr<IUnknown>> properties_;
};

struct FakePort {
    std::u16string name;
    LONG id = 0;
    bool usable = true;
};

class FakeHost {
public:
    FakeHost();
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;
    ~FakeHost();

    // The site to hand to Initialize (no reference added).
    IUnknown* Site() noexcept { return site_.Identity(); }
    FakeObject& SiteObject() noexcept { return site_; }
    // Host object 22, the property registry.
    FakeObject& HostObject() noexcept { return hostObject_; }
    FakeObject& ItemListObject() noexcept { return itemList_; }

    // The site stops answering (or answers again) interface `iid`.
    void Refuse(REFIID iid) { site_.SetAnswers(iid, false); }
    void Answer(REFIID iid) { site_.SetAnswers(iid, true); }
    // From now on host method `method` (its name in the call log) returns
    // `hr` and writes nothing, also for a success such as S_FALSE; S_OK
    // restores the normal answer.
    void FailCall(const std::string& method, HRESULT hr);

    const std::vector<std::string>& Calls() const noexcept { return log_.Calls(); }
    const std::vector<std::string>& Queries() const noexcept { return log_.Queries(); }
    // How often `method` was called.
    int CallCount(std::string_view method) const;
    void ClearLog() { log_.Clear(); }

    // Outstanding references on site interface `iid`.
    LONG References(REFIID iid) const { return site_.References(iid); }
    // References taken on site interface `iid` in total.
    LONG ReferencesTaken(REFIID iid) const { return site_.ReferencesTaken(iid); }
    // Adds a test failure for every interface of the host (site, host
    // object, item list, items) whose references are not all released.
    void ExpectAllReleased() const;

    // Values the host answers with.
    // Host setting `setting` of group 3: its value (copied) and status byte.
    void SetSetting(LONG setting, const VARIANT& value, BYTE status = 0);
    void SetSetting(LONG setting, ULONG value, BYTE status = 0);
    // Object 22 is handed out by GetHostObject while true.
    bool providesHostObject = true;
    ULONG registerCount = 0;
    std::function<bool(std::u16string_view)> acceptsAddress = [](std::u16string_view) { return true; };
    ULONG ownItemId = 1;
    ULONG containerId = 0;
    LONG nameScope = 0;
    std::function<bool(std::u16string_view)> allowsName = [](std::u16string_view) { return true; };
    std::function<bool(std::u16string_view)> nameCheckAllows = [](std::u16string_view) { return true; };
    std::vector<FakePort> ports;
    std::u16string deviceProtocol;
    ULONG redundantDeviceCount = 0;
    LONG masterFollowingAllowed = 0;
    LONG masterOptionsApply = 0;
    std::map<LONG, std::u16string> channelTexts;
    ULONG cableCount = 0;
    // The channel hands out its item list while true (else a null list).
    bool providesItemList = true;
    std::u16string validatorProgId;

    // The owning item's property `number` (a counted reference is kept).
    void SetOwnProperty(LONG number, IUnknown* property);
    IUnknown* OwnProperty(LONG number) const;
    // Appends an item to the item list.
    FakeItem& AddItem(ULONG id, std::u16string name);
    FakeItem* FindItem(ULONG id);
    const std::vector<std::unique_ptr<FakeItem>>& Items() const noexcept { return items_; }

    // For the fake interfaces: logs `call` and answers the failure set for `method`.
    HRESULT Record(const std::string& method, const std::string& arguments);
    CallLog& Log() noexcept { return log_; }
    const Variant* Setting(LONG setting, BYTE* status) const;

private:
    struct SettingValue {
        Variant value;
        BYTE status = 0;
    };

    CallLog log_;
    FakeObject site_;
    FakeObject hostObject_;
    FakeObject itemList_;
    std::map<std::string, HRESULT, std::less<>> failures_;
    std::map<LONG, SettingValue> settings_;
    std::map<LONG, ComPtr<IUnknown>> ownProperties_;
    std::vector<std::unique_ptr<FakeItem>> items_;
};

} // namespace corvane::test
