// The attribute codes in both directions, and the applicability question.
#include "tests/core/property_fixture.h"

#include <gmock/gmock.h>

namespace corvane::test {
namespace {

using ::testing::IsEmpty;

using AttributesTest = PropertyFixture;

struct GetCase {
    LONG code;
    const char* expected;
};

TEST_F(AttributesTest, FreshObjectAnswersFromTheRecord)
{
    const GetCase cases[] = {
        {AttrDisplayName, "VT_BSTR \"TestValue\""},
        {AttrDescription, "VT_BSTR \"\""},
        {AttrHelpFile, "VT_BSTR \"Quillmark.chm\""},
        {AttrHelpContext, "VT_UINT 0"},
        {AttrClassFlag, "VT_BOOL 0"},
        {AttrApplicable, "VT_BOOL -1"},
        {AttrCategory, "VT_BSTR \"\""},
        {AttrIndex, "VT_UI4 4294967295"},
        {AttrHostFlag, "VT_BOOL 0"},
        {AttrPlatformMask, "VT_UI2 0"},
    };
    for (const GetCase& c : cases) {
        Variant first, second;
        EXPECT_EQ(object->GetAttribute(c.code, 0, &first, &second), S_OK) << c.code;
        EXPECT_EQ(DescribeVariant(first), c.expected) << c.code;
        EXPECT_EQ(second.vt, VT_EMPTY) << c.code;
    }
    EXPECT_THAT(host.Calls(), IsEmpty());
}

TEST_F(AttributesTest, UnansweredCodesFailAndWriteNothing)
{
    const LONG codes[] = {AttrChoices, AttrClearChoices, AttrAddChoice, -1, 16, 1000};
    for (const LONG code : codes) {
        Variant first, second;
        EXPECT_EQ(object->GetAttribute(code, 0, &first, &second), E_FAIL) << code;
        EXPECT_EQ(first.vt, VT_EMPTY) << code;
        EXPECT_EQ(second.vt, VT_EMPTY) << code;
    }
}

TEST_F(AttributesTest, DisplayNameIdGivesItsEmptyText)
{
    object->DisplayNameId = 12;
    Variant name;
    ASSERT_EQ(object->GetAttribute(AttrDisplayName, 0, &name, nullptr), S_OK);
    EXPECT_EQ(DescribeVariant(name), "VT_BSTR \"\"");
}

TEST_F(AttributesTest, DescriptionIdMinusOneGivesEmptyText)
{
    object->DescriptionId = -1;
    Variant text;
    ASSERT_EQ(object->GetAttribute(AttrDescription, 0, &text, nullptr), S_OK);
    EXPECT_EQ(DescribeVariant(text), "VT_BSTR \"\"");
}

TEST_F(AttributesTest, NullHelpFileGivesEmptyText)
{
    object->HelpFile.Reset();
    Variant text;
    ASSERT_EQ(object->GetAttribute(AttrHelpFile, 0, &text, nullptr), S_OK);
    EXPECT_EQ(DescribeVariant(text), "VT_BSTR \"\"");
}

TEST_F(AttributesTest, HostNoteAnswersInBothVariants)
{
    object->HostNoteFlag = true;
    object->HostNoteText = Bstr::Copy(u"note");
    Variant flag, text;
    ASSERT_EQ(object->GetAttribute(AttrHostNote, 0, &flag, &text), S_OK);
    EXPECT_EQ(DescribeVariant(flag), "VT_BOOL -1");
    EXPECT_EQ(DescribeVariant(text), "VT_BSTR \"note\"");
    EXPECT_EQ(object->GetAttribute(AttrHostNote, 0, flag.Out(), nullptr), E_FAIL);
}

TEST_F(AttributesTest, NullFirstFailsBothDirections)
{
    for (LONG code = -1; code <= 16; ++code) {
        EXPECT_EQ(object->GetAttribute(code, 0, nullptr, nullptr), E_FAIL) << code;
        EXPECT_EQ(object->SetAttribute(code, nullptr, nullptr), E_FAIL) << code;
    }
}

struct SetCase {
    const char* name;
    LONG code;
    VARIANT input;
    HRESULT expected;
    LONG readBack; // the attribute that shows the effect
    const char* shown;
};

TEST_F(AttributesTest, SetAttributeTakesTypedInputs)
{
    VARIANT i2 = MakeI4(0);
    i2.vt = VT_I2;
    i2.iVal = 6;
    VARIANT untypedContext = MakeBool(true);
    untypedContext.vt = VT_UI4;
    untypedContext.ulVal = 4000000000u;
    VARIANT boolAsCategory = MakeI4(9);
    boolAsCategory.vt = VT_BOOL;
    const SetCase cases[] = {
        {"help context from VT_I4", AttrHelpContext, MakeI4(77), S_OK, AttrHelpContext, "VT_UINT 77"},
        {"help context any type", AttrHelpContext, untypedContext, S_OK, AttrHelpContext, "VT_UINT 4000000000"},
        {"class flag", AttrClassFlag, MakeBool(true), S_OK, AttrClassFlag, "VT_BOOL -1"},
        {"class flag wrong type", AttrClassFlag, MakeI4(1), E_FAIL, AttrClassFlag, "VT_BOOL 0"},
        {"applicable default", AttrApplicable, MakeBool(false), S_OK, AttrApplicable, "VT_BOOL 0"},
        {"applicable wrong type", AttrApplicable, MakeI4(0), E_FAIL, AttrApplicable, "VT_BOOL -1"},
        {"host flag", AttrHostFlag, MakeBool(true), S_OK, AttrHostFlag, "VT_BOOL -1"},
        {"host flag wrong type", AttrHostFlag, MakeUi1(1), E_FAIL, AttrHostFlag, "VT_BOOL 0"},
        {"platform mask", AttrPlatformMask, MakeUi2(6), S_OK, AttrPlatformMask, "VT_UI2 6"},
        {"platform mask from VT_I2", AttrPlatformMask, i2, E_FAIL, AttrPlatformMask, "VT_UI2 0"},
        {"display name ignored", AttrDisplayName, MakeI4(5), S_OK, AttrDisplayName, "VT_BSTR \"TestValue\""},
        {"description ignored", AttrDescription, MakeI4(5), S_OK, AttrDescription, "VT_BSTR \"\""},
        {"index ignored", AttrIndex, MakeI4(5), S_OK, AttrIndex, "VT_UI4 4294967295"},
        {"lookup 11 ignored", AttrValueForCaption, MakeI4(5), S_OK, AttrIndex, "VT_UI4 4294967295"},
        {"lookup 12 ignored", AttrCaptionForValue, MakeI4(5), S_OK, AttrIndex, "VT_UI4 4294967295"},
        {"choices ignored", AttrChoices, MakeI4(5), S_OK, AttrHelpContext, "VT_UINT 0"},
        {"negative ignored", -3, MakeI4(5), S_OK, AttrHelpContext, "VT_UINT 0"},
        {"above 15 ignored", 16, MakeI4(5), S_OK, AttrHelpContext, "VT_UINT 0"},
    };
    for (const SetCase& c : cases) {
        auto fresh = NewProperty<TestProperty>();
        VARIANT input = c.input;
        EXPECT_EQ(fresh->SetAttribute(c.code, &input, nullptr), c.expected) << c.name;
        Variant shown;
        EXPECT_EQ(fresh->GetAttribute(c.readBack, 0, &shown, nullptr), S_OK) << c.name;
        EXPECT_EQ(DescribeVariant(shown), c.shown) << c.name;
    }
    auto fresh = NewProperty<TestProperty>();
    EXPECT_EQ(fresh->SetAttribute(AttrCategory, &boolAsCategory, nullptr), S_OK);
    EXPECT_EQ(fresh->CategoryId, 9);
}

TEST_F(AttributesTest, HelpFileTakesACopyOfTextOnly)
{
    Variant text = MakeText(u"Other.chm");
    ASSERT_EQ(object->SetAttribute(AttrHelpFile, &text, nullptr), S_OK);
    text.Clear();
    Variant shown;
    object->GetAttribute(AttrHelpFile, 0, &shown, nullptr);
    EXPECT_EQ(DescribeVariant(shown), "VT_BSTR \"Other.chm\"");
    VARIANT number = MakeI4(1);
    EXPECT_EQ(object->SetAttribute(AttrHelpFile, &number, nullptr), E_FAIL);
    object->GetAttribute(AttrHelpFile, 0, shown.Out(), nullptr);
    EXPECT_EQ(DescribeVariant(shown), "VT_BSTR \"Other.chm\"");
}

TEST_F(AttributesTest, HostNoteTakesFlagAndOptionalText)
{
    VARIANT flag = MakeI4(0);
    flag.iVal = 1; // the 16-bit value counts, whatever the type
    Variant text = MakeText(u"kept");
    ASSERT_EQ(object->SetAttribute(AttrHostNote, &flag, &text), S_OK);
    EXPECT_TRUE(object->HostNoteFlag);
    EXPECT_EQ(object->HostNoteText.view(), u"kept");

    VARIANT off = MakeBool(false);
    VARIANT notText = MakeI4(3);
    ASSERT_EQ(object->SetAttribute(AttrHostNote, &off, &notText), S_OK);
    EXPECT_FALSE(object->HostNoteFlag);
    EXPECT_EQ(object->HostNoteText.view(), u"kept");
    ASSERT_EQ(object->SetAttribute(AttrHostNote, &flag, nullptr), S_OK);
    EXPECT_EQ(object->HostNoteText.view(), u"kept");
}

TEST_F(AttributesTest, TextAttributesOutOfMemoryReportTheFailure)
{
    const LONG codes[] = {AttrDisplayName, AttrDescription, AttrHelpFile, AttrCategory, AttrHostNote};
    for (const LONG code : codes) {
        ForEachAllocationFailure(
            [&] {
                Variant first, second;
                const HRESULT hr = object->GetAttribute(code, 0, &first, &second);
                if (Failed(hr)) {
                    EXPECT_EQ(first.vt, VT_EMPTY) << code;
                    EXPECT_EQ(second.vt, VT_EMPTY) << code;
                }
                return hr;
            },
            [code](HRESULT hr) { EXPECT_EQ(hr, E_OUTOFMEMORY) << code; });
    }
}

TEST_F(AttributesTest, SetTextOutOfMemoryKeepsTheOldText)
{
    Variant text = MakeText(u"New.chm");
    ForEachAllocationFailure([&] { return object->SetAttribute(AttrHelpFile, &text, nullptr); },
                             [&](HRESULT hr) {
                                 EXPECT_EQ(hr, E_OUTOFMEMORY);
                                 EXPECT_EQ(object->HelpFile.view(), u"Quillmark.chm");
                             });
    EXPECT_EQ(object->HelpFile.view(), u"New.chm");
}

// Applicability: the platform mask against host setting 5.
struct PlatformCase {
    USHORT mask;
    ULONG platform;
    BYTE status;
    VARIANT_BOOL applicable;
    LONG persist;
};

TEST_F(AttributesTest, PlatformMaskIsCheckedAgainstHostSetting)
{
    const PlatformCase cases[] = {
        {6, 4, 0, VARIANT_TRUE, 1},    {6, 2, 0, VARIANT_TRUE, 1},     {6, 1, 0, VARIANT_FALSE, 0},
        {6, 4, 129, VARIANT_FALSE, 0}, {6, 4, 127, VARIANT_TRUE, 1},   {6, 4, 128, VARIANT_FALSE, 0},
        {1, 1, 0, VARIANT_TRUE, 1},    {7, 0, 0, VARIANT_FALSE, 0},    {7, 3, 0, VARIANT_FALSE, 0},
        {8, 8, 0, VARIANT_FALSE, 0},   {7, 0x104, 0, VARIANT_TRUE, 1},
    };
    AttachAndClearLog();
    for (const PlatformCase& c : cases) {
        object->PlatformMask = c.mask;
        host.SetSetting(IHaxMloHostSettings::PlatformSetting, c.platform, c.status);
        Variant applicable;
        EXPECT_EQ(object->GetAttribute(AttrApplicable, 0, &applicable, nullptr), S_OK);
        EXPECT_EQ(applicable.vt, VT_BOOL);
        EXPECT_EQ(applicable.boolVal, c.applicable) << c.mask << " " << c.platform << " " << int{c.status};
        LONG persist = -1;
        EXPECT_EQ(object->ShouldPersist(&persist), S_OK);
        EXPECT_EQ(persist, c.persist);
    }
    EXPECT_EQ(host.CallCount("GetSetting"), 2 * static_cast<int>(std::size(cases)));
    EXPECT_EQ(host.Calls().front(), "GetSetting(3, 0, 5)");
    object->Terminate();
}

TEST_F(AttributesTest, ZeroMaskAnswersTheDefaultWithoutAskingTheHost)
{
    AttachAndClearLog();
    object->ApplicableDefault = false;
    Variant applicable;
    EXPECT_EQ(object->GetAttribute(AttrApplicable, 0, &applicable, nullptr), S_OK);
    EXPECT_EQ(DescribeVariant(applicable), "VT_BOOL 0");
    LONG persist = 0;
    EXPECT_EQ(object->ShouldPersist(&persist), S_OK);
    EXPECT_EQ(persist, 1);
    EXPECT_THAT(host.Queries(), IsEmpty());
    object->Terminate();
}

TEST_F(AttributesTest, MaskWithoutHostAnswerFails)
{
    object->PlatformMask = 2;
    Variant applicable;
    LONG persist = 0;
    EXPECT_EQ(object->IsApplicable(&applicable), E_FAIL); // no site yet
    EXPECT_EQ(DescribeVariant(applicable), "VT_BOOL 0");
    EXPECT_EQ(object->ShouldPersist(&persist), E_FAIL);
    EXPECT_EQ(persist, 1);

    Attach();
    host.Refuse(IHaxMloHostSettings::Iid);
    EXPECT_EQ(object->GetAttribute(AttrApplicable, 0, applicable.Out(), nullptr), E_FAIL);
    host.Answer(IHaxMloHostSettings::Iid);
    host.FailCall("GetSetting", E_ACCESSDENIED);
    EXPECT_EQ(object->IsApplicable(applicable.Out()), E_ACCESSDENIED);
    EXPECT_EQ(object->ShouldPersist(&persist), E_ACCESSDENIED);
    EXPECT_EQ(persist, 1);
    EXPECT_EQ(object->ShouldPersist(nullptr), E_FAIL);
    EXPECT_EQ(object->IsApplicable(nullptr), E_FAIL);
    object->Terminate();
}

TEST_F(AttributesTest, SettingAnsweredWithoutDataSelectsNoPlatform)
{
    object->PlatformMask = 7;
    AttachAndClearLog();
    host.SetSetting(IHaxMloHostSettings::PlatformSetting, 4, 0);
    host.FailCall("GetSetting", S_FALSE); // succeeds, writes nothing
    Variant applicable;
    EXPECT_EQ(object->IsApplicable(&applicable), S_OK);
    EXPECT_EQ(DescribeVariant(applicable), "VT_BOOL 0");
    EXPECT_EQ(host.CallCount("GetSetting"), 1);
    object->Terminate();
}

TEST_F(AttributesTest, SettingValuesHandedOutAreFreed)
{
    Variant text = MakeText(u"text-valued setting");
    host.SetSetting(IHaxMloHostSettings::PlatformSetting, text, 0);
    object->PlatformMask = 4;
    Attach();
    const std::int64_t live = CorvaneLiveAllocations();
    Variant applicable;
    EXPECT_EQ(object->IsApplicable(&applicable), S_OK);
    EXPECT_EQ(CorvaneLiveAllocations(), live);
    object->Terminate();
}

} // namespace
} // namespace corvane::test
