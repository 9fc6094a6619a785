// The MAC address: hexadecimal digits in even number, hyphens anywhere, and
// the hyphens stripped only from what GetDefinition hands out.
#include "properties/property_classes.h"
#include "tests/properties/class_test_support.h"
#include "tests/support/test_bases.h"

#include <gtest/gtest.h>
#include <string>

namespace corvane::properties {
namespace {

using classtest::BstrValue;
using classtest::Create;
using classtest::TextOf;

using MacAddressTest = test::AllocationCheckedTest;

// The status and the HRESULT are separate answers. S_FALSE goes with rejected texts, but also with
// accepted ones that hold no digit, such as "--", so the HRESULT alone doesn't tell whether a text
// is valid.
struct MacCase {
    const char16_t* text;
    BYTE status;
    HRESULT validated;
    // What GetDefinition hands out for an accepted text.
    const char16_t* definition;
};

// Only the digits are counted, and hyphens may stand anywhere: "0-0" has two digits and passes,
// "0-0-0" has three and fails. The length isn't tied to 12 digits, as the texts of 14 and 200
// show.
TEST_F(MacAddressTest, ValidatesDigitsInEvenNumberAndStripsHyphensForTheHost)
{
    // These two strings must outlive the table, which keeps only pointers into them.
    const std::u16string fourteen = u"0123456789abCD";
    const std::u16string twoHundred(200, u'F');
    const MacCase cases[] = {
        {u"00-1A-2B-3C-4D-5E", 0, S_OK, u"001A2B3C4D5E"},
        {u"001a2b3c4d5e", 0, S_OK, u"001a2b3c4d5e"},
        {u"0-0", 0, S_OK, u"00"},
        {u"--0A--", 0, S_OK, u"0A"},
        {fourteen.c_str(), 0, S_OK, fourteen.c_str()},
        {twoHundred.c_str(), 0, S_OK, twoHundred.c_str()},
        {u"", 0, S_FALSE, u""},
        {u"--", 0, S_FALSE, u""},
        {u"ABC", 129, S_FALSE, nullptr},
        {u"0-0-0", 129, S_FALSE, nullptr},
        {u"00:1A:2B:3C:4D:5E", 129, S_FALSE, nullptr},
        {u"00 1A", 129, S_FALSE, nullptr},
        {u"0G", 129, S_FALSE, nullptr},
        {u"0\u00C4", 129, S_FALSE, nullptr},
    };
    for (const MacCase& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        MACAddressProperty validator;
        Variant value = BstrValue(c.text);
        LONG status = 0;
        EXPECT_EQ(validator.ValidateValue(&value, &status), c.validated);
        EXPECT_EQ(status, c.status);

        ComPtr<IHaxMloProperty> mac = Create<MACAddressProperty>();
        classtest::PutAnswer put = classtest::PutValue(mac.get(), value);
        // A rejected text is no failed call here: PutValue returns S_OK and the refusal shows only
        // in the status of 129.
        EXPECT_EQ(put.hr, S_OK);
        EXPECT_EQ(put.status.bVal, c.status);
        Variant key, definition, definitionStatus;
        ASSERT_EQ(mac->GetDefinition(&key, &definition, &definitionStatus), S_OK);
        ASSERT_EQ(definition.vt, VT_BSTR);
        ASSERT_NE(definition.bstrVal, nullptr);
        if (c.definition != nullptr) {
            EXPECT_EQ(TextOf(definition), c.definition);
            // The value and the stored text keep the hyphens.
            Variant stored;
            ASSERT_EQ(mac->GetValue(&stored), S_OK);
            EXPECT_EQ(TextOf(stored), c.text);
            Bstr assignment;
            ASSERT_EQ(mac->GetAssignmentText(assignment.Out()), S_OK);
            EXPECT_EQ(assignment.view(), u"MACAddress=\"" + std::u16string(c.text) + u"\"");
        } else {
            // The rejected text was not stored, so the new object still hands out an empty text,
            // and as a real BSTR rather than a null one.
            EXPECT_EQ(TextOf(definition), u"");
        }
    }
}

TEST_F(MacAddressTest, OtherTypesAndNullPointers)
{
    MACAddressProperty validator;
    VARIANT number = test::MakeScalar(VT_UI4, 12);
    LONG status = 0;
    // A wrong type gives S_FALSE with status 129 from ValidateValue, while PutValue below turns
    // the same number into E_FAIL.
    EXPECT_EQ(validator.ValidateValue(&number, &status), S_FALSE);
    EXPECT_EQ(status, 129);
    Variant text = BstrValue(u"00");
    EXPECT_EQ(validator.ValidateValue(nullptr, &status), E_FAIL);
    EXPECT_EQ(validator.ValidateValue(&text, nullptr), E_FAIL);

    ComPtr<IHaxMloProperty> mac = Create<MACAddressProperty>();
    Variant status2;
    EXPECT_EQ(mac->PutValue(&number, &status2), E_FAIL);
    Variant key, value;
    EXPECT_EQ(mac->GetDefinition(&key, &value, nullptr), E_FAIL);
}

// The hyphens are stripped into a new text, so GetDefinition can fail halfway. The caller must
// then find an empty VARIANT, not the unstripped value.
TEST_F(MacAddressTest, DefinitionHandsOutNothingWhenAnAllocationFails)
{
    ComPtr<IHaxMloProperty> mac = Create<MACAddressProperty>();
    Variant value = BstrValue(u"00-1A");
    ASSERT_EQ(classtest::PutValue(mac.get(), value).hr, S_OK);
    test::ForEachAllocationFailure(
        [&] {
            // Fresh for every run, so that a result left by an earlier one can't pass for the
            // current one.
            Variant key, definition, status;
            const HRESULT hr = mac->GetDefinition(&key, &definition, &status);
            if (Failed(hr)) {
                EXPECT_EQ(definition.vt, VT_EMPTY);
            } else {
                EXPECT_EQ(TextOf(definition), u"001A");
            }
            return hr;
        },
        [](HRESULT hr) { EXPECT_TRUE(hr == E_OUTOFMEMORY || hr == E_FAIL) << hr; });
}

} // namespace
} // namespace corvane::properties
