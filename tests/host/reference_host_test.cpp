// The reference host's answers, asked through its host interfaces and
// through the version-2 property classes the library serves (registered into
// this test's registry).
#include <corvane/host/host_interfaces.h>
#include <corvane/host/reference/configuration_run.h>
#include <corvane/host/reference/property_catalogue.h>
#include <corvane/host/reference/reference_host.h>
#include <corvane/platform/bstr.h>
#include <corvane/platform/loader.h>
#include <corvane/platform/safe_array.h>
#include <corvane/platform/variant.h>

#include <gtest/gtest.h>
#include <string>

namespace corvane::host::reference {
namespace {

// Checks a ReferenceHost at three levels: direct calls on the interfaces that its site objects
// answer, a property object attached to such a site, and whole configurations that are parsed and
// run against a PropertyCatalogue. The suite first registers the version-2 module, and catalogues
// loaded with a default ModuleChoice build on that, while some tests pass a module file of their
// own. Tests that hold interface pointers keep them in an inner block, because the host's
// reference and registration counts are read after the block has released them. For
// configurations, Run makes the same check through the counters in RunResult.
std::u16string Utf16(std::string_view text)
{
    return std::u16string(text.begin(), text.end()); // ASCII fixtures
}

// Asks for the interface that T::Iid names and returns an owning pointer. A refusal is recorded
// with EXPECT, because the ASSERT macros return void and cannot stand in a function that returns a
// value.
template <typename T> ComPtr<T> Query(IUnknown* from)
{
    ComPtr<T> out;
    EXPECT_EQ(from->QueryInterface(T::Iid, out.OutVoid()), S_OK);
    return out;
}

class ReferenceHostTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the registration is shared by the tests and
    // must not depend on the state of any one of them.
    static void SetUpTestSuite()
    {
        const std::u16string module = Utf16(InstalledModulePath(2));
        HMODULE handle = LoadLibraryW(module.c_str());
        ASSERT_NE(handle, nullptr);
        const auto registerServer = reinterpret_cast<DllRegisterServerFn>(GetProcAddress(handle, "DllRegisterServer"));
        ASSERT_EQ(registerServer(), S_OK);
        // The handle serves just the registration call; the classes are reached later through what
        // that call wrote.
        FreeLibrary(handle);
    }

    // Turns the text into a Configuration and fails the test if it does not parse. The message
    // shows the first error and allows for a parser that fails without reporting one.
    static Configuration Parse(const std::string& text)
    {
        Configuration configuration;
        std::vector<FileError> errors;
        EXPECT_TRUE(ParseConfiguration("test.toml", text, &configuration, &errors))
            << (errors.empty() ? "" : errors.front().message);
        return configuration;
    }

    // Loads a fresh catalogue, runs the text with normalising on and checks that the run has given
    // back its host interfaces and registrations. A test passes a ModuleChoice when the behaviour
    // belongs to a particular module.
    static RunResult Run(const std::string& text, const ModuleChoice& module = {})
    {
        PropertyCatalogue catalogue;
        std::string error;
        EXPECT_EQ(catalogue.Load(module, &error), S_OK) << error;
        RunOptions options;
        options.normalise = true;
        RunResult result = RunConfiguration(Parse(text), catalogue, options);
        EXPECT_EQ(result.heldReferences, 0) << "host interfaces still held";
        EXPECT_EQ(result.registrations, 0) << "objects still registered with host object 22";
        return result;
    }

    // A test changes these facts before it builds its ReferenceHost from them. GoogleTest makes a
    // new fixture object for each test, so the changes do not carry over.
    HostFacts facts_;
};

TEST_F(ReferenceHostTest, NamesAreReservedUniquelyAmongSiblings)
{
    // A name that the host holds for itself; the request for "system" below must collide with it
    // in spite of the different case.
    facts_.takenNames = {"System"};
    ReferenceHost host(facts_);
    // Line and Other are top-level items. first and second both sit under Line and so are
    // siblings, while cousin sits under Other and is outside their group.
    HostItem& line = host.AddItem(nullptr, u"Line", false, std::nullopt);
    HostItem& other = host.AddItem(nullptr, u"Other", false, std::nullopt);
    HostItem& first = host.AddItem(&line, u"A", false, std::nullopt);
    HostItem& second = host.AddItem(&line, u"B", false, std::nullopt);
    HostItem& cousin = host.AddItem(&other, u"C", false, std::nullopt);
    {
        // Reserves through the item's own site, reading the name scope first and passing it back
        // with the name. The call must return S_OK even when the name is refused, because the
        // refusal comes in allowed and not in the HRESULT.
        auto reserve = [](HostItem& item, const char16_t* name) {
            ComPtr<IHaxMloHostItem> site = Query<IHaxMloHostItem>(ReferenceHost::Site(item));
            Bstr text = Bstr::Copy(name);
            LONG scope = -1;
            EXPECT_EQ(site->GetNameScope(&scope), S_OK);
            LONG allowed = -1;
            EXPECT_EQ(site->ReserveName(text.get(), scope, &allowed), S_OK);
            return allowed != 0;
        };
        // The answer is not checked: a release that frees nothing still returns S_OK, and its
        // effect shows in the next attempt to reserve the name.
        auto release = [](HostItem& item, const char16_t* name) {
            ComPtr<IHaxMloHostItem> site = Query<IHaxMloHostItem>(ReferenceHost::Site(item));
            Bstr text = Bstr::Copy(name);
            LONG answer = -1;
            EXPECT_EQ(site->ReleaseName(text.get(), &answer), S_OK);
        };
        // These calls build on one another, so their order matters. first goes from Pump to PUMP
        // to Valve, and second can have the name only after the last of these steps and the
        // release of PUMP.
        EXPECT_TRUE(reserve(first, u"Pump"));
        EXPECT_FALSE(reserve(second, u"PUMP")) << "a sibling holds it, whatever the case";
        EXPECT_TRUE(reserve(cousin, u"pump")) << "names are unique among siblings only";
        EXPECT_FALSE(reserve(second, u"system")) << "the host keeps it";
        EXPECT_FALSE(reserve(second, u"")) << "no empty name";
        // A change of case keeps the name: the old spelling handed back frees nothing.
        EXPECT_TRUE(reserve(first, u"PUMP"));
        release(first, u"Pump");
        EXPECT_FALSE(reserve(second, u"pump"));
        // Renamed, the old name is free again.
        EXPECT_TRUE(reserve(first, u"Valve"));
        release(first, u"PUMP");
        // cousin still holds the same name under Other at this point, which does not stand in the
        // way.
        EXPECT_TRUE(reserve(second, u"Pump"));
        // The name is kept in the spelling that was granted, and the refused attempts before it
        // have left no trace on the item.
        EXPECT_EQ(ReferenceHost::ReservedName(second), u"Pump");
    }
    EXPECT_EQ(host.OutstandingReferences(), 0);
}

TEST_F(ReferenceHostTest, AnswersSettingsPortsAndItemsFromTheFacts)
{
    // The facts get different values (4, 150 and 16), so an answer taken from the wrong one would
    // show.
    facts_.platform = 4;
    facts_.millisecondForm = 150;
    facts_.registerCount = 16;
    facts_.ports = {{"COM1", true}, {"COM2", false}};
    facts_.protocolName = "Modbus";
    ReferenceHost host(facts_);
    HostItem& channel = host.AddItem(nullptr, u"Line", false, std::nullopt);
    // 32 is this device's own register count, read back below in place of the host's 16. Plain
    // passes std::nullopt and so gets the 16.
    HostItem& device = host.AddItem(&channel, u"Drive", true, 32);
    HostItem& plain = host.AddItem(&channel, u"Plain", false, std::nullopt);
    {
        IUnknown* site = ReferenceHost::Site(device);
        Variant value;
        Variant status;
        // The platform fact comes back as a one-byte VT_UI1, with a separate status Variant that
        // is 0 here.
        ASSERT_EQ(Query<IHaxMloHostSettings>(site)->GetSetting(3, 0, 5, &value, &status), S_OK);
        EXPECT_EQ(value.vt, VT_UI1);
        EXPECT_EQ(value.bVal, 4);
        EXPECT_EQ(status.bVal, 0);
        // With 4 in place of 5 as the third argument, the same call yields the millisecond form,
        // read from the 32-bit member.
        ASSERT_EQ(Query<IHaxMloHostSettings>(site)->GetSetting(3, 0, 4, value.Out(), status.Out()), S_OK);
        EXPECT_EQ(value.ulVal, 150U);

        ULONG count = 0;
        Query<IHaxMloHostDeviceAddressing>(site)->GetRegisterCount(0, &count);
        EXPECT_EQ(count, 32U) << "the device's own count";
        Query<IHaxMloHostDeviceAddressing>(ReferenceHost::Site(plain))->GetRegisterCount(0, &count);
        EXPECT_EQ(count, 16U) << "the host's count";

        ComPtr<IHaxMloHostPorts> ports = Query<IHaxMloHostPorts>(site);
        Bstr name = Bstr::Copy(u"COM2");
        // GetPortId takes the address of a BSTR, so the raw pointer goes into a local variable
        // while name keeps owning the string.
        BSTR nameArg = name.get();
        LONG id = 0;
        ASSERT_EQ(ports->GetPortId(&nameArg, &id), S_OK);
        EXPECT_EQ(id, 2);
        Bstr text;
        // The id leads back to a text that IsPortUsable understands. Its answer of 0 matches the
        // false given with COM2 in the facts.
        ASSERT_EQ(ports->GetPortText(id, 0, text.Out()), S_OK);
        LONG usable = -1;
        Query<IHaxMloHostPortAccess>(site)->IsPortUsable(text.get(), &usable);
        EXPECT_EQ(usable, 0);
        Variant names;
        Variant ids;
        ASSERT_EQ(ports->GetPortList(&names, &ids), S_OK);
        // VT_ARRAY is a flag combined with the element type, so this stands for a SafeArray of
        // strings.
        EXPECT_EQ(names.vt, VT_ARRAY | VT_BSTR);

        Bstr protocol;
        ASSERT_EQ(Query<IHaxMloHostChannel>(site)->GetChannelText(9, protocol.Out()), S_OK);
        EXPECT_EQ(protocol.view(), u"Modbus");

        // The item list: names and identifiers, and each item's numbered properties.
        ComPtr<IUnknown> listObject;
        ASSERT_EQ(Query<IHaxMloHostChannel>(site)->GetItemList(listObject.Out()), S_OK);
        ComPtr<IHaxMloHostItemList> list = Query<IHaxMloHostItemList>(listObject.get());
        ASSERT_EQ(list->GetItemNamesAndIds(names.Out(), ids.Out()), S_OK);
        // The array counts from 0 and follows the order in which the channel's items were added:
        // Drive is element 0 and Plain is element 1.
        LONG index = 1;
        Bstr second;
        // SafeArrayGetElement hands out a copy of the string, so second owns its text apart from
        // the array in names.
        SafeArrayGetElement(names.parray, &index, second.Out());
        EXPECT_EQ(second.view(), u"Plain");
        ComPtr<IUnknown> item;
        // The item is selected by its identifier, not by its position in the list.
        ASSERT_EQ(list->GetItem(ReferenceHost::ItemId(device), item.Out()), S_OK);
        ComPtr<IUnknown> follow;
        ASSERT_EQ(Query<IHaxMloHostItemProperties>(item.get())->GetPropertyObject(8, follow.Out()), S_OK);
        ComPtr<IHaxMloProperty> followSwitch;
        ASSERT_EQ(follow->QueryInterface(IID_IHaxMloProperty, followSwitch.OutVoid()), S_OK);
        Variant on;
        followSwitch->GetValue(&on);
        EXPECT_EQ(on.vt, VT_BOOL);
        // Matches the true passed to AddItem for Drive. VARIANT_TRUE is -1, so a comparison with 1
        // would fail.
        EXPECT_EQ(on.boolVal, VARIANT_TRUE);
        ComPtr<IUnknown> missing;
        // An index that the item does not have is answered with an error, not with success and a
        // null object.
        EXPECT_EQ(Query<IHaxMloHostItemProperties>(item.get())->GetPropertyObject(16, missing.Out()), DISP_E_BADINDEX);
    }
    EXPECT_EQ(host.OutstandingReferences(), 0);
}

TEST_F(ReferenceHostTest, PropertyObjectsAttachAndNotifyThroughTheSite)
{
    PropertyCatalogue catalogue;
    std::string error;
    ASSERT_EQ(catalogue.Load({}, &error), S_OK) << error;
    const PropertyClass* deadband = catalogue.Find(u"deadband");
    ASSERT_NE(deadband, nullptr);
    EXPECT_TRUE(deadband->fullInterface);
    ReferenceHost host(facts_);
    HostItem& item = host.AddItem(nullptr, u"Line", false, std::nullopt);
    {
        ComPtr<IHaxMloPropertyBase> object;
        ASSERT_EQ(catalogue.Create(*deadband, &object), S_OK);
        // Create hands back the base interface, so the full one, which has SetValueAndNotify, is
        // queried from the object.
        ComPtr<IHaxMloProperty> property;
        ASSERT_EQ(object->QueryInterface(IID_IHaxMloProperty, property.OutVoid()), S_OK);
        // The index is set before the object is attached. The notification below carries the same
        // number, which tells the host which property of the item has changed.
        property->SetIndex(static_cast<ULONG>(deadband->number));
        // Attaching to the site leaves one registration with the host, which Terminate has to take
        // away again.
        ASSERT_EQ(property->Initialize(ReferenceHost::Site(item)), S_OK);
        EXPECT_EQ(host.Registrations(), 1);
        Variant value;
        value.vt = VT_UI1;
        value.bVal = 42;
        Variant status;
        // The value goes in as a one-byte 42 and reaches the host as the text "42", together with
        // the item's identifier and the property's index.
        ASSERT_EQ(property->SetValueAndNotify(&value, &status), S_OK);
        ASSERT_EQ(host.Notifications().size(), 1U);
        EXPECT_EQ(host.Notifications()[0].itemId, ReferenceHost::ItemId(item));
        EXPECT_EQ(host.Notifications()[0].index, static_cast<ULONG>(deadband->number));
        EXPECT_EQ(host.Notifications()[0].value, u"42");
        // The object is detached while its pointers are still held; the counts after the block
        // check that neither a registration nor a reference is left.
        property->Terminate();
    }
    EXPECT_EQ(host.Registrations(), 0);
    EXPECT_EQ(host.OutstandingReferences(), 0);
}

TEST_F(ReferenceHostTest, AConfigurationRunsThroughTheServedClasses)
{
    const RunResult result = Run(R"([host]
platform = 1
millisecond-form = 150
[host.addresses]
first = 1
last = 49999
[host.platform-masks]
LatchData = 6

[[channel]]
name = "Line"
properties = ['Timeout="1500"', 'LatchData="True"']
  [[channel.device]]
  name = "Drive"
  properties = ['StartAddress="40001"', 'EndAddress="60000"', 'Enabled="off"', 'Version="99"']
)");
    EXPECT_EQ(result.lines, 6U);
    // Of the six lines, EndAddress and Version are refused, which leaves four. LatchData is among
    // those four although it also has a finding, so accepted and findings do not add up to lines.
    EXPECT_EQ(result.accepted, 4U);
    ASSERT_EQ(result.findings.size(), 3U);
    EXPECT_EQ(result.findings[0].kind, Finding::Kind::NotApplicable);
    EXPECT_EQ(result.findings[0].key, "LatchData");
    // 60000 lies above last = 49999, while StartAddress with 40001 lies within 1 to 49999 and
    // gives no finding.
    EXPECT_EQ(result.findings[1].key, "EndAddress") << "the host's address range decides";
    EXPECT_EQ(result.findings[1].status, 129);
    // An item is named by its path from the channel down, joined with a slash.
    EXPECT_EQ(result.findings[1].item, "Line/Drive");
    EXPECT_EQ(result.findings[2].key, "Version");
    // Timeout stays a millisecond count, LatchData is kept although hidden,
    // Enabled is written in its canonical form.
    ASSERT_EQ(result.rewrites.size(), 1U);
    // "off" is taken as a spelling of False. Lines that need no change get no entry, hence the
    // single rewrite.
    EXPECT_EQ(result.rewrites[0].text, "Enabled=\"False\"");
}

TEST_F(ReferenceHostTest, AFollowerNamesItsMasterAmongItsSiblings)
{
    // The devices cover three cases: Press is the master, Follower names it in lower case, and
    // Alone names it correctly but has no follows-master entry.
    const RunResult result = Run(R"([host]
platform = 1
millisecond-form = 250
[host.redundancy]
devices = 2
master-following = true

[[channel]]
name = "Line"
  [[channel.device]]
  name = "Press"
  properties = ['RedundancyType="master/following"']
  [[channel.device]]
  name = "Follower"
  follows-master = true
  properties = ['MasterAccessPath="press"']
  [[channel.device]]
  name = "Alone"
  properties = ['MasterAccessPath="Press"']
)");
    // The streamed reason is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(result.findings.empty()) << result.findings.front().reason;
    // The follower's master is written by the name the host gives it; the
    // item that follows no master stores none.
    ASSERT_EQ(result.rewrites.size(), 3U);
    EXPECT_EQ(result.rewrites[0].text, "RedundancyType=\"Master/Following\"");
    // The line said "press". The match ignores case, and the rewrite takes over the sibling's own
    // spelling.
    EXPECT_EQ(result.rewrites[1].text, "MasterAccessPath=\"Press\"");
    // std::nullopt means that the line is left out, as opposed to replaced by another text.
    EXPECT_EQ(result.rewrites[2].text, std::nullopt);
}

TEST_F(ReferenceHostTest, AMasterNameThatMatchesNoSiblingIsReportedAndKept)
{
    // "Pres" is one letter short of the sibling's name, which shows that a partial match is not
    // enough.
    const RunResult result = Run(R"([host]
platform = 1
millisecond-form = 250
[host.redundancy]
devices = 2
master-following = true

[[channel]]
name = "Line"
  [[channel.device]]
  name = "Press"
  [[channel.device]]
  name = "Follower"
  follows-master = true
  properties = ['MasterAccessPath="Pres"']
)");
    ASSERT_EQ(result.findings.size(), 1U);
    EXPECT_EQ(result.findings[0].kind, Finding::Kind::Rejected);
    EXPECT_EQ(result.findings[0].item, "Line/Follower");
    // The reason quotes the name as the line has it, so that it can be found in the configuration.
    EXPECT_EQ(result.findings[0].reason, "names no master: no item beside it is called \"Pres\"");
    EXPECT_EQ(result.accepted, 0U);
    EXPECT_TRUE(result.rewrites.empty()) << "the line stays as written";
}

TEST_F(ReferenceHostTest, ALineTheObjectDoesNotStoreIsLeftOutOnlyWhenNothingIsLost)
{
    // The first build's configuration-only switch writes no assignment text.
    const ModuleChoice v1 = ParseModuleChoice(InstalledModulePath(1));
    const RunResult result = Run("[host]\nplatform = 1\nmillisecond-form = 250\n[[channel]]\nname = \"L\"\n"
                                 "properties = ['ConfigurationOnly=\"1\"']\n"
                                 "[[channel]]\nname = \"M\"\nproperties = ['ConfigurationOnly=\"0\"']\n",
                                 v1);
    EXPECT_TRUE(result.findings.empty()) << result.findings.front().reason;
    // True differs from a new object's False and stays as written; False
    // is the default and is left out.
    ASSERT_EQ(result.rewrites.size(), 1U);
    EXPECT_EQ(result.rewrites[0].span.line, 9U);
    EXPECT_EQ(result.rewrites[0].text, std::nullopt);
}

TEST_F(ReferenceHostTest, AModuleFileServesWithoutTheRegistry)
{
    PropertyCatalogue catalogue;
    std::string error;
    ASSERT_EQ(catalogue.Load(ParseModuleChoice(InstalledModulePath(2)), &error), S_OK) << error;
    EXPECT_NE(catalogue.Find(u"Timeout"), nullptr);
    // Carries the choice of a module file through a whole run, beyond the lone Load above: the
    // Retries line with 101 must come back as Rejected.
    const RunResult result = Run("[host]\nplatform = 1\nmillisecond-form = 250\n[[channel]]\nname = \"L\"\n"
                                 "properties = ['Retries=\"101\"']\n",
                                 ParseModuleChoice(InstalledModulePath(2)));
    ASSERT_EQ(result.findings.size(), 1U);
    EXPECT_EQ(result.findings[0].kind, Finding::Kind::Rejected);

    // A path without a file gives its own HRESULT and a readable text in error, the same string
    // that the successful Load above was given.
    PropertyCatalogue missing;
    EXPECT_EQ(missing.Load(ParseModuleChoice("/no/such/module.dll"), &error), CO_E_DLLNOTFOUND);
    EXPECT_NE(error.find("does not exist"), std::string::npos);
}

} // namespace
} // namespace corvane::host::reference
