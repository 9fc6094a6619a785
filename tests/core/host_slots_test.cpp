// Each host method stands at the vtable slot the host numbers it with.
#include "tests/support/allocation_checked_test.h"
#include "tests/support/fake_host.h"

#include <corvane/platform/com_object.h>

#include <functional>
#include <gmock/gmock.h>

namespace corvane::test {
namespace {

// Calls slot `slot` of `itf`'s vtable as a function of type `Signature`.
template <typename Signature> struct Slot;

// Splitting the signature into its arguments lets the call pass exactly the types the host
// declares, with no conversion by a C++ interface in between.
template <typename... Args> struct Slot<HRESULT(Args...)> {
    static HRESULT Call(void* itf, int slot, Args... args)
    {
        using Entry = HRESULT (*)(void*, Args...);
        // A COM interface pointer leads to a pointer to the method table, so one read gives the
        // table. Slots 0 to 2 belong to IUnknown, which is why an interface's own methods start at
        // 3.
        void** const vtable = *static_cast<void***>(itf);
        // The object goes in as an explicit first argument. This relies on the platform calling a
        // virtual method like a plain function that takes the object first.
        return reinterpret_cast<Entry>(vtable[slot])(itf, args...);
    }
};

// Names the object to ask, the interface, the raw call and the log entry that proves which method
// was reached. The call is a std::function because some rows capture the text variable.
struct SlotCase {
    const char* object;
    IID iid;
    int slot;
    std::function<HRESULT(void*)> call;
    const char* logged;
};

class HostSlotsTest : public ::testing::Test {
protected:
    // Each pointer from Obtain must have been released by the test body, or this check fails.
    void TearDown() override { host.ExpectAllReleased(); }

    // Returns an interface with one reference that the caller must release. A name other than the
    // three compared, such as Item, adds item 9 to the host and uses that.
    void* Obtain(const SlotCase& c)
    {
        FakeObject& object = std::string_view(c.object) == "Site"         ? host.SiteObject()
                             : std::string_view(c.object) == "HostObject" ? host.HostObject()
                             : std::string_view(c.object) == "ItemList"   ? host.ItemListObject()
                                                                          : host.AddItem(9, u"Nine").object();
        void* itf = nullptr;
        EXPECT_EQ(object.QueryInterface(c.iid, &itf), S_OK) << c.logged;
        return itf;
    }

    // Declared before the host, so it is built first and destroyed last, and what the host
    // allocates and frees falls within its lifetime.
    BlockBalance balance_;
    FakeHost host;
};

TEST_F(HostSlotsTest, EveryMethodIsAtItsNumberedSlot)
{
    // Rows whose method returns a text write it here. Other outputs can be null, because the test
    // looks at the log and not at the results.
    BSTR text = nullptr;
    const SlotCase cases[] = {
        {"Site", IHaxMloHostObjectProvider::Iid, 13,
         [](void* i) { return Slot<HRESULT(LONG, IUnknown**)>::Call(i, 13, 21, nullptr); }, "GetHostObject(21)"},
        {"HostObject", IHaxMloHostPropertyRegistry::Iid, 3, [](void* i) { return Slot<HRESULT()>::Call(i, 3); },
         "RegisterProperty()"},
        {"HostObject", IHaxMloHostPropertyRegistry::Iid, 4, [](void* i) { return Slot<HRESULT()>::Call(i, 4); },
         "UnregisterProperty()"},
        {"Site", IHaxMloHostSettings::Iid, 3,
         [](void* i) {
             return Slot<HRESULT(LONG, LONG, LONG, VARIANT*, VARIANT*)>::Call(i, 3, 3, 0, 4, nullptr, nullptr);
         },
         "GetSetting(3, 0, 4)"},
        {"Site", IHaxMloHostDeviceAddressing::Iid, 3,
         [](void* i) { return Slot<HRESULT(LONG, ULONG*)>::Call(i, 3, 0, nullptr); }, "GetRegisterCount(0)"},
        {"Site", IHaxMloHostDeviceAddressing::Iid, 4,
         [](void* i) { return Slot<HRESULT(BSTR, LONG*)>::Call(i, 4, nullptr, nullptr); }, "CheckAddress(null)"},
        {"Site", IHaxMloHostItem::Iid, 3, [](void* i) { return Slot<HRESULT(ULONG*)>::Call(i, 3, nullptr); },
         "Item.GetItemId()"},
        {"Site", IHaxMloHostItem::Iid, 17, [](void* i) { return Slot<HRESULT(LONG*)>::Call(i, 17, nullptr); },
         "GetNameScope()"},
        {"Site", IHaxMloHostItem::Iid, 22,
         [](void* i) { return Slot<HRESULT(BSTR, LONG, LONG*)>::Call(i, 22, nullptr, 4, nullptr); },
         "ReserveName(null, 4)"},
        {"Site", IHaxMloHostItem::Iid, 23,
         [](void* i) { return Slot<HRESULT(BSTR, LONG*)>::Call(i, 23, nullptr, nullptr); }, "ReleaseName(null)"},
        {"Site", IHaxMloHostPorts::Iid, 3,
         [](void* i) { return Slot<HRESULT(BSTR*, LONG*)>::Call(i, 3, nullptr, nullptr); }, "GetPortId(null)"},
        {"Site", IHaxMloHostPorts::Iid, 5,
         [&text](void* i) { return Slot<HRESULT(LONG, LONG, BSTR*)>::Call(i, 5, 2, 0, &text); }, "GetPortText(2, 0)"},
        {"Site", IHaxMloHostPorts::Iid, 10,
         [](void* i) { return Slot<HRESULT(VARIANT*, VARIANT*)>::Call(i, 10, nullptr, nullptr); }, "GetPortList()"},
        {"Site", IHaxMloHostPortAccess::Iid, 8,
         [](void* i) { return Slot<HRESULT(BSTR, LONG*)>::Call(i, 8, nullptr, nullptr); }, "IsPortUsable(null)"},
        {"Site", IHaxMloHostDeviceSettings::Iid, 6,
         [&text](void* i) { return Slot<HRESULT(BSTR*)>::Call(i, 6, &text); }, "GetDeviceProtocol()"},
        {"Site", IHaxMloHostDeviceSettings::Iid, 8, [](void* i) { return Slot<HRESULT(ULONG*)>::Call(i, 8, nullptr); },
         "GetRedundantDeviceCount()"},
        {"Site", IHaxMloHostDeviceSettings::Iid, 9, [](void* i) { return Slot<HRESULT(LONG*)>::Call(i, 9, nullptr); },
         "GetMasterFollowingAllowed()"},
        {"Site", IHaxMloHostDeviceSettings::Iid, 10, [](void* i) { return Slot<HRESULT(LONG*)>::Call(i, 10, nullptr); },
         "GetMasterOptionsApply()"},
        {"Site", IHaxMloHostChannel::Iid, 15,
         [&text](void* i) { return Slot<HRESULT(LONG, BSTR*)>::Call(i, 15, 9, &text); }, "GetChannelText(9)"},
        {"Site", IHaxMloHostChannel::Iid, 29, [](void* i) { return Slot<HRESULT(ULONG*)>::Call(i, 29, nullptr); },
         "GetCableCount()"},
        {"Site", IHaxMloHostChannel::Iid, 30, [](void* i) { return Slot<HRESULT(IUnknown**)>::Call(i, 30, nullptr); },
         "GetItemList()"},
        {"ItemList", IHaxMloHostItemList::Iid, 6,
         [](void* i) { return Slot<HRESULT(ULONG, IUnknown**)>::Call(i, 6, 4, nullptr); }, "GetItem(4)"},
        {"ItemList", IHaxMloHostItemList::Iid, 9,
         [](void* i) { return Slot<HRESULT(VARIANT*, VARIANT*)>::Call(i, 9, nullptr, nullptr); },
         "GetItemNamesAndIds()"},
        {"ItemList", IHaxMloHostItemList::Iid, 10,
         [](void* i) { return Slot<HRESULT(VARIANT*)>::Call(i, 10, nullptr); }, "GetItemIds()"},
        {"Site", IHaxMloHostItemProperties::Iid, 5,
         [](void* i) { return Slot<HRESULT(LONG, IUnknown**)>::Call(i, 5, 8, nullptr); }, "GetPropertyObject(8)"},
        {"Item", IHaxMloHostItemProperties::Iid, 5,
         [](void* i) { return Slot<HRESULT(LONG, IUnknown**)>::Call(i, 5, 16, nullptr); },
         "Item9.GetPropertyObject(16)"},
        {"Site", IHaxMloHostItemIdentity::Iid, 3, [](void* i) { return Slot<HRESULT(ULONG*)>::Call(i, 3, nullptr); },
         "Identity.GetItemId()"},
        {"Site", IHaxMloHostItemIdentity::Iid, 7, [](void* i) { return Slot<HRESULT(ULONG*)>::Call(i, 7, nullptr); },
         "GetContainerId()"},
        {"Site", IHaxMloHostNameCheck::Iid, 3,
         [](void* i) { return Slot<HRESULT(ULONG, ULONG, BSTR*, LONG*)>::Call(i, 3, 1, 2, nullptr, nullptr); },
         "CheckName(1, 2, null)"},
        {"Site", IHaxMloHostValidatorSource::Iid, 3,
         [&text](void* i) { return Slot<HRESULT(LONG, BSTR*)>::Call(i, 3, 0, &text); }, "GetValidatorProgId(0)"},
    };
    // The GetPortText row asks for port 2, so the host is given one with that id.
    host.ports.push_back({u"COM2", 2, true});
    for (const SlotCase& c : cases) {
        void* itf = Obtain(c);
        ASSERT_NE(itf, nullptr) << c.logged;
        // Clears what earlier rows logged, so that the comparison below sees the calls of this row
        // alone.
        host.ClearLog();
        // The result is ignored on purpose, as a call with null outputs need not succeed. If a
        // method moved to another slot, a different entry would be logged.
        c.call(itf);
        // SysFreeString accepts null, so rows without a text need no special case. Setting the
        // pointer to null afterwards keeps the next row from freeing the same string again.
        SysFreeString(text);
        text = nullptr;
        EXPECT_THAT(host.Calls(), ::testing::ElementsAre(c.logged));
        static_cast<IUnknown*>(itf)->Release();
    }
}

TEST_F(HostSlotsTest, ValueChangedTakesTheVariantByValueAtSlot3)
{
    void* itf = nullptr;
    ASSERT_EQ(host.SiteObject().QueryInterface(IHaxMloHostValueChangeSink::Iid, &itf), S_OK);
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_UI4;
    value.ulVal = 12;
    // The signature names VARIANT itself, not a pointer to it. If the host's method expected it in
    // another form, the log would not show the type VT_UI4 and the number 12.
    Slot<HRESULT(ULONG, VARIANT)>::Call(itf, 3, 6, value);
    EXPECT_THAT(host.Calls(), ::testing::ElementsAre("ValueChanged(6, VT_UI4 12)"));
    static_cast<IUnknown*>(itf)->Release();
}

// The smallest mode-address validator component: every address is valid.
class AcceptingValidator final : public OwnedComObject<AcceptingValidator, IHaxMloModeAddressValidator> {
public:
    // Records the address it was given, so that the test can see whether the arguments arrived in
    // the right places.
    HRESULT CheckModeAddress(BSTR address, LONG* valid) override
    {
        // Keeps the caller's pointer and makes no copy, so it may be used only while the caller's
        // text exists.
        checked = address;
        *valid = 1;
        return S_OK;
    }
    BSTR checked = nullptr;
};

TEST(ComponentSlotsTest, ModeAddressCheckIsAtSlot17)
{
    AcceptingValidator validator;
    // A plain character array without the length prefix of a real BSTR. That is enough here
    // because the validator stores the pointer and does not read the text.
    OLECHAR address[] = u"M100";
    LONG valid = 0;
    // The extra parentheses keep the comma between the template arguments from being taken as a
    // separator of the macro's arguments.
    EXPECT_EQ((Slot<HRESULT(BSTR, LONG*)>::Call(&validator, 17, address, &valid)), S_OK);
    EXPECT_EQ(valid, 1);
    // Compares pointers: had the call landed in another slot or shifted its arguments, this
    // address would not have been recorded.
    EXPECT_EQ(validator.checked, address);
}

TEST_F(HostSlotsTest, UnusedSlotsAnswerNotImplemented)
{
    void* itf = nullptr;
    ASSERT_EQ(host.SiteObject().QueryInterface(IHaxMloHostChannel::Iid, &itf), S_OK);
    // Covers slots 3 to 14, the ones between IUnknown and GetChannelText at 15. The fillers hold
    // those places so that the named methods keep their numbers.
    for (int slot = 3; slot < 15; ++slot) {
        EXPECT_EQ(Slot<HRESULT()>::Call(itf, slot), E_NOTIMPL) << slot;
    }
    // The fillers must not log anything, so a call that reaches a real method by mistake shows up
    // here as well.
    EXPECT_THAT(host.Calls(), ::testing::IsEmpty());
    static_cast<IUnknown*>(itf)->Release();
}

} // namespace
} // namespace corvane::test
