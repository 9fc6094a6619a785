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
#include "tests/support/fake_property.h"

#include <corvane/host/host_interfaces.h>
#include <corvane/platform/com_ptr.h>
#include <corvane/platform/variant.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace corvane::test {

// "VT_UI1 5", "VT_BSTR \"text\"", "VT_BOOL -1": a VARIANT as the call log shows it.
std::string DescribeVariant(const VARIANT& value);
// A wide text as the call log shows it: quoted, non-ASCII as '?'; null as "null".
std::string DescribeText(const OLECHAR* text);

// Arrays for odd answers of the host (see FakeHost::ReplaceOut): a
// one-dimensional array of texts or of 32-bit numbers (VT_I4 or VT_UI4) whose
// first index is `lowerBound`, and a VT_ARRAY VARIANT without an array.
Variant TextArray(std::initializer_list<std::u16string_view> texts, LONG lowerBound = 0);
Variant NumberArray(VARTYPE vt, std::initializer_list<LONG> numbers, LONG lowerBound = 0);
Variant NullArray(VARTYPE vt);

// One out (or in/out) argument of a host method, as the fake interfaces hand
// it to FakeHost::Finish.
using OutArgument = std::variant<VARIANT*, BSTR*, LONG*, ULONG*, IUnknown**>;

// An item of the host's item list, with its numbered property objects.
// AddItem gives it fake property objects for its name (property 1) and for
// following no master (properties 8 and 16).
class FakeItem {
public:
    FakeItem(ULONG id, std::u16string name, FakeHost& host);
    ULONG id() const noexcept { return id_; }
    const std::u16string& name() const noexcept { return name_; }
    FakeObject& object() noexcept { return object_; }
    // The item answers property `number` with `property` (a counted reference
    // is kept); it takes precedence over a value set with SetValue.
    void SetProperty(LONG number, IUnknown* property);
    // The item answers property `number` with a fake property object whose
    // GetValue gives a copy of `value` (logged as "Item<id>.Property<number>").
    FakeProperty& SetValue(LONG number, const VARIANT& value);
    // Properties 8 (VT_BOOL) and 16 (VT_UI4): whether the item follows a
    // master, and which.
    void SetMaster(bool follows, ULONG master = 0);
    IUnknown* Property(LONG number) const;
    FakeProperty* Value(LONG number) const;
    // While true the item is listed, but the item list's GetItem does not
    // find it.
    bool missing = false;
    // Adds a test failure for the item or one of its fake property objects
    // holding references.
    void ExpectAllReleased() const;

private:
    ULONG id_;
    std::u16string name_;
    FakeHost& host_;
    FakeObject object_;
    std::map<LONG, ComPtr<IUnknown>> properties_;
    std::map<LONG, std::unique_ptr<FakeProperty>> values_;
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
    // Odd answers of host method `method`, set from now on until
    // AnswerNormally. Out arguments are counted from 0 among the method's out
    // and in/out arguments (GetPortList: 0 names, 1 ids; GetPortId: 0 the
    // name, 1 the id).
    // The method writes `value` into out argument `out` in place of its
    // normal answer: a VARIANT argument receives a copy of `value` whatever
    // its VARTYPE (a null array included), a BSTR argument the text of a
    // VT_BSTR (a null one included), a number argument the lVal of a VT_I4 or
    // VT_UI4, an interface argument the object of a VT_UNKNOWN (null
    // included). What the argument held is freed first.
    void ReplaceOut(const std::string& method, int out, const VARIANT& value);
    // As ReplaceOut, for sweeps over every argument: a text, number or
    // interface argument given a value of another kind receives a null
    // text, the value's low 32 bits or a null interface.
    void ReplaceOutOfAnyKind(const std::string& method, int out, const VARIANT& value);
    // The method writes its out arguments (normal or replaced) and then
    // returns `hr`.
    void FailAfterWriting(const std::string& method, HRESULT hr);
    // Each call of `method` first runs `call` (which may call back into the
    // property asking), once at a time: a call it makes itself does not
    // run it again.
    void ReenterDuring(const std::string& method, std::function<void()> call);
    // Drops every failure, odd answer and re-entrant call set for `method`.
    void AnswerNormally(const std::string& method);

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
    // The owning item's property `number` as a fake property object
    // answering `value` (logged as "Property<number>").
    FakeProperty& SetOwnValue(LONG number, const VARIANT& value);
    // What the site answers for property `number`: the object or value set
    // for the owning item, else the property of the listed item whose
    // identifier is ownItemId.
    IUnknown* OwnProperty(LONG number) const;
    // Appends an item to the item list.
    FakeItem& AddItem(ULONG id, std::u16string name);
    FakeItem* FindItem(ULONG id) const;
    const std::vector<std::unique_ptr<FakeItem>>& Items() const noexcept { return items_; }

    // For the fake interfaces: logs `call` and answers the failure set for `method`.
    HRESULT Record(const std::string& method, const std::string& arguments);
    // For the fake interfaces, after `method` wrote its normal answer into
    // `outs` and chose `result`: applies the odd answers set for it and
    // returns the result it is to give.
    HRESULT Finish(const std::string& method, HRESULT result, std::initializer_list<OutArgument> outs);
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
    struct OddAnswer {
        std::map<int, Variant> outs;
        HRESULT afterWriting = S_OK;
        bool failsAfterWriting = false;
        bool anyKind = false;
    };

    std::map<std::string, HRESULT, std::less<>> failures_;
    std::map<std::string, std::function<void()>, std::less<>> reentries_;
    bool reentering_ = false;
    std::map<std::string, OddAnswer, std::less<>> oddAnswers_;
    std::map<LONG, SettingValue> settings_;
    std::map<LONG, ComPtr<IUnknown>> ownProperties_;
    std::map<LONG, std::unique_ptr<FakeProperty>> ownValues_;
    std::vector<std::unique_ptr<FakeItem>> items_;
};

} // namespace corvane::test
