// The version-1 root and classes: where their rules differ from version 2.
#include "properties/v1/v1_classes.h"
#include "tests/properties/class_test_support.h"
#include "tests/properties/v1_class_list.h"

#include <arpa/inet.h>
#include <cfloat>
#include <gmock/gmock.h>

namespace corvane::properties::v1test {
namespace {

using namespace corvane::properties::v1;
using classtest::BstrValue;
using classtest::kTestMarkerIid;
using classtest::NumberOf;
using classtest::NumberValue;
using classtest::TextOf;
using test::DescribeText;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A root object whose value the test sets directly, accepting every value.
class ValueHolder final : public core::v1::PropertyObject {
public:
    ValueHolder() noexcept { SetKeyName(u"Holder"); }
    void Hold(const VARIANT& value) { ASSERT_EQ(VariantCopy(&Value, &value), S_OK); }
    HRESULT ValidateValue(const VARIANT*, LONG* status) noexcept override
    {
        *status = StatusAccepted;
        return S_OK;
    }
};

struct Definition {
    Variant key;
    Variant value;
    Variant status;
};

Definition Define(IHaxMloPropertyBase* property)
{
    Definition definition;
    EXPECT_EQ(property->GetDefinition(&definition.key, &definition.value, &definition.status), S_OK);
    return definition;
}

BYTE StatusOf(IHaxMloPropertyBase* property)
{
    return Define(property).status.bVal;
}

struct SetAnswer {
    HRESULT hr;
    Variant status;
};

SetAnswer Set(IHaxMloPropertyBase* property, Variant value)
{
    SetAnswer answer{E_FAIL, {}};
    answer.hr = property->SetValueAndNotify(&value, &answer.status);
    return answer;
}

std::u16string AssignmentOf(IHaxMloPropertyBase* property, HRESULT expected = S_OK)
{
    Bstr text;
    EXPECT_EQ(property->GetAssignmentText(text.Out()), expected);
    return std::u16string(text.view());
}

class V1Test : public classtest::HostedPropertyTest<IHaxMloPropertyBase> {
protected:
    template <typename T> void Attach(HRESULT expected = S_OK)
    {
        property_ = Create<T>();
        ASSERT_EQ(property_->Initialize(host_.Site()), expected);
        host_.ClearLog();
    }
};

// The record each class starts with, before and after Initialize.
struct RecordCase {
    const char* name;
    ComPtr<IHaxMloPropertyBase> (*create)();
    const char16_t* keyName;
    VARTYPE vt;
    LONGLONG number; // or the text's length
    BYTE initialStatus;
    BYTE attachedStatus;
    const IID* baseIid;
};

const RecordCase kRecords[] = {
    {"Timeout", &Create<CorvaneTimeoutProperty>, u"Timeout", VT_UI4, 1000, 0, 0, &IID_IHaxMloRangeProperty},
    {"Retry", &Create<CorvaneRetryProperty>, u"Retries", VT_UI1, 0, 0, 0, &IID_IHaxMloRangeProperty},
    {"Priority", &Create<CorvanePriorityProperty>, u"Priority", VT_UI1, 1, 0, 0, &IID_IHaxMloRangeProperty},
    {"IpAddress", &Create<CorvaneIpAddressProperty>, u"IpAddress", VT_BSTR, 0, 2, 2, nullptr},
    {"ConfigurationOnly", &Create<CorvaneConfigurationOnlyProperty>, u"ConfigurationOnly", VT_BOOL, 0, 0, 0,
     &IID_IHaxMloSwitchProperty},
    {"Distribution", &Create<CorvaneDistributionProperty>, u"DispatchProgramId", VT_BSTR, 0, 2, 2,
     &IID_IHaxMloProgIdProperty},
    {"SamplingPlan", &Create<CorvaneSamplingPlanProperty>, u"SamplingPlanProgId", VT_BSTR, 0, 2, 2,
     &IID_IHaxMloProgIdProperty},
    {"Shared", &Create<CorvaneSharedProperty>, u"Shared", VT_BOOL, 0, 2, 0, &IID_IHaxMloSwitchProperty},
    {"SimulationMode", &Create<CorvaneSimulationModeProperty>, u"SimulationMode", VT_BOOL, 0, 0, 0,
     &IID_IHaxMloSwitchProperty},
    {"IPPort", &Create<CorvaneIPPortProperty>, u"IPPort", VT_UI4, 0, 2, 0, nullptr},
};

class V1Records : public V1Test, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(V1Records, StartWithTheirRecordAndAnswerOnlyTheBaseInterfaces)
{
    const RecordCase& c = GetParam();
    property_ = c.create();
    const Definition fresh = Define(property_.get());
    EXPECT_EQ(std::u16string_view(fresh.key.bstrVal), c.keyName);
    ASSERT_EQ(fresh.value.vt, c.vt);
    if (c.vt == VT_BSTR) {
        EXPECT_EQ(SysStringLen(fresh.value.bstrVal), c.number);
    } else {
        EXPECT_EQ(NumberOf(fresh.value), c.number);
    }
    EXPECT_EQ(fresh.status.bVal, c.initialStatus);
    ASSERT_EQ(property_->Initialize(host_.Site()), S_OK);
    EXPECT_EQ(StatusOf(property_.get()), c.attachedStatus);

    ComPtr<IUnknown> answer;
    EXPECT_EQ(property_->QueryInterface(kTestMarkerIid, answer.OutVoid()), S_OK);
    for (const IID* refused : {&IID_IHaxMloProperty, &IID_IHaxMloDurationProperty, &IID_IHaxMloModeAddressBase}) {
        EXPECT_EQ(property_->QueryInterface(*refused, answer.OutVoid()), E_NOINTERFACE);
    }
    for (const IID* base : {&IID_IHaxMloRangeProperty, &IID_IHaxMloSwitchProperty, &IID_IHaxMloProgIdProperty}) {
        EXPECT_EQ(property_->QueryInterface(*base, answer.OutVoid()), base == c.baseIid ? S_OK : E_NOINTERFACE);
    }
}

INSTANTIATE_TEST_SUITE_P(V1, V1Records, ::testing::ValuesIn(kRecords), classtest::CaseName<RecordCase>);

// Text readings of the root: the type of Value decides; numbers saturate
// before the limits apply.
struct ReadingCase {
    const char* name;
    VARTYPE vt;
    const char16_t* text;
    HRESULT hr;
    LONGLONG number; // integers and VT_BOOL
    double real = 0;
};

const ReadingCase kReadings[] = {
    {"ByteBeyond32Bits", VT_UI1, u"4294967297", S_OK, 255},
    {"ByteNegative", VT_UI1, u"-7", S_OK, 0},
    {"WordAbove", VT_UI2, u"70000", S_OK, 65535},
    {"ShortBelow", VT_I2, u"-99999999999", S_OK, -32768},
    {"LongBeyond64Bits", VT_I4, u"99999999999999999999", S_OK, 2147483647},
    {"UnsignedSpacesSignAndTail", VT_UI4, u"  +4294967295xyz", S_OK, 4294967295LL},
    {"NoDigits", VT_I4, u"abc", S_OK, 0},
    {"SwitchOnAnyCase", VT_BOOL, u"oN", S_OK, VARIANT_TRUE},
    {"SwitchMinusOne", VT_BOOL, u"-1", S_OK, VARIANT_TRUE},
    {"SwitchOff", VT_BOOL, u"OFF", S_OK, VARIANT_FALSE},
    {"SwitchOtherWord", VT_BOOL, u"yes", E_FAIL, 0},
    {"FloatZero", VT_R4, u"0", S_OK, 0, -FLT_MIN},
    {"DoubleHuge", VT_R8, u"1e999", S_OK, 0, DBL_MAX},
    {"NoTextForm", VT_DATE, u"1", E_FAIL, 0},
};

class V1Readings : public V1Test, public ::testing::WithParamInterface<ReadingCase> {};

TEST_P(V1Readings, TextToVariantReadsByTheValueType)
{
    const ReadingCase& c = GetParam();
    ValueHolder* holder = new (std::nothrow) ValueHolder();
    property_ = ComPtr<IHaxMloPropertyBase>();
    ASSERT_EQ(holder->InternalQueryInterface(IID_IHaxMloPropertyBase, property_.OutVoid()), S_OK);
    Variant typed;
    typed.vt = c.vt;
    holder->Hold(typed);
    Bstr text = Bstr::Copy(c.text);
    BSTR textPointer = text.get();
    Variant out;
    ASSERT_EQ(holder->TextToVariant(&textPointer, &out), c.hr);
    if (c.hr != S_OK) {
        return;
    }
    ASSERT_EQ(out.vt, c.vt);
    if (c.vt == VT_R4) {
        EXPECT_EQ(out.fltVal, static_cast<float>(c.real));
    } else if (c.vt == VT_R8) {
        EXPECT_EQ(out.dblVal, c.real);
    } else if (c.vt == VT_I2) {
        EXPECT_EQ(out.iVal, c.number);
    } else {
        EXPECT_EQ(NumberOf(out), c.number);
    }
}

INSTANTIATE_TEST_SUITE_P(V1, V1Readings, ::testing::ValuesIn(kReadings), classtest::CaseName<ReadingCase>);

// The assignment text: "True" only for VARIANT_TRUE, texts through the ANSI
// code page and the 260-byte buffer.
struct AssignmentCase {
    const char* name;
    Variant (*value)();
    HRESULT hr;
    const char16_t* text;
};

const AssignmentCase kAssignments[] = {
    {"BoolOneIsFalse", [] { return NumberValue(VT_BOOL, 1); }, S_OK, u"Holder=\"False\""},
    {"BoolTrue", [] { return NumberValue(VT_BOOL, VARIANT_TRUE); }, S_OK, u"Holder=\"True\""},
    {"Real",
     [] {
         Variant v;
         v.vt = VT_R8;
         v.dblVal = 1.5;
         return v;
     },
     S_OK, u"Holder=\"1.500000\""},
    {"Signed", [] { return NumberValue(VT_I1, -5); }, S_OK, u"Holder=\"-5\""},
    {"TextOutsideTheCodePage", [] { return BstrValue(u"a\u4E2D\u00E9"); }, S_OK, u"Holder=\"a?\u00E9\""},
    {"NullText",
     [] {
         Variant v;
         v.vt = VT_BSTR;
         v.bstrVal = nullptr;
         return v;
     },
     S_OK, u"Holder=\"\""},
    {"Text259", [] { return BstrValue(std::u16string(259, u'x')); }, S_OK, nullptr},
    {"Text260", [] { return BstrValue(std::u16string(260, u'x')); }, E_FAIL, nullptr},
    {"NoFormat",
     [] {
         Variant v;
         v.vt = VT_I8;
         return v;
     },
     E_FAIL, nullptr},
};

class V1Assignments : public V1Test, public ::testing::WithParamInterface<AssignmentCase> {};

TEST_P(V1Assignments, AreFormattedAsThisBuildWritesThem)
{
    const AssignmentCase& c = GetParam();
    ValueHolder* holder = new (std::nothrow) ValueHolder();
    ASSERT_EQ(holder->InternalQueryInterface(IID_IHaxMloPropertyBase, property_.OutVoid()), S_OK);
    holder->Hold(c.value());
    const std::u16string text = AssignmentOf(property_.get(), c.hr);
    if (c.text) {
        EXPECT_EQ(text, c.text);
    }
}

INSTANTIATE_TEST_SUITE_P(V1, V1Assignments, ::testing::ValuesIn(kAssignments), classtest::CaseName<AssignmentCase>);

TEST_F(V1Test, NamesMatchInTheAnsiCodePageWithoutRegardToCase)
{
    property_ = Create<CorvaneRetryProperty>();
    for (const auto& [name, hr] : std::initializer_list<std::pair<const char16_t*, HRESULT>>{
             {u"rETRIES", S_OK}, {u"Retry", PROP_E_NAMEMISMATCH}, {u"", PROP_E_NAMEMISMATCH}}) {
        Bstr text = Bstr::Copy(name);
        BSTR pointer = text.get();
        EXPECT_EQ(property_->MatchName(&pointer), hr) << DescribeText(name);
    }
    BSTR none = nullptr;
    EXPECT_EQ(property_->MatchName(&none), E_FAIL);
    EXPECT_EQ(property_->MatchName(nullptr), E_FAIL);
    Bstr name = Bstr::Copy(u"retries");
    Bstr text = Bstr::Copy(u"300");
    BSTR namePointer = name.get();
    BSTR textPointer = text.get();
    Variant parsed;
    ASSERT_EQ(property_->ParseAssignment(&namePointer, &textPointer, &parsed), S_OK);
    EXPECT_EQ(parsed.vt, VT_UI1);
    EXPECT_EQ(parsed.bVal, 255);
}

TEST_F(V1Test, ARejectedValueIsStoredWithStatusTwo)
{
    Attach<CorvaneTimeoutProperty>();
    const SetAnswer above = Set(property_.get(), NumberValue(VT_UI4, 3600001));
    EXPECT_EQ(above.hr, S_OK);
    EXPECT_EQ(above.status.vt, VT_UI1);
    EXPECT_EQ(above.status.bVal, 2);
    EXPECT_EQ(NumberOf(Define(property_.get()).value), 3600001);
    EXPECT_EQ(AssignmentOf(property_.get()), u"Timeout=\"3600001\"");
    // Another type changes nothing.
    EXPECT_EQ(Set(property_.get(), NumberValue(VT_I4, 5)).hr, E_FAIL);
    EXPECT_EQ(NumberOf(Define(property_.get()).value), 3600001);
    LONG minimum = -1;
    LONG maximum = -1;
    ULONG type = 0;
    ComPtr<IHaxMloRangeProperty> range;
    ASSERT_EQ(property_.As(IID_IHaxMloRangeProperty, &range), S_OK);
    EXPECT_EQ(range->GetRange(&minimum, &maximum, &type), S_OK);
    EXPECT_THAT((std::vector<LONGLONG>{minimum, maximum, type}), ElementsAre(0, 3600000, VT_UI4));
    EXPECT_TRUE(host_.Calls().empty()) << "no host is told of a change";
}

TEST_F(V1Test, PriorityAcceptsZeroToOneHundred)
{
    Attach<CorvanePriorityProperty>();
    for (const auto& [number, status] : std::initializer_list<std::pair<LONGLONG, BYTE>>{{0, 0}, {100, 0}, {101, 2}}) {
        EXPECT_EQ(Set(property_.get(), NumberValue(VT_UI1, number)).status.bVal, status) << number;
    }
}

TEST_F(V1Test, NameIsPutToTheHostsNameCheckAndKeptWhenRefused)
{
    host_.containerId = 7;
    host_.ownItemId = 3;
    Attach<CorvaneNameProperty>();
    host_.nameCheckAllows = [](std::u16string_view name) { return name == u"Pump"; };
    const SetAnswer allowed = Set(property_.get(), BstrValue(u"Pump"));
    EXPECT_EQ(allowed.hr, S_OK);
    EXPECT_EQ(allowed.status.bVal, 0);
    EXPECT_THAT(host_.Calls(), ElementsAre("GetContainerId()", "Identity.GetItemId()", "CheckName(7, 3, \"Pump\")"));
    const SetAnswer refused = Set(property_.get(), BstrValue(u"Valve"));
    EXPECT_EQ(refused.hr, PROP_E_NAMEREJECTED);
    EXPECT_EQ(refused.status.bVal, 2);
    EXPECT_EQ(TextOf(Define(property_.get()).value), u"Pump");
    // The current name is put to the host again.
    EXPECT_EQ(Set(property_.get(), BstrValue(u"Pump")).hr, S_OK);
    EXPECT_EQ(host_.CallCount("CheckName"), 3);
}

TEST_F(V1Test, NameCheckThatRewritesTheNameLeavesTheValueIntact)
{
    Attach<CorvaneNameProperty>();
    host_.nameCheckAllows = [](std::u16string_view) { return true; };
    host_.ReplaceOut("CheckName", 0, BstrValue(u"Other"));
    const SetAnswer answer = Set(property_.get(), BstrValue(u"Pump"));
    EXPECT_EQ(answer.hr, S_OK);
    EXPECT_EQ(TextOf(Define(property_.get()).value), u"Pump");
    host_.AnswerNormally("CheckName");
}

TEST_F(V1Test, NameWithoutTheHostsIdentityFailsInitialize)
{
    host_.Refuse(IHaxMloHostItemIdentity::Iid);
    Attach<CorvaneNameProperty>(E_FAIL);
    EXPECT_EQ(StatusOf(property_.get()), 2);
    host_.Answer(IHaxMloHostItemIdentity::Iid);
    host_.FailCall("CheckName", E_UNEXPECTED);
    EXPECT_EQ(Set(property_.get(), BstrValue(u"Pump")).hr, E_FAIL);
    EXPECT_EQ(TextOf(Define(property_.get()).value), u"");
}

TEST_F(V1Test, PortNameAsksTheHostsPortsAndAccess)
{
    host_.ports = {{u"COM1", 4, true}, {u"COM2", 5, false}};
    Attach<CorvanePortNameProperty>();
    EXPECT_EQ(Set(property_.get(), BstrValue(u"COM1")).status.bVal, 0);
    EXPECT_THAT(host_.Calls(), ElementsAre("GetPortId(\"COM1\")", "GetPortText(4, 0)", HasSubstr("IsPortUsable(")));
    EXPECT_EQ(Set(property_.get(), BstrValue(u"COM2")).status.bVal, 2);
    host_.ClearLog();
    // No such port: status 2 without a further question; the value stays.
    const SetAnswer unknown = Set(property_.get(), BstrValue(u"COM9"));
    EXPECT_EQ(unknown.hr, S_OK);
    EXPECT_EQ(unknown.status.bVal, 2);
    EXPECT_EQ(host_.Calls().size(), 1u);
    EXPECT_EQ(TextOf(Define(property_.get()).value), u"COM9");
    // A failing usability question is a failure, not a rejection.
    host_.FailCall("IsPortUsable", E_UNEXPECTED);
    EXPECT_EQ(Set(property_.get(), BstrValue(u"COM1")).hr, E_FAIL);
    host_.AnswerNormally("IsPortUsable");
    host_.Refuse(IHaxMloHostPortAccess::Iid);
    EXPECT_EQ(Set(property_.get(), BstrValue(u"COM1")).hr, E_FAIL);
}

TEST_F(V1Test, IpAddressKeepsWhatInetAddrReads)
{
    Attach<CorvaneIpAddressProperty>();
    ComPtr<IHaxMloCorvaneIpAddressProperty> address;
    ASSERT_EQ(property_.As(IID_IHaxMloCorvaneIpAddressProperty, &address), S_OK);
    ULONG resolved = 0;
    ASSERT_EQ(address->IpAddress(&resolved), S_OK);
    EXPECT_EQ(resolved, 0xFFFFFFFFu);
    struct Case {
        const char16_t* text;
        const char* literal;
        BYTE status;
    };
    for (const Case& c : {Case{u"10.1.2.3", "10.1.2.3", 0}, Case{u"10.1", "10.1", 0}, Case{u"plc.example", nullptr, 2},
                          Case{u"255.255.255.255", nullptr, 2}}) {
        const SetAnswer answer = Set(property_.get(), BstrValue(c.text));
        EXPECT_EQ(answer.hr, S_OK);
        EXPECT_EQ(answer.status.bVal, c.status) << DescribeText(c.text);
        ASSERT_EQ(address->IpAddress(&resolved), S_OK);
        EXPECT_EQ(resolved, c.literal ? static_cast<ULONG>(inet_addr(c.literal)) : 0xFFFFFFFFu);
        EXPECT_EQ(TextOf(Define(property_.get()).value), c.text);
    }
    EXPECT_EQ(address->IpAddress(nullptr), E_FAIL);
}

TEST_F(V1Test, ConfigurationOnlyWritesNoAssignment)
{
    Attach<CorvaneConfigurationOnlyProperty>();
    for (const LONGLONG value : {VARIANT_TRUE, VARIANT_FALSE}) {
        ASSERT_EQ(Set(property_.get(), NumberValue(VT_BOOL, value)).hr, S_OK);
        EXPECT_EQ(AssignmentOf(property_.get()), u"");
    }
    LONG answer = 5;
    EXPECT_EQ(property_->QueryExtraF(&answer), S_OK);
    EXPECT_EQ(answer, 0);
}

TEST_F(V1Test, ProgIdTextsAreStoredAsGiven)
{
    Attach<CorvaneDistributionProperty>();
    const SetAnswer guid = Set(property_.get(), BstrValue(u"{00000000-0000-0000-0000-000000000000}"));
    EXPECT_EQ(guid.status.bVal, 0);
    EXPECT_EQ(Set(property_.get(), BstrValue(u"")).status.bVal, 2);
    // No completion of the ProgID form.
    Set(property_.get(), BstrValue(u"Vendor.Thing"));
    EXPECT_EQ(TextOf(Define(property_.get()).value), u"Vendor.Thing");
}

TEST_F(V1Test, AClassThatCannotBeCreatedFailsDispatchAndRejectsSamplingPlan)
{
    constexpr const char16_t* kUnregistered = u"{1D2C3B4A-0000-4000-8000-00000000C0DE}";
    Attach<CorvaneDispatchProperty>();
    EXPECT_EQ(Set(property_.get(), BstrValue(kUnregistered)).hr, E_FAIL);
    EXPECT_EQ(TextOf(Define(property_.get()).value), kUnregistered);
    property_->Terminate();
    Attach<CorvaneSamplingPlanProperty>();
    const SetAnswer sampling = Set(property_.get(), BstrValue(kUnregistered));
    EXPECT_EQ(sampling.hr, S_OK);
    EXPECT_EQ(sampling.status.bVal, 2);
}

TEST_F(V1Test, IpPortAcceptsEveryUnsignedNumber)
{
    Attach<CorvaneIPPortProperty>();
    for (const LONGLONG number : {0LL, 502LL, 0xFFFFFFFFLL}) {
        EXPECT_EQ(Set(property_.get(), NumberValue(VT_UI4, number)).status.bVal, 0) << number;
    }
}

} // namespace
} // namespace corvane::properties::v1test
