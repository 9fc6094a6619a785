// What each host interface of the fake host answers.
#include "tests/support/fake_host_interfaces.h"

#include <corvane/core/property_interfaces.h>
#include <corvane/platform/bstr.h>
#include <corvane/platform/hresult.h>
#include <corvane/platform/safe_array.h>

#include <string>

// Records a call of the fake host; when the test set a result for the
// method (a failure, or a success other than S_OK), returns it before
// anything is written.
#define CORVANE_RETURN_IF_SET(...)                                                                                     \
    do {                                                                                                               \
        const HRESULT corvane_set_ = host_.Record(__VA_ARGS__);                                                        \
        if (corvane_set_ != S_OK) {                                                                                    \
            return corvane_set_;                                                                                       \
        }                                                                                                              \
    } while (false)

namespace corvane::test {
namespace {

std::string Number(LONG value)
{
    return std::to_string(value);
}
std::string Unsigned(ULONG value)
{
    return std::to_string(value);
}

// Null and empty texts both become an empty view, so they compare equal. The view borrows the BSTR
// and must not outlive it.
std::u16string_view TextOf(BSTR text)
{
    return text == nullptr ? std::u16string_view() : std::u16string_view(text, SysStringLen(text));
}

// The new BSTR belongs to whoever receives it. An empty text gives an allocated BSTR of length
// zero, not null.
BSTR NewText(std::u16string_view text)
{
    return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

// Overwrites without freeing the old content, so it suits plain out arguments and not in/out ones
// that own something.
template <typename T> void Write(T* out, T value)
{
    if (out != nullptr) {
        *out = value;
    }
}

// Adds the reference the caller has to release. A null object still writes null, so the caller
// does not keep an old pointer.
void HandOut(IUnknown* object, IUnknown** out)
{
    if (out == nullptr) {
        return;
    }
    *out = object;
    if (object != nullptr) {
        object->AddRef();
    }
}

// A VARIANT holding a new one-dimensional array of `vt` filled by `put`.
template <typename Fill> void PutArray(VARIANT* out, VARTYPE vt, ULONG count, Fill put)
{
    if (out == nullptr) {
        return;
    }
    SafeArrayPtr array = SafeArrayPtr::Vector(vt, count);
    // An empty list skips the loop and still gives an array, with zero elements, instead of an
    // empty VARIANT.
    for (LONG i = 0; i < static_cast<LONG>(count); ++i) {
        put(array.get(), i);
    }
    // The old content is freed only once the new array is filled. Detach then passes ownership to
    // the VARIANT, so the local pointer does not destroy the array.
    VariantClear(out);
    out->vt = static_cast<VARTYPE>(VT_ARRAY | vt);
    out->parray = array.Detach();
}

// Base of the fake interfaces that answer from the fake host's values.
template <typename Interface> class HostPart : public FakeInterface<Interface> {
public:
    HostPart(FakeObject& owner, FakeHost& host, std::string name)
        : FakeInterface<Interface>(owner, std::move(name)), host_(host)
    {
    }

protected:
    // Records the call; unless the test made it fail, writes what `answer`
    // gives into `out` (an answer is only made for a call that succeeds).
    template <typename T, typename Answer>
    HRESULT Reply(const std::string& method, const std::string& arguments, T* out, Answer answer)
    {
        // The macro returns from Reply itself, so with a set result neither the answer nor any
        // replacement is made.
        CORVANE_RETURN_IF_SET(method, arguments);
        // T is taken from the out pointer, so the answer may be of a type that merely converts to
        // it, such as the int of a 1 : 0 choice.
        Write<T>(out, answer());
        // Has to follow the write: a replacement frees the normal answer before storing its own,
        // and in the other order the normal answer would overwrite the odd one.
        return Finish(method, S_OK, out);
    }

    // The normal answer `result` of `method`, with the odd answers the test
    // set for it applied to its out arguments `outs`.
    template <typename... Outs> HRESULT Finish(const std::string& method, HRESULT result, Outs*... outs)
    {
        // Each pointer's type selects the kind of argument, and its place in the list is the
        // number tests use in ReplaceOut. Overrides must therefore pass their out and in/out
        // arguments in signature order. With none, only a result set by FailAfterWriting can have
        // an effect.
        return host_.Finish(method, result, {OutArgument(outs)...});
    }

    FakeHost& host_;
};

class ObjectProvider final : public HostPart<IHaxMloHostObjectProvider> {
public:
    ObjectProvider(FakeObject& owner, FakeHost& host) : HostPart(owner, host, "IHaxMloHostObjectProvider") {}
    HRESULT GetHostObject(LONG number, IUnknown** object) override
    {
        CORVANE_RETURN_IF_SET("GetHostObject", Number(number));
        const bool known = number == IHaxMloHostObjectProvider::PropertyRegistryNumber && host_.providesHostObject;
        // An unknown number, or a withheld object, gives both a null pointer and E_FAIL.
        HandOut(known ? host_.HostObject().Identity() : nullptr, object);
        return Finish("GetHostObject", known ? S_OK : E_FAIL, object);
    }
};

// Keeps no count of registrations. A test checks that they are paired through the call log.
class PropertyRegistry final : public HostPart<IHaxMloHostPropertyRegistry> {
public:
    PropertyRegistry(FakeObject& owner, FakeHost& host) : HostPart(owner, host, "IHaxMloHostPropertyRegistry") {}
    HRESULT RegisterProperty() override
    {
        CORVANE_RETURN_IF_SET("RegisterProperty", "");
        return Finish("RegisterProperty", S_OK);
    }
    HRESULT UnregisterProperty() override
    {
        CORVANE_RETURN_IF_SET("UnregisterProperty", "");
        return Finish("UnregisterProperty", S_OK);
    }
};

class ValueChangeSink final : public HostPart<IHaxMloHostValueChangeSink> {
public:
    ValueChangeSink(FakeObject& owner, FakeHost& host) : HostPart(owner, host, "IHaxMloHostValueChangeSink") {}
    HRESULT ValueChanged(ULONG index, VARIANT value) override
    {
        // The VARIANT is turned into text during the call, so the log keeps nothing that the
        // caller may free afterwards.
        CORVANE_RETURN_IF_SET("ValueChanged", Unsigned(index) + ", " + DescribeVariant(value));
        return Finish("ValueChanged", S_OK);
    }
};

class Settings final : public HostPart<IHaxMloHostSettings> {
public:
    Settings(FakeObject& owner, FakeHost& host) : HostPart(owner, host, "IHaxMloHostSettings") {}
    HRESULT GetSetting(LONG group, LONG reserved, LONG setting, VARIANT* value, VARIANT* status) override
    {
        // Group and reserved are only logged; the lookup uses the setting number alone.
        // GetSetting(3, 0, 5) and GetSetting(4, 0, 5) would both answer setting 5.
        CORVANE_RETURN_IF_SET("GetSetting", Number(group) + ", " + Number(reserved) + ", " + Number(setting));
        BYTE statusByte = 0;
        const Variant* stored = host_.Setting(setting, &statusByte);
        // A setting the test never set fails without the normal answer being written, as does a
        // null out pointer. Odd answers still apply on this path.
        if (stored == nullptr || value == nullptr || status == nullptr) {
            return Finish("GetSetting", E_FAIL, value, status);
        }
        // Both VARIANTs must be initialised by the caller: VariantCopy frees the old value, and
        // VariantClear the old status.
        VariantCopy(value, stored);
        VariantClear(status);
        // The status travels as a VT_UI1 VARIANT beside the value; a nonzero status does not
        // change the S_OK result.
        status->vt = VT_UI1;
        status->bVal = statusByte;
        return Finish("GetSetting", S_OK, value, status);
    }
};

class DeviceAddressing final : public HostPart<IHaxMloHostDeviceAddressing> {
public:
    DeviceAddressing(FakeObject& owner, FakeHost& host) : HostPart(owner, host, "IHaxMloHostDeviceAddressing") {}
    HRESULT GetRegisterCount(LONG reserved, ULONG* count) override
    {
        return Reply("GetRegisterCount", Number(reserved), count, [&] { return host_.registerCount; });
    }
    HRESULT CheckAddress(BSTR address, LONG* valid) override
    {
        // The test's predicate runs at each call and sees a null address as an empty text. Its
        // bool becomes 1 or 0.
        return Reply("CheckAddress", DescribeText(address), valid,
                     [&] { return host_.acceptsAddress(TextOf(address)) ? 1 : 0; });
    }
};

class Item final : public HostPart<IHaxMloHostItem> {
public:
    Item(FakeObject& owner, FakeHost& host) : HostPart(owner, host, "IHaxMloHostItem") {}
    HRESULT GetItemId(ULONG* id) override
    {
        // The prefix keeps this method apart from the GetItemId of ItemIdentity, which answers the
        // same ownItemId. FailCall and CallCount need the prefixed name.
        return Reply("Item.GetItemId", "", id, [&] { return host_.ownItemId; });
    }
    HRESULT GetNameScope(LONG* scope) override
    {
        return Reply("GetNameScope", "", scope, [&] { return host_.nameScope; });
    }
    HRESULT ReserveName(BSTR candidate, LONG scope, LONG* allowed) override
    {
        // The scope is logged but does not reach the predicate, which decides on the candidate
        // alone. No reservation is remembered, so a name may be allowed repeatedly.
        return Reply("ReserveName", DescribeText(candidate) + ", " + Number(scope), allowed,
                     [&] { return host_.allowsName(TextOf(candidate)) ? 1 : 0; });
    }
    HRESULT ReleaseName(BSTR name, LONG* result) override
    {
        CORVANE_RETURN_IF_SET("ReleaseName", DescribeText(name));
        // Nothing is written to result by default: it keeps the caller's value unless a test
        // replaces argument 0.
        return Finish("ReleaseName", S_OK, result);
    }
};

class Ports final : public HostPart<IHaxMloHostPorts> {
public:
    Ports(FakeObject& owner, FakeHost& host) : HostPart(owner, host, "IHaxMloHostPorts") {}
    HRESULT GetPortId(BSTR* name, LONG* id) override
    {
        // The name is in/out: it is read for the log and the search, and it goes back unchanged
        // unless a test replaces it.
        CORVANE_RETURN_IF_SET("GetPortId", DescribeText(name != nullptr ? *name : nullptr));
        LONG found = 0;
        // The search does not stop at a match, so the last of several ports with the same name
        // wins: ids 3 and 7 under one name give 7. An unknown name gives 0 with S_OK, not a
        // failure.
        for (const FakePort& port : host_.ports) {
            if (name != nullptr && TextOf(*name) == port.name) {
                found = port.id;
            }
        }
        Write(id, found);
        return Finish("GetPortId", S_OK, name, id);
    }
    HRESULT GetPortText(LONG id, LONG reserved, BSTR* text) override
    {
        CORVANE_RETURN_IF_SET("GetPortText", Number(id) + ", " + Number(reserved));
        // Here the first port with the id wins. An unknown id gives E_FAIL and leaves the text
        // untouched.
        for (const FakePort& port : host_.ports) {
            if (port.id == id) {
                Write(text, NewText(port.name));
                return Finish("GetPortText", S_OK, text);
            }
        }
        return Finish("GetPortText", E_FAIL, text);
    }
    HRESULT GetPortList(VARIANT* names, VARIANT* ids) override
    {
        CORVANE_RETURN_IF_SET("GetPortList", "");
        const auto& ports = host_.ports;
        const auto count = static_cast<ULONG>(ports.size());
        // Names and ids are built from the same vector in the same order, so index i means the
        // same port in both arrays.
        PutArray(names, VT_BSTR, count, [&](SAFEARRAY* array, LONG i) {
            // The array stores its own copy of the text, and the Bstr frees this one at the end of
            // each step.
            Bstr name = Bstr::Attach(NewText(ports[static_cast<std::size_t>(i)].name));
            SafeArrayPutElement(array, &i, name.get());
        });
        PutArray(ids, VT_I4, count, [&](SAFEARRAY* array, LONG i) {
            LONG id = ports[static_cast<std::size_t>(i)].id;
            SafeArrayPutElement(array, &i, &id);
        });
        return Finish("GetPortList", S_OK, names, ids);
    }
};

class PortAccess final : public HostPart<IHaxMloHostPortAccess> {
public:
    PortAccess(FakeObject& owner, FakeHost& host) : HostPart(owner, host, "IHaxMloHostPortAccess") {}
    HRESULT IsPortUsable(BSTR portText, LONG* usable) override
    {
        CORVANE_RETURN_IF_SET("IsPortUsable", DescribeText(portText));
        LONG answer = 0;
        for (const FakePort& port : host_.ports) {
            // One usable port of this name is enough, even if another with the same name is not.
            // The flag matters only here: an unusable port is still listed and still found by name
            // or id.
            if (TextOf(portText) == port.name && port.usable) {
                answer = 1;
            }
        }
        Write(usable, answer);
        return Finish("IsPortUsable", S_OK, usable);
    }
};

class DeviceSettings final : public HostPart<IHaxMloHostDeviceSettings> {
public:
    DeviceSettings(FakeObject& owner, FakeHost& host) : HostPart(owner, host, "IHaxMloHostDeviceSettings") {}
    HRESULT GetDeviceProtocol(BSTR* text) override
    {
        // Each call allocates a new text that the caller has to free. The value is read at the
        // time of the call, so a test may change it between calls.
        return Reply("GetDeviceProtocol", "", text, [&] { return NewText(host_.deviceProtocol); });
    }
    HRESULT GetRedundantDeviceCount(ULONG* count) override
    {
        return Reply("GetRedundantDeviceCount", "", count, [&] { return host_.redundantDeviceCount; });
    }
    HRESULT GetMasterFollowingAllowed(LONG* allowed) override
    {
        return Reply("GetMasterFollowingAllowed", "", allowed, [&] { return host_.masterFollowingAllowed; });
    }
    HRESULT GetMasterOptionsApply(LONG* apply) override
    {
        return Reply("GetMasterOptionsApply", "", apply, [&] { return host_.masterOptionsApply; });
    }
};

class Channel final : public HostPart<IHaxMloHostChannel> {
public:
    Channel(FakeObject& owner, FakeHost& host) : HostPart(owner, host, "IHaxMloHostChannel") {}
    HRESULT GetChannelText(LONG which, BSTR* text) override
    {
        return Reply("GetChannelText", Number(which), text, [&] {
            // A number without a text gives an empty text and S_OK, so a test sees a failure here
            // only after setting one.
            const auto found = host_.channelTexts.find(which);
            return NewText(found != host_.channelTexts.end() ? found->second : std::u16string());
        });
    }
    HRESULT GetCableCount(ULONG* count) override
    {
        return Reply("GetCableCount", "", count, [&] { return host_.cableCount; });
    }
    HRESULT GetItemList(IUnknown** list) override
    {
        CORVANE_RETURN_IF_SET("GetItemList", "");
        // A withheld list is reported as S_OK with a null pointer, unlike GetHostObject, so
        // callers cannot rely on the result alone.
        HandOut(host_.providesItemList ? host_.ItemListObject().Identity() : nullptr, list);
        return Finish("GetItemList", S_OK, list);
    }
};

// The numbered properties of the owning item (on the site) or of a listed item.
class ItemProperties final : public HostPart<IHaxMloHostItemProperties> {
public:
    using Lookup = std::function<IUnknown*(LONG)>;
    // The lookup supplies the properties and the prefix names the source in the log: the site uses
    // an empty prefix, while item 5 logs Item5.GetPropertyObject.
    ItemProperties(FakeObject& owner, FakeHost& host, std::string callPrefix, Lookup lookup)
        : HostPart(owner, host, "IHaxMloHostItemProperties"), prefix_(std::move(callPrefix)), lookup_(std::move(lookup))
    {
    }
    HRESULT GetPropertyObject(LONG number, IUnknown** property) override
    {
        // The prefixed name is also the key for failures, so one item's properties can be made to
        // fail while the site and items with other ids keep answering.
        CORVANE_RETURN_IF_SET(prefix_ + "GetPropertyObject", Number(number));
        // The lookup lends its pointer without a reference; HandOut adds the one that the caller
        // releases.
        IUnknown* found = lookup_(number);
        HandOut(found, property);
        return Finish(prefix_ + "GetPropertyObject", found != nullptr ? S_OK : E_FAIL, property);
    }

private:
    std::string prefix_;
    Lookup lookup_;
};

class ItemIdentity final : public HostPart<IHaxMloHostItemIdentity> {
public:
    ItemIdentity(FakeObject& owner, FakeHost& host) : HostPart(owner, host, "IHaxMloHostItemIdentity") {}
    HRESULT GetItemId(ULONG* id) override
    {
        return Reply("Identity.GetItemId", "", id, [&] { return host_.ownItemId; });
    }
    HRESULT GetContainerId(ULONG* id) override
    {
        return Reply("GetContainerId", "", id, [&] { return host_.containerId; });
    }
};

class NameCheck final : public HostPart<IHaxMloHostNameCheck> {
public:
    NameCheck(FakeObject& owner, FakeHost& host) : HostPart(owner, host, "IHaxMloHostNameCheck") {}
    HRESULT CheckName(ULONG containerId, ULONG itemId, BSTR* name, LONG* allowed) override
    {
        // A null pointer and a null text are treated alike: both are logged as null and reach the
        // predicate as an empty text.
        const BSTR text = name != nullptr ? *name : nullptr;
        CORVANE_RETURN_IF_SET("CheckName", Unsigned(containerId) + ", " + Unsigned(itemId) + ", " + DescribeText(text));
        // The two ids are only logged, and the predicate judges the text alone. For replacements
        // the in/out name is argument 0 and allowed is argument 1.
        Write(allowed, host_.nameCheckAllows(TextOf(text)) ? 1 : 0);
        return Finish("CheckName", S_OK, name, allowed);
    }
};

class ValidatorSource final : public HostPart<IHaxMloHostValidatorSource> {
public:
    ValidatorSource(FakeObject& owner, FakeHost& host) : HostPart(owner, host, "IHaxMloHostValidatorSource") {}
    HRESULT GetValidatorProgId(LONG reserved, BSTR* progId) override
    {
        return Reply("GetValidatorProgId", Number(reserved), progId, [&] { return NewText(host_.validatorProgId); });
    }
};

class ItemList final : public HostPart<IHaxMloHostItemList> {
public:
    ItemList(FakeObject& owner, FakeHost& host) : HostPart(owner, host, "IHaxMloHostItemList") {}
    HRESULT GetItem(ULONG id, IUnknown** item) override
    {
        CORVANE_RETURN_IF_SET("GetItem", Unsigned(id));
        FakeItem* found = host_.FindItem(id);
        // A missing item is answered like an unknown id, with null and E_FAIL, although its name
        // and id remain in the lists below. This lets a test offer an id that can no longer be
        // fetched.
        if (found != nullptr && found->missing) {
            found = nullptr;
        }
        HandOut(found != nullptr ? found->object().Identity() : nullptr, item);
        return Finish("GetItem", found != nullptr ? S_OK : E_FAIL, item);
    }
    HRESULT GetItemNamesAndIds(VARIANT* names, VARIANT* ids) override
    {
        CORVANE_RETURN_IF_SET("GetItemNamesAndIds", "");
        const auto& items = host_.Items();
        const auto count = static_cast<ULONG>(items.size());
        // Walks the items in the same order as PutIds, so the name at index i belongs to the id at
        // index i. Missing items are included.
        PutArray(names, VT_BSTR, count, [&](SAFEARRAY* array, LONG i) {
            Bstr name = Bstr::Attach(NewText(items[static_cast<std::size_t>(i)]->name()));
            SafeArrayPutElement(array, &i, name.get());
        });
        PutIds(ids);
        return Finish("GetItemNamesAndIds", S_OK, names, ids);
    }
    HRESULT GetItemIds(VARIANT* ids) override
    {
        CORVANE_RETURN_IF_SET("GetItemIds", "");
        PutIds(ids);
        return Finish("GetItemIds", S_OK, ids);
    }

private:
    // Shared by both listing methods, so that they give the same ids in the same order.
    void PutIds(VARIANT* ids)
    {
        const auto& items = host_.Items();
        PutArray(ids, VT_UI4, static_cast<ULONG>(items.size()), [&](SAFEARRAY* array, LONG i) {
            // SafeArrayPutElement needs the address of a value of the element type, hence the
            // local copy of the id.
            ULONG id = items[static_cast<std::size_t>(i)]->id();
            SafeArrayPutElement(array, &i, &id);
        });
    }
};

} // namespace

// The parts keep a reference to the host and read its values at each call, so the host must
// outlive them. The property registry and the item list are not on the site: they are reached
// through GetHostObject and GetItemList.
void AddSiteInterfaces(FakeObject& site, FakeHost& host)
{
    site.Add<ObjectProvider>(host);
    site.Add<ValueChangeSink>(host);
    site.Add<Settings>(host);
    site.Add<DeviceAddressing>(host);
    site.Add<Item>(host);
    site.Add<Ports>(host);
    site.Add<PortAccess>(host);
    site.Add<DeviceSettings>(host);
    site.Add<Channel>(host);
    // Asks the host anew at each call, so properties set after this setup, or a changed ownItemId,
    // take effect.
    site.Add<ItemProperties>(host, "", [&host](LONG number) { return host.OwnProperty(number); });
    site.Add<ItemIdentity>(host);
    site.Add<NameCheck>(host);
    site.Add<ValidatorSource>(host);
}

void AddHostObjectInterfaces(FakeObject& hostObject, FakeHost& host)
{
    hostObject.Add<PropertyRegistry>(host);
}

void AddItemListInterfaces(FakeObject& itemList, FakeHost& host)
{
    itemList.Add<ItemList>(host);
}

// The lambda keeps a reference to the item, which must therefore stay at its address. The host
// holds its items through unique_ptr, so a growing list does not move them.
void AddItemInterfaces(FakeItem& item, FakeHost* host)
{
    item.object().Add<ItemProperties>(*host, "Item" + std::to_string(item.id()) + ".",
                                      [&item](LONG number) { return item.Property(number); });
}

} // namespace corvane::test
