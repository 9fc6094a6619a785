// The choice list: appending, clearing, handing out and looking up.
#include "core/object/choice_equality.h"
#include "tests/core/property_fixture.h"

#include <gmock/gmock.h>

namespace corvane::test {
namespace {

// Elements of a choice array; one not made yet (before the first choice) is empty.
LONG Count(SAFEARRAY* array)
{
    if (array == nullptr) {
        return 0;
    }
    LONG upper = -2;
    SafeArrayGetUBound(array, 1, &upper);
    return upper + 1;
}

class ChoiceListTest : public PropertyFixture {
protected:
    void AddAB()
    {
        ASSERT_EQ(object->AddChoice(u"A", MakeUi1(1)), S_OK);
        ASSERT_EQ(object->AddChoice(u"B", MakeUi1(2)), S_OK);
    }
    HRESULT Lookup(LONG code, VARIANT wanted, std::string* found)
    {
        Variant answer;
        const HRESULT hr = object->GetAttribute(code, 0, &wanted, &answer);
        *found = DescribeVariant(answer);
        return hr;
    }
};

struct LookupCase {
    const char* name;
    LONG code;
    Variant wanted;
    HRESULT expected;
    const char* found;
};

TEST_F(ChoiceListTest, LookupsMatchExactlyByTypeAndText)
{
    AddAB();
    LookupCase cases[] = {
        {"caption B", AttrValueForCaption, MakeText(u"B"), S_OK, "VT_UI1 2"},
        {"caption A", AttrValueForCaption, MakeText(u"A"), S_OK, "VT_UI1 1"},
        {"caption case differs", AttrValueForCaption, MakeText(u"b"), E_FAIL, "VT_EMPTY"},
        {"caption unknown", AttrValueForCaption, MakeText(u"C"), E_FAIL, "VT_EMPTY"},
        {"caption longer", AttrValueForCaption, MakeText(u"AB"), E_FAIL, "VT_EMPTY"},
        {"value 1", AttrCaptionForValue, Own(MakeUi1(1)), S_OK, "VT_BSTR \"A\""},
        {"value 2", AttrCaptionForValue, Own(MakeUi1(2)), S_OK, "VT_BSTR \"B\""},
        {"value as VT_I4", AttrCaptionForValue, Own(MakeI4(1)), E_FAIL, "VT_EMPTY"},
        {"value unknown", AttrCaptionForValue, Own(MakeUi1(3)), E_FAIL, "VT_EMPTY"},
    };
    for (LookupCase& c : cases) {
        std::string found;
        EXPECT_EQ(Lookup(c.code, c.wanted, &found), c.expected) << c.name;
        EXPECT_EQ(found, c.found) << c.name;
    }
}

TEST_F(ChoiceListTest, LookupReplacesTheOutputAndLeavesItAloneWithoutMatch)
{
    AddAB();
    Variant caption = MakeText(u"A");
    Variant answer = MakeText(u"previous");
    ASSERT_EQ(object->LookupChoiceValue(caption, &answer), S_OK);
    EXPECT_EQ(DescribeVariant(answer), "VT_UI1 1");
    Variant missing = MakeText(u"Z");
    EXPECT_EQ(object->LookupChoiceValue(missing, &answer), E_FAIL);
    EXPECT_EQ(DescribeVariant(answer), "VT_UI1 1");
    EXPECT_EQ(object->LookupChoiceValue(caption, nullptr), E_FAIL);
}

TEST_F(ChoiceListTest, DuplicatePairsAreKeptAndTheFirstIsFound)
{
    ASSERT_EQ(object->AddChoice(u"Same", MakeUi1(1)), S_OK);
    ASSERT_EQ(object->AddChoice(u"Same", MakeUi1(2)), S_OK);
    EXPECT_EQ(Count(object->ChoiceCaptions), 2);
    std::string found;
    EXPECT_EQ(Lookup(AttrValueForCaption, MakeText(u"Same"), &found), S_OK);
    EXPECT_EQ(found, "VT_UI1 1");
}

TEST_F(ChoiceListTest, BooleanChoiceMatchesAnyTrueValue)
{
    VARIANT one = MakeBool(true);
    one.boolVal = 1;
    ASSERT_EQ(object->AddChoiceById(5, one), S_OK);
    Variant caption;
    EXPECT_EQ(object->LookupChoiceText(MakeBool(true), &caption), S_OK);
    EXPECT_EQ(DescribeVariant(caption), "VT_BSTR \"\"");
    EXPECT_EQ(object->LookupChoiceText(MakeBool(false), caption.Out()), E_FAIL);
}

TEST_F(ChoiceListTest, ChoicesAttributeHandsOutIndependentCopies)
{
    AddAB();
    Variant captions, values;
    ASSERT_EQ(object->GetAttribute(AttrChoices, 0, &captions, &values), S_OK);
    EXPECT_EQ(captions.vt, VT_ARRAY | VT_BSTR);
    EXPECT_EQ(values.vt, VT_ARRAY | VT_VARIANT);
    EXPECT_NE(captions.parray, object->ChoiceCaptions);
    EXPECT_NE(values.parray, object->ChoiceValues);
    EXPECT_EQ(Count(captions.parray), 2);
    LONG second = 1;
    BSTR caption = nullptr;
    ASSERT_EQ(SafeArrayGetElement(captions.parray, &second, &caption), S_OK);
    EXPECT_EQ(DescribeText(caption), "\"B\"");
    SysFreeString(caption);
    Variant value;
    ASSERT_EQ(SafeArrayGetElement(values.parray, &second, &value), S_OK);
    EXPECT_EQ(DescribeVariant(value), "VT_UI1 2");
}

TEST_F(ChoiceListTest, ClearingEmptiesTheListByAttributeOrCall)
{
    AddAB();
    VARIANT anything = MakeI4(0);
    EXPECT_EQ(object->SetAttribute(AttrClearChoices, &anything, nullptr), S_OK);
    Variant captions, values;
    EXPECT_EQ(object->GetAttribute(AttrChoices, 0, &captions, &values), E_FAIL);
    EXPECT_EQ(captions.vt, VT_EMPTY);
    AddAB();
    EXPECT_TRUE(object->ClearChoices());
    EXPECT_EQ(Count(object->ChoiceCaptions), 0);
    EXPECT_EQ(Count(object->ChoiceValues), 0);
    std::string found;
    EXPECT_EQ(Lookup(AttrValueForCaption, MakeText(u"A"), &found), E_FAIL);
}

TEST_F(ChoiceListTest, ClearingThatFailsIsReportedByAttributeOrCall)
{
    AddAB();
    // A locked array cannot shrink.
    ASSERT_EQ(SafeArrayLock(object->ChoiceCaptions), S_OK);
    VARIANT anything = MakeI4(0);
    EXPECT_EQ(object->SetAttribute(AttrClearChoices, &anything, nullptr), E_FAIL);
    EXPECT_FALSE(object->ClearChoices());
    EXPECT_EQ(Count(object->ChoiceCaptions), 2);
    EXPECT_EQ(Count(object->ChoiceValues), 0);
    ASSERT_EQ(SafeArrayUnlock(object->ChoiceCaptions), S_OK);
    EXPECT_EQ(object->SetAttribute(AttrClearChoices, &anything, nullptr), S_OK);
    EXPECT_EQ(Count(object->ChoiceCaptions), 0);
}

TEST_F(ChoiceListTest, AddChoiceAttributeNeedsTextCaptionAndValue)
{
    Variant caption = MakeText(u"Text");
    VARIANT value = MakeUi1(9);
    EXPECT_EQ(object->SetAttribute(AttrAddChoice, &caption, &value), S_OK);
    VARIANT notText = MakeI4(1);
    EXPECT_EQ(object->SetAttribute(AttrAddChoice, &notText, &value), E_FAIL);
    EXPECT_EQ(object->SetAttribute(AttrAddChoice, &caption, nullptr), E_FAIL);
    EXPECT_EQ(Count(object->ChoiceCaptions), 1);
    std::string found;
    EXPECT_EQ(Lookup(AttrValueForCaption, MakeText(u"Text"), &found), S_OK);
    EXPECT_EQ(found, "VT_UI1 9");
}

TEST_F(ChoiceListTest, TextValuesAndNullCaptions)
{
    Variant name = MakeText(u"COM1");
    ASSERT_EQ(object->AddChoice(nullptr, name), S_OK);
    Variant caption;
    ASSERT_EQ(object->LookupChoiceText(name, &caption), S_OK);
    EXPECT_EQ(DescribeVariant(caption), "VT_BSTR \"\"");
    VARIANT nullText;
    VariantInit(&nullText);
    nullText.vt = VT_BSTR;
    nullText.bstrVal = nullptr;
    Variant value;
    EXPECT_EQ(object->LookupChoiceValue(nullText, &value), S_OK); // a null text equals the empty caption
    EXPECT_EQ(DescribeVariant(value), "VT_BSTR \"COM1\"");
}

TEST_F(ChoiceListTest, ArraysOfUnequalLengthFailEveryLookup)
{
    AddAB();
    SAFEARRAYBOUND longer{3, 0};
    ASSERT_EQ(SafeArrayRedim(object->ChoiceCaptions, &longer), S_OK);
    std::string found;
    EXPECT_EQ(Lookup(AttrValueForCaption, MakeText(u"A"), &found), E_FAIL);
    EXPECT_EQ(Lookup(AttrCaptionForValue, Own(MakeUi1(1)), &found), E_FAIL);
    EXPECT_TRUE(object->ClearChoices());
    AddAB();
    EXPECT_EQ(Lookup(AttrValueForCaption, MakeText(u"A"), &found), S_OK);
}

TEST_F(ChoiceListTest, FailedAppendLeavesTheListAsItWas)
{
    AddAB();
    Variant value = MakeText(u"three");
    ForEachAllocationFailure([&] { return object->AddChoice(u"C", value); },
                             [&](HRESULT hr) {
                                 EXPECT_EQ(hr, E_OUTOFMEMORY);
                                 EXPECT_EQ(Count(object->ChoiceCaptions), 2);
                                 EXPECT_EQ(Count(object->ChoiceValues), 2);
                                 std::string found;
                                 EXPECT_EQ(Lookup(AttrValueForCaption, MakeText(u"B"), &found), S_OK);
                             });
    EXPECT_EQ(Count(object->ChoiceCaptions), 3);
    Variant found;
    EXPECT_EQ(object->LookupChoiceValue(MakeText(u"C"), &found), S_OK);
    EXPECT_EQ(DescribeVariant(found), "VT_BSTR \"three\"");
}

TEST_F(ChoiceListTest, FailedAppendThroughIdOrAttributeIsReported)
{
    // One choice first, so that the arrays already own storage and a rolled
    // back growth shows up in the live count only if something leaked.
    VARIANT value = MakeUi1(1);
    ASSERT_EQ(object->AddChoiceById(3, value), S_OK);
    ForEachAllocationFailure([&] { return object->AddChoiceById(3, value); },
                             [&](HRESULT hr) {
                                 EXPECT_EQ(hr, E_OUTOFMEMORY);
                                 EXPECT_EQ(Count(object->ChoiceCaptions), 1);
                             });
    Variant caption = MakeText(u"X");
    ForEachAllocationFailure([&] { return object->SetAttribute(AttrAddChoice, &caption, &value); },
                             [&](HRESULT hr) {
                                 EXPECT_EQ(hr, E_OUTOFMEMORY);
                                 EXPECT_EQ(Count(object->ChoiceCaptions), 2);
                             });
    EXPECT_EQ(Count(object->ChoiceValues), 3);
}

TEST(ChoiceListLifetimeTest, FailedFirstAppendLeaksNothingOverTheObjectsLife)
{
    // The object is made and destroyed inside each attempt, so its whole life counts.
    ForEachAllocationFailure(
        [] {
            auto property = NewProperty<TestProperty>();
            if (!property || Failed(property->ConstructionResult())) {
                return E_OUTOFMEMORY;
            }
            const HRESULT hr = property->AddChoiceById(1, MakeUi1(1));
            EXPECT_EQ(Count(property->ChoiceCaptions), Succeeded(hr) ? 1 : 0);
            EXPECT_EQ(Count(property->ChoiceValues), Succeeded(hr) ? 1 : 0);
            return hr;
        },
        [](HRESULT hr) { EXPECT_EQ(hr, E_OUTOFMEMORY); });
}

TEST_F(ChoiceListTest, HandingOutOrLookingUpOutOfMemoryWritesNothing)
{
    AddAB();
    ForEachAllocationFailure(
        [&] {
            Variant captions, values;
            const HRESULT hr = object->GetAttribute(AttrChoices, 0, &captions, &values);
            if (Failed(hr)) {
                EXPECT_EQ(captions.vt, VT_EMPTY);
                EXPECT_EQ(values.vt, VT_EMPTY);
            }
            return hr;
        },
        [](HRESULT hr) { EXPECT_EQ(hr, E_OUTOFMEMORY); });
    ForEachAllocationFailure(
        [&] {
            Variant caption;
            return object->LookupChoiceText(MakeUi1(2), &caption);
        },
        [](HRESULT hr) { EXPECT_EQ(hr, E_OUTOFMEMORY); });
}

// The equality rule, element against the VARIANT looked for.
struct EqualityCase {
    const char* name;
    VARIANT element;
    VARIANT wanted;
    bool equal;
};

VARIANT Typed(VARTYPE vt, LONGLONG bits)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    v.llVal = bits;
    return v;
}

VARIANT Real(double value)
{
    VARIANT v = Typed(VT_R8, 0);
    v.dblVal = value;
    return v;
}

VARIANT Float(float value)
{
    VARIANT v = Typed(VT_R4, 0);
    v.fltVal = value;
    return v;
}

TEST(ChoiceEqualityTest, SameTypeAndEqualData)
{
    static OLECHAR abc[] = u"abc";
    static OLECHAR abcUpper[] = u"ABC";
    Bstr text = Bstr::Copy(u"abc");
    Bstr empty = Bstr::Copy(u"");
    VARIANT textA = Typed(VT_BSTR, 0);
    textA.bstrVal = text.get();
    VARIANT emptyText = Typed(VT_BSTR, 0);
    emptyText.bstrVal = empty.get();
    VARIANT nullText = Typed(VT_BSTR, 0);
    Bstr upper = Bstr::Copy(abcUpper);
    VARIANT textUpper = Typed(VT_BSTR, 0);
    textUpper.bstrVal = upper.get();
    Bstr same = Bstr::Copy(abc);
    VARIANT textSame = Typed(VT_BSTR, 0);
    textSame.bstrVal = same.get();
    const EqualityCase cases[] = {
        {"I1", Typed(VT_I1, -5), Typed(VT_I1, 0xFB), true},
        {"UI1", Typed(VT_UI1, 200), Typed(VT_UI1, 200), true},
        {"UI1 differs", Typed(VT_UI1, 1), Typed(VT_UI1, 2), false},
        {"UI1 upper bits ignored", Typed(VT_UI1, 0x101), Typed(VT_UI1, 1), true},
        {"I2", Typed(VT_I2, 0xFFFF), Typed(VT_I2, -1), true},
        {"UI2", Typed(VT_UI2, 65535), Typed(VT_UI2, 65535), true},
        {"I4", Typed(VT_I4, -7), Typed(VT_I4, -7), true},
        {"INT", Typed(VT_INT, 7), Typed(VT_INT, 7), true},
        {"UI4", Typed(VT_UI4, 4000000000), Typed(VT_UI4, 4000000000), true},
        {"UINT differs", Typed(VT_UINT, 1), Typed(VT_UINT, 2), false},
        {"I4 against UI1", Typed(VT_I4, 1), Typed(VT_UI1, 1), false},
        {"I4 against UI4", Typed(VT_I4, 1), Typed(VT_UI4, 1), false},
        {"R4", Float(1.5f), Float(1.5f), true},
        {"R8", Real(0.1), Real(0.1), true},
        {"R8 zero signs", Real(0.0), Real(-0.0), true},
        {"R8 differs", Real(0.1), Real(0.2), false},
        {"BSTR same", textA, textSame, true},
        {"BSTR case", textA, textUpper, false},
        {"BSTR null and empty", nullText, emptyText, true},
        {"BSTR empty and text", emptyText, textA, false},
        {"BOOL true forms", Typed(VT_BOOL, 1), Typed(VT_BOOL, VARIANT_TRUE), true},
        {"BOOL false", Typed(VT_BOOL, 0), Typed(VT_BOOL, 0), true},
        {"BOOL differs", Typed(VT_BOOL, 0), Typed(VT_BOOL, VARIANT_TRUE), false},
        {"EMPTY never", Typed(VT_EMPTY, 0), Typed(VT_EMPTY, 0), false},
        {"DATE never", Typed(VT_DATE, 0), Typed(VT_DATE, 0), false},
        {"I8 never", Typed(VT_I8, 3), Typed(VT_I8, 3), false},
    };
    for (const EqualityCase& c : cases) {
        EXPECT_EQ(core::ChoiceElementEquals(c.element, c.wanted), c.equal) << c.name;
    }
}

} // namespace
} // namespace corvane::test
