#include "core/text/value_text.h"
#include "tests/core/property_fixture.h"
#include "tests/support/fake_host.h"
#include "tests/support/test_bases.h"

#include <corvane/core/property_interfaces.h>
#include <corvane/platform/bstr.h>
#include <corvane/platform/variant.h>

#include <bit>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace corvane::test {
namespace {

class AssignmentTextTest : public AllocationCheckedTest {
protected:
    // A property named `keyName` (null: the root's null text) holding `value`.
    static ComPtr<TestProperty> Make(const OLECHAR* keyName, Variant value)
    {
        ComPtr<TestProperty> property = NewProperty<TestProperty>(value.vt);
        EXPECT_TRUE(property);
        if (keyName != nullptr) {
            property->SetKeyName(keyName);
        } else {
            property->KeyName.Clear();
            property->KeyName.vt = VT_BSTR;
            property->KeyName.bstrVal = nullptr;
        }
        value.Detach(property->Value.Out());
        return property;
    }
    static Variant Owned(VARIANT value) { return Variant::Attach(value); }
};

TEST_F(AssignmentTextTest, JoinsKeyNameAndQuotedValueText)
{
    const ComPtr<TestProperty> timeout = Make(u"Timeout", MakeText(u"5:00"));
    Bstr text;
    ASSERT_EQ(timeout->GetAssignmentText(text.Out()), S_OK);
    EXPECT_EQ(text.view(), u"Timeout=\"5:00\"");

    // Nothing inside the value text is escaped.
    const ComPtr<TestProperty> quoted = Make(u"Description", MakeText(u"say \"hi\"=x"));
    ASSERT_EQ(quoted->GetAssignmentText(text.Out()), S_OK);
    EXPECT_EQ(text.view(), u"Description=\"say \"hi\"=x\"");

    const ComPtr<TestProperty> retries = Make(u"Retries", Owned(MakeUi1(3)));
    ASSERT_EQ(retries->GetAssignmentText(text.Out()), S_OK);
    EXPECT_EQ(text.view(), u"Retries=\"3\"");

    const ComPtr<TestProperty> deadband = Make(u"Deadband", Owned(MakeR8(1.5)));
    ASSERT_EQ(deadband->GetAssignmentText(text.Out()), S_OK);
    EXPECT_EQ(text.view(), u"Deadband=\"1.500000\"");

    const ComPtr<TestProperty> empty = Make(u"Name", MakeText(nullptr));
    ASSERT_EQ(empty->GetAssignmentText(text.Out()), S_OK);
    EXPECT_EQ(text.view(), u"Name=\"\"");
}

TEST_F(AssignmentTextTest, FailsWhenTheValueHasNoTextForm)
{
    const ComPtr<TestProperty> property = Make(u"When", Owned(MakeScalar(VT_DATE, 0)));
    BSTR text = nullptr;
    EXPECT_EQ(property->GetAssignmentText(&text), E_FAIL);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(property->GetAssignmentText(nullptr), E_FAIL);
}

TEST_F(AssignmentTextTest, PropertyThatCannotTellWhetherItAppliesProducesNothing)
{
    // A non-zero platform mask without a site: the applicability question
    // fails, and the failure is passed on.
    const ComPtr<TestProperty> property = Make(u"Timeout", MakeText(u"5:00"));
    property->PlatformMask = 6;
    BSTR text = nullptr;
    EXPECT_EQ(property->GetAssignmentText(&text), E_FAIL);
    EXPECT_EQ(text, nullptr);
}

TEST_F(AssignmentTextTest, PropertyForAnotherPlatformIsNotStored)
{
    struct Case {
        ULONG platform;
        bool stored;
    };
    // Mask 6 selects the platforms 2 and 4.
    const Case cases[] = {{4, true}, {2, true}, {1, false}, {0, false}};
    for (const Case& c : cases) {
        FakeHost host;
        host.SetSetting(IHaxMloHostSettings::PlatformSetting, c.platform);
        ComPtr<TestProperty> property = Make(u"Timeout", MakeText(u"5:00"));
        property->PlatformMask = 6;
        ASSERT_EQ(property->Initialize(host.Site()), S_OK);
        BSTR text = nullptr;
        EXPECT_EQ(property->GetAssignmentText(&text), S_OK);
        EXPECT_EQ(text != nullptr, c.stored) << c.platform;
        if (c.stored) {
            EXPECT_EQ(std::u16string_view(text), u"Timeout=\"5:00\"");
        }
        SysFreeString(text);
        EXPECT_EQ(property->Terminate(), S_OK);
        // The final release hands back the host object too.
        property.Reset();
        host.ExpectAllReleased();
    }
}

TEST_F(AssignmentTextTest, UsesTheResultAndOneTemporaryOnly)
{
    const ComPtr<TestProperty> property = Make(u"Timeout", MakeText(u"5:00"));
    const std::uint64_t before = CorvaneAllocationCount();
    Bstr text;
    ASSERT_EQ(property->GetAssignmentText(text.Out()), S_OK);
    EXPECT_LE(CorvaneAllocationCount() - before, 2u);
}

TEST_F(AssignmentTextTest, EveryAllocationFailureEndsInOutOfMemory)
{
    const ComPtr<TestProperty> property = Make(u"Timeout", MakeText(u"5:00"));
    Bstr text;
    ForEachAllocationFailure([&] { return property->GetAssignmentText(text.Out()); },
                             [&](HRESULT hr) {
                                 EXPECT_EQ(hr, E_OUTOFMEMORY);
                                 EXPECT_FALSE(text.ok());
                             });
    EXPECT_EQ(text.view(), u"Timeout=\"5:00\"");
}

TEST_F(AssignmentTextTest, MatchNameIgnoresTheCaseOfLetters)
{
    const ComPtr<TestProperty> property = Make(u"Timeout", MakeText(u"5:00"));
    struct Case {
        const OLECHAR* name;
        HRESULT hr;
    };
    const Case cases[] = {
        {u"Timeout", S_OK},
        {u"timeout", S_OK},
        {u"TIMEOUT", S_OK},
        {u"Timeouts", PROP_E_NAMEMISMATCH},
        {u"Timeou", PROP_E_NAMEMISMATCH},
        {u"", PROP_E_NAMEMISMATCH},
        {u"T\u00cfmeout", PROP_E_NAMEMISMATCH},
    };
    for (const Case& c : cases) {
        Bstr name = Bstr::Copy(c.name);
        BSTR raw = name.get();
        EXPECT_EQ(property->MatchName(&raw), c.hr) << name.size();
    }
    EXPECT_EQ(PROP_E_NAMEMISMATCH, static_cast<HRESULT>(0x800A03E8));
    EXPECT_EQ(property->MatchName(nullptr), E_FAIL);
    BSTR nullName = nullptr;
    EXPECT_EQ(property->MatchName(&nullName), E_FAIL);
}

TEST_F(AssignmentTextTest, MatchNameNeedsAKeyName)
{
    const ComPtr<TestProperty> property = Make(nullptr, MakeText(u"5:00"));
    Bstr name = Bstr::Copy(u"");
    BSTR raw = name.get();
    EXPECT_EQ(property->MatchName(&raw), E_FAIL);
    const ComPtr<TestProperty> empty = Make(u"", MakeText(u"5:00"));
    EXPECT_EQ(empty->MatchName(&raw), E_FAIL);
}

TEST_F(AssignmentTextTest, ParseAssignmentChecksTheNameThenConvertsToTheValueType)
{
    const ComPtr<TestProperty> property = Make(u"Retries", Owned(MakeUi1(3)));
    Bstr name = Bstr::Copy(u"retries");
    Bstr text = Bstr::Copy(u"300");
    BSTR rawName = name.get();
    BSTR rawText = text.get();
    Variant value;
    ASSERT_EQ(property->ParseAssignment(&rawName, &rawText, &value), S_OK);
    EXPECT_EQ(value.vt, VT_UI1);
    EXPECT_EQ(value.bVal, 255);
    // Nothing is stored: the host sets the value itself.
    EXPECT_EQ(property->Value.bVal, 3);

    Bstr other = Bstr::Copy(u"Priority");
    BSTR rawOther = other.get();
    Variant untouched;
    EXPECT_EQ(property->ParseAssignment(&rawOther, &rawText, &untouched), PROP_E_NAMEMISMATCH);
    EXPECT_EQ(untouched.vt, VT_EMPTY);

    EXPECT_EQ(property->ParseAssignment(nullptr, &rawText, &value), E_FAIL);
    EXPECT_EQ(property->ParseAssignment(&rawName, nullptr, &value), E_FAIL);
    EXPECT_EQ(property->ParseAssignment(&rawName, &rawText, nullptr), E_FAIL);
    BSTR nullText = nullptr;
    EXPECT_EQ(property->ParseAssignment(&rawName, &nullText, &value), E_FAIL);
}

// The same value in both: type and data (texts by their characters).
bool SameValue(const VARIANT& a, const VARIANT& b)
{
    if (a.vt != b.vt) {
        return false;
    }
    LONGLONG x = 0;
    LONGLONG y = 0;
    if (core::ReadIntegerData(a, &x) && core::ReadIntegerData(b, &y)) {
        return x == y;
    }
    switch (a.vt) {
    case VT_EMPTY:
        return true;
    case VT_R4:
        return std::bit_cast<std::uint32_t>(a.fltVal) == std::bit_cast<std::uint32_t>(b.fltVal);
    case VT_R8:
        return std::bit_cast<std::uint64_t>(a.dblVal) == std::bit_cast<std::uint64_t>(b.dblVal);
    case VT_BOOL:
        return a.boolVal == b.boolVal;
    case VT_BSTR:
        return BstrView(a.bstrVal) == BstrView(b.bstrVal);
    default:
        return false;
    }
}

// A class that keeps the root's MatchName, ParseValueText and TextToVariant
// is told so at creation and parses without the virtual calls; every answer
// (result, value, an output left alone) must be that of the virtual steps,
// whatever the output held before (nothing, a number, or a text to free).
TEST_F(AssignmentTextTest, FoldedParseAnswersAsTheVirtualSteps)
{
    struct Case {
        VARTYPE vt;
        const OLECHAR* text;
    };
    const Case cases[] = {
        {VT_UI1, u"25"},          {VT_UI1, u" \t+007"},
        {VT_UI1, u"-0"},          {VT_UI1, u""},
        {VT_UI1, u"300"},         {VT_UI1, u"-1"},
        {VT_UI1, u"+-5"},         {VT_I4, u"99999999999"},
        {VT_I4, u"-99999999999"}, {VT_I4, u"99999999999999999999999"},
        {VT_I4, u"12abc"},        {VT_I4, u"\u0661\u0662"}, // digits of another script read as no number
        {VT_I4, u"\uff11\uff12"}, {VT_I4, u"\u00a012"},
        {VT_I4, u"1,500"},        {VT_I2, u"1 000"},
        {VT_UI4, u"4294967296"},  {VT_UI4, u"-5"},
        {VT_R8, u"1.5"},          {VT_R8, u"1,5"},
        {VT_R8, u"-0"},           {VT_R8, u"1e400"},
        {VT_R4, u"2.5e3"},        {VT_R4, u"\u00e9"},
        {VT_BOOL, u"on"},         {VT_BOOL, u"yes"},
        {VT_BOOL, u""},           {VT_BSTR, u"COM1"},
        {VT_BSTR, u""},           {VT_DATE, u"1"},
    };
    const OLECHAR* const names[] = {u"Deadband", u"dEADBAND", u"Deadbands", u"Dead", u""};
    const auto make = [](VARTYPE vt, bool folded) {
        Variant value = vt == VT_BSTR ? MakeText(u"") : Variant();
        if (vt != VT_BSTR) {
            value.vt = vt;
            value.llVal = 0;
        }
        ComPtr<TestProperty> property = Make(u"Deadband", std::move(value));
        if (folded) {
            property->MarkRootValueParse();
        }
        return property;
    };
    // What the output holds before the call.
    const auto prepare = [](int kind, Variant* out) {
        out->Clear();
        if (kind == 1) {
            out->vt = VT_I4;
            out->lVal = 99;
        } else if (kind == 2) {
            MakeText(u"previous").Detach(out);
        }
    };
    for (const Case& c : cases) {
        const ComPtr<TestProperty> general = make(c.vt, false);
        const ComPtr<TestProperty> folded = make(c.vt, true);
        Bstr text = Bstr::Copy(c.text);
        for (const OLECHAR* nameText : names) {
            Bstr name = Bstr::Copy(nameText);
            // The answer with an empty output, which the others must match.
            HRESULT firstHr = S_OK;
            Variant firstOut;
            for (int kind = 0; kind < 3; ++kind) {
                Variant before;
                Variant generalOut;
                Variant foldedOut;
                prepare(kind, &before);
                prepare(kind, &generalOut);
                prepare(kind, &foldedOut);
                BSTR rawName = name.get();
                BSTR rawText = text.get();
                const HRESULT generalHr = general->ParseAssignment(&rawName, &rawText, &generalOut);
                const HRESULT foldedHr = folded->ParseAssignment(&rawName, &rawText, &foldedOut);
                const std::string where = "vt " + std::to_string(c.vt) + ", text length " +
                                          std::to_string(text.size()) + ", name length " + std::to_string(name.size()) +
                                          ", output kind " + std::to_string(kind);
                EXPECT_EQ(foldedHr, generalHr) << where;
                EXPECT_TRUE(SameValue(foldedOut, generalOut)) << where;
                if (Failed(generalHr)) {
                    EXPECT_TRUE(SameValue(foldedOut, before)) << where;
                    EXPECT_TRUE(SameValue(generalOut, before)) << where;
                }
                if (kind == 0) {
                    firstHr = generalHr;
                    ASSERT_EQ(firstOut.CopyFrom(generalOut), S_OK);
                } else {
                    EXPECT_EQ(generalHr, firstHr) << where;
                    if (Succeeded(generalHr)) {
                        EXPECT_TRUE(SameValue(generalOut, firstOut)) << where;
                    }
                }
            }
        }
    }
}

TEST_F(AssignmentTextTest, TextToVariantReplacesTheOutputOnlyOnSuccess)
{
    const ComPtr<TestProperty> property = Make(u"Enabled", Owned(MakeUi1(0)));
    Bstr text = Bstr::Copy(u"on");
    BSTR raw = text.get();
    Variant out;
    out.vt = VT_BSTR;
    out.bstrVal = SysAllocString(u"previous");
    ASSERT_EQ(property->TextToVariant(&raw, &out, VT_BOOL), S_OK);
    EXPECT_EQ(out.vt, VT_BOOL);
    EXPECT_EQ(out.boolVal, VARIANT_TRUE);

    Bstr yes = Bstr::Copy(u"yes");
    BSTR rawYes = yes.get();
    EXPECT_EQ(property->TextToVariant(&rawYes, &out, VT_BOOL), E_FAIL);
    EXPECT_EQ(out.vt, VT_BOOL);
    EXPECT_EQ(property->TextToVariant(&raw, &out, VT_DATE), E_FAIL);
    EXPECT_EQ(out.boolVal, VARIANT_TRUE);

    EXPECT_EQ(property->TextToVariant(nullptr, &out, VT_BOOL), E_FAIL);
    EXPECT_EQ(property->TextToVariant(&raw, nullptr, VT_BOOL), E_FAIL);
    BSTR nullText = nullptr;
    EXPECT_EQ(property->TextToVariant(&nullText, &out, VT_BSTR), E_FAIL);
}

TEST_F(AssignmentTextTest, TextToVariantWithoutMemoryLeavesTheOutputAlone)
{
    const ComPtr<TestProperty> property = Make(u"Name", MakeText(u"x"));
    Bstr text = Bstr::Copy(u"COM2");
    BSTR raw = text.get();
    Variant out;
    out.vt = VT_UI1;
    out.bVal = 9;
    CorvaneFailAllocationAfter(1, FALSE);
    EXPECT_EQ(property->ParseValueText(&raw, &out), E_OUTOFMEMORY);
    EXPECT_EQ(out.vt, VT_UI1);
    EXPECT_EQ(out.bVal, 9);
}

TEST_F(AssignmentTextTest, FormatValueTextOfTheRoot)
{
    const ComPtr<TestProperty> property = Make(u"Name", MakeText(u"x"));
    Bstr text;
    EXPECT_EQ(property->FormatValueText(MakeUi1(200), text.Out()), S_OK);
    EXPECT_EQ(text.view(), u"200");
    EXPECT_EQ(property->FormatValueText(MakeUi1(200), nullptr), E_FAIL);
}

TEST_F(AssignmentTextTest, ParsedTextsRenderBackTheSame)
{
    struct Case {
        VARTYPE vt;
        const OLECHAR* text;
    };
    const Case cases[] = {
        {VT_I2, u"-32768"},   {VT_I4, u"-7"},        {VT_UI1, u"255"},   {VT_UI2, u"65535"}, {VT_UI4, u"4294967295"},
        {VT_I1, u"-128"},     {VT_INT, u"12"},       {VT_UINT, u"0"},    {VT_BOOL, u"True"}, {VT_BOOL, u"False"},
        {VT_R8, u"2.500000"}, {VT_R4, u"-0.125000"}, {VT_BSTR, u"COM1"},
    };
    const ComPtr<TestProperty> property = Make(u"Any", Owned(MakeUi1(0)));
    for (const Case& c : cases) {
        Bstr text = Bstr::Copy(c.text);
        BSTR raw = text.get();
        Variant value;
        ASSERT_EQ(property->TextToVariant(&raw, &value, c.vt), S_OK) << c.vt;
        Bstr rendered;
        ASSERT_EQ(property->FormatValueText(value, rendered.Out()), S_OK) << c.vt;
        EXPECT_EQ(rendered.view(), text.view()) << c.vt;
    }
}

} // namespace
} // namespace corvane::test
