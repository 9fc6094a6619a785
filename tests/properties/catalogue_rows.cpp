// Every catalogue class against its row: identity, default value, status,
// display and help attributes, flags, ranges, durations and choices.
#include "tests/properties/catalogue_rows.h"

#include "properties/property_classes.h"
#include "tests/support/fake_host.h"
#include "tests/support/test_bases.h"

#include <corvane/core/base_interfaces.h>

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace corvane::properties::classtest {

namespace {

const ExpectedRow kRows[] = {
    // clang-format off
    {"CorvaneNameProperty", &Construct<CorvaneNameProperty>, u"MloName", VT_BSTR, u"", 0, 129, 0, 19, 40, 1009, 99, false, true, Kind::Plain, 0, 0, 0, 0, Choices::None},
    {"CorvaneRetryProperty", &Construct<CorvaneRetryProperty>, u"Retries", VT_UI1, u"", 0, 0, 0, 45, 46, 1107, 116, false, true, Kind::Range, 0, 100, 0, 0, Choices::None},
    {"CorvanePortNameProperty", &Construct<CorvanePortNameProperty>, u"Port", VT_BSTR, u"", 0, 129, 129, 41, 42, 1105, 116, false, true, Kind::Plain, 0, 0, 0, 0, Choices::None},
    {"CorvanePriorityProperty", &Construct<CorvanePriorityProperty>, u"Priority", VT_UI1, u"", 1, 0, 0, 43, 44, 1108, 331, false, true, Kind::Range, 1, 10, 0, 0, Choices::None, true},
    {"CorvaneIpAddressProperty", &Construct<CorvaneIpAddressProperty>, u"IpAddress", VT_BSTR, u"0.0.0.0", 0, 129, 0, 7, 6, 0, 362, false, true, Kind::Plain, 0, 0, 0, 0, Choices::None},
    {"CorvaneDistributionProperty", &Construct<CorvaneDistributionProperty>, u"DispatchProgramId", VT_BSTR, u"", 0, 129, 129, 36, 37, 0, 0, true, false, Kind::ProgId, 0, 0, 0, 0, Choices::None},
    {"CorvaneSamplingPlanProperty", &Construct<CorvaneSamplingPlanProperty>, u"SamplingPlanProgId", VT_BSTR, u"", 0, 129, 129, 47, 48, 0, 116, true, false, Kind::ProgId, 0, 0, 0, 0, Choices::None},
    {"CorvaneDispatchProperty", &Construct<CorvaneDispatchProperty>, u"DispatchProgId", VT_BSTR, u"", 0, 129, 129, 34, 35, 0, 116, true, false, Kind::ProgId, 0, 0, 0, 0, Choices::None},
    {"CorvaneIPPortProperty", &Construct<CorvaneIPPortProperty>, u"IPPort", VT_UI4, u"", 0, 129, 0, 38, 39, 0, 362, false, true, Kind::Plain, 0, 0, 0, 0, Choices::None},
    {"StartAddressProperty", &Construct<StartAddressProperty>, u"StartAddress", VT_BSTR, u"", 0, 129, 129, 55, 56, 0, 116, false, true, Kind::Plain, 0, 0, 0, 0, Choices::None},
    {"EndAddressProperty", &Construct<EndAddressProperty>, u"EndAddress", VT_BSTR, u"", 0, 129, 129, 27, 28, 0, 116, false, true, Kind::Plain, 0, 0, 0, 0, Choices::None},
    {"DeadbandProperty", &Construct<DeadbandProperty>, u"Deadband", VT_UI1, u"", 0, 0, 0, 211, 212, 1180, 0, false, true, Kind::Range, 0, 100, 0, 0, Choices::None},
    {"NumberOfRegistersProperty", &Construct<NumberOfRegistersProperty>, u"NumberOfRegisters", VT_UI4, u"", 1, 0, 0, 25, 26, 0, 116, false, true, Kind::Range, 1, 1, 0, 0, Choices::None},
    {"DescriptionProperty", &Construct<DescriptionProperty>, u"Description", VT_BSTR, u"", 0, 129, 0, 21, 22, 1010, 99, false, true, Kind::Plain, 0, 0, 0, 0, Choices::None},
    {"VersionProperty", &Construct<VersionProperty>, u"Version", VT_UI4, u"", 100, 0, 0, 62, 63, 0, 116, false, false, Kind::Range, 100, 4000000000u, 0, 0, Choices::None},
    {"HmiPlatformProperty", &Construct<HmiPlatformProperty>, u"HmiPlatform", VT_UI1, u"", 0, 0, 0, 250, 249, 1100, 0, true, true, Kind::Plain, 0, 0, 0, 0, Choices::HmiPlatform, false, u""},
    {"DeviceProtocolProperty", &Construct<DeviceProtocolProperty>, u"DeviceProtocol", VT_BSTR, u"", 0, 0, 0, 258, 257, 1175, 0, true, false, Kind::Plain, 0, 0, 0, 0, Choices::None, false, u"", kDefinitionFromHost},
    {"ProtocolName", &Construct<ProtocolName>, u"ProtocolName", VT_BSTR, u"", 0, 0, 0, 255, 259, 1104, 116, true, true, Kind::Plain, 0, 0, 0, 0, Choices::None, false, u"", kDefinitionFromHost},
    {"MACAddressProperty", &Construct<MACAddressProperty>, u"MACAddress", VT_BSTR, u"", 0, 129, 0, 237, 238, 1165, 118, false, true, Kind::Plain, 0, 0, 0, 0, Choices::None},
    {"ForceNetworkInterfaceProperty", &Construct<ForceNetworkInterfaceProperty>, u"ForceNetworkInterface", VT_BOOL, u"", 0, 129, 0, 239, 240, 1166, 118, false, true, Kind::Switch, 0, 0, 0, 0, Choices::Switch},
    {"ModeAddress", &Construct<ModeAddress>, u"ModeAddress", VT_BSTR, u"", 0, 0, 129, 340, 341, 0, 331, false, true, Kind::ModeAddress, 0, 0, 0, 0, Choices::None, false, u"", kNeedsComponent},
    {"WriteTypeProperty", &Construct<WriteTypeProperty>, u"WriteTypeProperty", VT_UI1, u"", 0, 0, 0, 355, 356, 1174, 0, false, true, Kind::Plain, 0, 0, 0, 0, Choices::WriteType},
    {"CorvaneTimeoutProperty", &Construct<CorvaneTimeoutProperty>, u"Timeout", VT_BSTR, u"1", 0, 0, 0, 51, 52, 1106, 116, false, true, Kind::Duration, 0, 0, 1000, 1000, Choices::None},
    {"PollRateProperty", &Construct<PollRateProperty>, u"PrimaryPollRate", VT_BSTR, u"5", 0, 0, 0, 31, 32, 1125, 116, false, true, Kind::Duration, 0, 0, 5000, 5000, Choices::None},
    {"SecondaryPollRateProperty", &Construct<SecondaryPollRateProperty>, u"SecondaryPollRate", VT_BSTR, u"5:00", 0, 0, 0, 53, 54, 1126, 116, false, true, Kind::Duration, 0, 0, 300000, 300000, Choices::None},
    {"PhaseProperty", &Construct<PhaseProperty>, u"Phase", VT_BSTR, u"00", 0, 0, 0, 29, 30, 1124, 116, false, true, Kind::Duration, 0, 0, 0, 0, Choices::None},
    {"UpdateRateProperty", &Construct<UpdateRateProperty>, u"PollRate", VT_BSTR, u"1", 0, 0, 0, 241, 242, 1125, 0, false, true, Kind::Duration, 0, 0, 0, 1000, Choices::None},
    {"AccessTimeProperty", &Construct<AccessTimeProperty>, u"AccessTime", VT_BSTR, u"5:00", 0, 0, 0, 244, 243, 1176, 0, false, true, Kind::Duration, 0, 0, 0, 300000, Choices::None},
    {"CorvaneConnectTimeoutProperty", &Construct<CorvaneConnectTimeoutProperty>, u"ConnectTimeout", VT_BSTR, u"1", 0, 0, 0, 318, 319, 1112, 116, false, true, Kind::Duration, 0, 0, 1000, 1000, Choices::None},
    {"CorvaneReconnectTimerProperty", &Construct<CorvaneReconnectTimerProperty>, u"ReconnectTimer", VT_BSTR, u"0", 0, 0, 0, 316, 317, 1113, 116, false, true, Kind::Duration, 0, 0, 0, 0, Choices::None},
    {"HeartbeatTimer", &Construct<HeartbeatTimer>, u"HeartbeatTimer", VT_BSTR, u"2:00", 0, 0, 0, 335, 334, 0, 331, false, true, Kind::Duration, 0, 0, 0, 120000, Choices::None},
    {"RedundancyType", &Construct<RedundancyType>, u"RedundancyType", VT_UI4, u"", 0, 0, 0, 337, 336, 0, 331, false, true, Kind::Plain, 0, 0, 0, 0, Choices::None, true, u"RedundancyType=\"Primary/Backup\""},
    {"MasterAccessPath", &Construct<MasterAccessPath>, u"MasterAccessPath", VT_UI4, u"", 0, 0, 0, 342, 343, 0, 331, false, true, Kind::Plain, 0, 0, 0, 0, Choices::None, true, u""},
    {"CableRedundant", &Construct<CableRedundant>, u"CableRedundant", VT_BOOL, u"", 0, 0, 0, 330, 329, 0, 331, false, true, Kind::Switch, 0, 0, 0, 0, Choices::Switch, true},
    {"CollectDataNoMaster", &Construct<CollectDataNoMaster>, u"CollectDataNoMaster", VT_BOOL, u"", 0, 0, 0, 333, 332, 0, 331, false, true, Kind::Switch, 0, 0, 0, 0, Choices::Switch, true},
    {"WritesAppliedTo", &Construct<WritesAppliedTo>, u"WritesAppliedTo", VT_BOOL, u"", 0, 0, 0, 339, 338, 0, 331, false, true, Kind::Switch, 0, 0, 0, 0, Choices::WritesAppliedTo, true},
    {"CorvaneConfigurationOnlyProperty", &Construct<CorvaneConfigurationOnlyProperty>, u"ConfigurationOnly", VT_BOOL, u"", 0, 0, 0, 20, 33, 0, 116, true, true, Kind::Switch, 0, 0, 0, 0, Choices::Switch},
    {"CorvaneSharedProperty", &Construct<CorvaneSharedProperty>, u"Shared", VT_BOOL, u"", 0, 129, 0, 49, 50, 0, 362, false, true, Kind::Switch, 0, 0, 0, 0, Choices::Switch},
    {"CorvaneSimulationModeProperty", &Construct<CorvaneSimulationModeProperty>, u"SimulationMode", VT_BOOL, u"", 0, 0, 0, 11, 10, 1103, 116, false, true, Kind::Switch, 0, 0, 0, 0, Choices::Switch},
    {"UseSecondaryPollRateProperty", &Construct<UseSecondaryPollRateProperty>, u"UseSecondaryPollRate", VT_BOOL, u"", 0, 0, 0, 57, 58, 1127, 116, false, true, Kind::Switch, 0, 0, 0, 0, Choices::Switch},
    {"DisableOutputsProperty", &Construct<DisableOutputsProperty>, u"DisableOutputs", VT_BOOL, u"", 0, 0, 0, 246, 245, 1179, 0, false, true, Kind::Switch, 0, 0, 0, 0, Choices::Switch},
    {"EnabledProperty", &Construct<EnabledProperty>, u"Enabled", VT_BOOL, u"", 0, 0, 0, 23, 24, 1014, 99, false, true, Kind::Switch, 0, 0, 0, 0, Choices::Switch},
    {"ScanPlcVariables", &Construct<ScanPlcVariables>, u"ScanPlcVariables", VT_BOOL, u"", 0, 0, 0, 209, 210, 1110, 0, false, true, Kind::Switch, 0, 0, 0, 0, Choices::Switch},
    {"LatchDataProperty", &Construct<LatchDataProperty>, u"LatchData", VT_BOOL, u"", 0, 0, 0, 248, 247, 1178, 0, false, true, Kind::Switch, 0, 0, 0, 0, Choices::Switch},
    // clang-format on
};

} // namespace

void PrintTo(const ExpectedRow& row, std::ostream* out)
{
    *out << row.className;
}

std::span<const ExpectedRow> ExpectedCatalogue()
{
    return kRows;
}

namespace {

std::vector<Choice> ExpectedChoices(Choices set)
{
    switch (set) {
    case Choices::Switch:
        return {{u"", VT_BOOL, VARIANT_TRUE}, {u"", VT_BOOL, VARIANT_FALSE}};
    case Choices::WriteType:
        return {{u"", VT_UI1, 0}, {u"", VT_UI1, 1}, {u"", VT_UI1, 2}};
    case Choices::WritesAppliedTo:
        // The second value is the number 1, not VARIANT_TRUE.
        return {{u"", VT_BOOL, 0}, {u"", VT_BOOL, 1}};
    case Choices::HmiPlatform:
        return {
            {u"StandAlone", VT_UI1, 0}, {u"uLex", VT_UI1, 1}, {u"NORTHGLASS", VT_UI1, 2}, {u"FieldStudio", VT_UI1, 4}};
    case Choices::None:
        break;
    }
    return {};
}

// The base interface each kind answers; the others must be refused.
const IID* BaseInterface(Kind kind)
{
    switch (kind) {
    case Kind::Range:
        return &IID_IHaxMloRangeProperty;
    case Kind::Duration:
        return &IID_IHaxMloDurationProperty;
    case Kind::Switch:
        return &IID_IHaxMloSwitchProperty;
    case Kind::ProgId:
        return &IID_IHaxMloProgIdProperty;
    case Kind::ModeAddress:
        return &IID_IHaxMloModeAddressBase;
    case Kind::Plain:
        break;
    }
    return nullptr;
}

ULONG MillisecondsOf(IHaxMloProperty* property)
{
    ComPtr<IHaxMloDurationProperty> duration;
    EXPECT_EQ(property->QueryInterface(IID_IHaxMloDurationProperty, duration.OutVoid()), S_OK);
    ULONG milliseconds = 0xDEADBEEF;
    if (duration) {
        EXPECT_EQ(duration->GetMilliseconds(&milliseconds), S_OK);
    }
    return milliseconds;
}

// Each class is also checked to free every platform block it allocated.
class CatalogueClassTest : public test::AllocationCheckedTest, public ::testing::WithParamInterface<ExpectedRow> {
protected:
    void SetUp() override
    {
        AllocationCheckedTest::SetUp();
        CreatedProperty created = CreateForRow(GetParam());
        property_ = std::move(created.property);
        marker_ = created.marker;
        ASSERT_TRUE(property_);
    }
    void TearDown() override
    {
        property_.Reset();
        AllocationCheckedTest::TearDown();
    }

    ComPtr<IHaxMloProperty> property_;
    IID marker_ = GUID_NULL;
};

TEST_P(CatalogueClassTest, DefinitionHoldsKeyNameDefaultAndStatus)
{
    const ExpectedRow& row = GetParam();
    Variant key;
    Variant value;
    Variant status;
    // A definition from the host is read from a host that answers the empty text.
    test::FakeHost host;
    const bool fromHost = (row.departures & kDefinitionFromHost) != 0;
    if (fromHost) {
        EXPECT_EQ(property_->GetDefinition(&key, &value, &status), E_FAIL);
        EXPECT_EQ(key.vt, VT_EMPTY);
        ASSERT_EQ(property_->Initialize(host.Site()), S_OK);
    }
    ASSERT_EQ(property_->GetDefinition(&key, &value, &status), S_OK);
    ASSERT_EQ(key.vt, VT_BSTR);
    EXPECT_EQ(TextOf(key), row.keyName);
    ASSERT_EQ(value.vt, row.type);
    switch (row.type) {
    case VT_BSTR:
        // An empty default is an empty text, not a null one.
        ASSERT_NE(value.bstrVal, nullptr);
        EXPECT_EQ(TextOf(value), row.text);
        break;
    case VT_UI1:
        EXPECT_EQ(value.bVal, row.number);
        break;
    case VT_UI4:
        EXPECT_EQ(value.ulVal, row.number);
        break;
    case VT_BOOL:
        EXPECT_EQ(value.boolVal, row.number);
        break;
    default:
        ADD_FAILURE() << "unexpected type " << row.type;
    }
    ASSERT_EQ(status.vt, VT_UI1);
    EXPECT_EQ(status.bVal, row.status);
    if (fromHost) {
        property_->Terminate();
        property_.Reset();
        host.ExpectAllReleased();
    }
}

TEST_P(CatalogueClassTest, AttributesFollowTheRow)
{
    const ExpectedRow& row = GetParam();
    // Every display-name id is set, so the display name is its (empty) text.
    for (LONG code : {AttrDisplayName, AttrDescription, AttrCategory}) {
        AttributeAnswer answer = GetAttribute(property_.get(), code);
        EXPECT_EQ(answer.hr, S_OK) << code;
        EXPECT_EQ(answer.first.vt, VT_BSTR) << code;
        EXPECT_EQ(TextOf(answer.first), u"") << code;
    }
    AttributeAnswer helpFile = GetAttribute(property_.get(), AttrHelpFile);
    EXPECT_EQ(helpFile.hr, S_OK);
    EXPECT_EQ(TextOf(helpFile.first), u"Quillmark.chm");

    AttributeAnswer help = GetAttribute(property_.get(), AttrHelpContext);
    EXPECT_EQ(help.hr, S_OK);
    EXPECT_EQ(help.first.vt, VT_UINT);
    EXPECT_EQ(help.first.uintVal, row.helpContext);

    AttributeAnswer classFlag = GetAttribute(property_.get(), AttrClassFlag);
    EXPECT_EQ(classFlag.hr, S_OK);
    EXPECT_EQ(classFlag.first.vt, VT_BOOL);
    EXPECT_EQ(classFlag.first.boolVal, row.classFlag ? VARIANT_TRUE : VARIANT_FALSE);

    // Platform mask 0: the default answers without the host, unless the
    // host alone decides.
    AttributeAnswer applicable = GetAttribute(property_.get(), AttrApplicable);
    if (row.asksHost) {
        EXPECT_EQ(applicable.hr, E_FAIL);
        EXPECT_EQ(applicable.first.vt, VT_EMPTY);
    } else {
        EXPECT_EQ(applicable.hr, S_OK);
        EXPECT_EQ(applicable.first.vt, VT_BOOL);
        EXPECT_EQ(applicable.first.boolVal, row.applicable ? VARIANT_TRUE : VARIANT_FALSE);
    }

    AttributeAnswer index = GetAttribute(property_.get(), AttrIndex);
    EXPECT_EQ(index.first.vt, VT_UI4);
    EXPECT_EQ(index.first.ulVal, 0xFFFFFFFFu);

    AttributeAnswer hostFlag = GetAttribute(property_.get(), AttrHostFlag);
    EXPECT_EQ(hostFlag.first.boolVal, VARIANT_FALSE);

    AttributeAnswer mask = GetAttribute(property_.get(), AttrPlatformMask);
    EXPECT_EQ(mask.first.vt, VT_UI2);
    EXPECT_EQ(mask.first.uiVal, 0);

    AttributeAnswer note = GetAttribute(property_.get(), AttrHostNote);
    EXPECT_EQ(note.first.boolVal, VARIANT_FALSE);
    EXPECT_EQ(note.second.vt, VT_BSTR);
    EXPECT_EQ(TextOf(note.second), u"");
}

TEST_P(CatalogueClassTest, ChoicesFollowTheRow)
{
    const ExpectedRow& row = GetParam();
    if (row.choices == Choices::None) {
        EXPECT_EQ(GetAttribute(property_.get(), AttrChoices).hr, E_FAIL);
    }
    EXPECT_EQ(ReadChoices(property_.get()), ExpectedChoices(row.choices));
}

TEST_P(CatalogueClassTest, AnswersItsInterfaces)
{
    const ExpectedRow& row = GetParam();
    const IID* answered[] = {&IID_IUnknown, &IID_IHaxMloPropertyBase, &IID_IHaxMloProperty, &marker_};
    for (const IID* iid : answered) {
        ComPtr<IUnknown> answer;
        EXPECT_EQ(property_->QueryInterface(*iid, answer.OutVoid()), S_OK);
    }
    const IID* own = BaseInterface(row.kind);
    for (Kind kind : {Kind::Range, Kind::Duration, Kind::Switch, Kind::ProgId, Kind::ModeAddress}) {
        const IID* base = BaseInterface(kind);
        ComPtr<IUnknown> answer;
        EXPECT_EQ(property_->QueryInterface(*base, answer.OutVoid()), base == own ? S_OK : E_NOINTERFACE);
    }
}

TEST_P(CatalogueClassTest, RangeAndMillisecondsFollowTheRow)
{
    const ExpectedRow& row = GetParam();
    if (row.kind == Kind::Range) {
        ComPtr<IHaxMloRangeProperty> range;
        ASSERT_EQ(property_->QueryInterface(IID_IHaxMloRangeProperty, range.OutVoid()), S_OK);
        LONG minimum = -1;
        LONG maximum = -1;
        ULONG type = 0;
        ASSERT_EQ(range->GetRange(&minimum, &maximum, &type), S_OK);
        EXPECT_EQ(static_cast<ULONG>(minimum), row.rangeMin);
        EXPECT_EQ(static_cast<ULONG>(maximum), row.rangeMax);
        EXPECT_EQ(type, row.type);
    }
    if (row.kind == Kind::Duration) {
        EXPECT_EQ(MillisecondsOf(property_.get()), row.milliseconds);
    }
}

// Platform mask 0: every class stores its default, applicable or not.
TEST_P(CatalogueClassTest, AssignmentTextOfTheDefault)
{
    const ExpectedRow& row = GetParam();
    std::u16string value(row.text);
    if (row.type == VT_BOOL) {
        value = row.number ? u"True" : u"False";
    } else if (row.type != VT_BSTR) {
        const std::string digits = std::to_string(row.number);
        value.assign(digits.begin(), digits.end());
    }
    Bstr text;
    ASSERT_EQ(property_->GetAssignmentText(text.Out()), S_OK);
    if (row.assignment != nullptr) {
        EXPECT_EQ(text.view(), row.assignment);
        return;
    }
    EXPECT_EQ(text.view(), std::u16string(row.keyName) + u"=\"" + value + u"\"");
}

TEST_P(CatalogueClassTest, InitializeValidatesTheDefaultOnce)
{
    const ExpectedRow& row = GetParam();
    test::FakeHost host;
    ASSERT_EQ(property_->Initialize(host.Site()), (row.departures & kNeedsComponent) != 0 ? E_FAIL : S_OK);
    EXPECT_EQ(StatusByte(property_.get()), row.statusAttached);
    if (row.kind == Kind::Duration) {
        EXPECT_EQ(MillisecondsOf(property_.get()), row.millisecondsAttached);
    }
    // An empty address is refused without asking the host.
    EXPECT_EQ(host.CallCount("CheckAddress"), 0);
    EXPECT_EQ(property_->Terminate(), S_OK);
    property_.Reset();
    host.ExpectAllReleased();
}

TEST_P(CatalogueClassTest, OnlyConfigurationOnlyAnswersQueryExtraF)
{
    const bool answersZero = std::string_view(GetParam().className) == "CorvaneConfigurationOnlyProperty";
    LONG answer = 7;
    EXPECT_EQ(property_->QueryExtraF(&answer), S_OK);
    EXPECT_EQ(answer, answersZero ? 0 : 7);
    EXPECT_EQ(property_->QueryExtraF(nullptr), E_FAIL);
}

INSTANTIATE_TEST_SUITE_P(EveryClass, CatalogueClassTest, ::testing::ValuesIn(ExpectedCatalogue()), ClassName);

} // namespace

std::string ClassName(const ::testing::TestParamInfo<ExpectedRow>& row)
{
    return row.param.className;
}

} // namespace corvane::properties::classtest
