#include "tests/core/property_fixture.h"
#include "tests/support/test_bases.h"

#include <corvane/core/base_interfaces.h>
#include <corvane/platform/bstr.h>
#include <corvane/platform/com.h>
#include <corvane/platform/registrar.h>
#include <corvane/platform/registry.h>
#include <corvane/platform/variant.h>

#include <gtest/gtest.h>
#include <string>

namespace corvane::test {
namespace {

using core::ProgIdProperty;

// A ProgID registered in the test's own registry for the platform's
// registrar class, which the platform serves without loading a module.
constexpr const char16_t* kRegisteredProgId = u"CorvaneTest.Component.2";
constexpr const char16_t* kRegistrarClsid = u"{44EC053A-400F-11D0-9DCD-00A0C90391D3}";
// A class identifier text that no registry entry is needed for.
constexpr const char16_t* kClassIdText = u"{6ED32452-7160-4448-B1FB-10F12841C105}";

class ProgIdPropertyTest : public AllocationCheckedTest {
protected:
    static void SetUpTestSuite()
    {
        const std::u16string path = std::u16string(kRegisteredProgId) + u"\\CLSID";
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const std::u16string clsid(kRegistrarClsid);
        const LONG set = RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(clsid.c_str()),
                                        static_cast<DWORD>((clsid.size() + 1) * sizeof(char16_t)));
        RegCloseKey(key);
        ASSERT_EQ(set, ERROR_SUCCESS);
    }
    static void TearDownTestSuite() { RegDeleteTreeW(HKEY_CLASSES_ROOT, kRegisteredProgId); }

    void SetUp() override
    {
        AllocationCheckedTest::SetUp();
        property = NewProperty<TestProgId>();
        ASSERT_TRUE(property);
    }
    void TearDown() override
    {
        property.Reset();
        AllocationCheckedTest::TearDown();
    }
    // PutValue with `*value`; the status byte goes into `status`.
    HRESULT Put(Variant* value, Variant* status) { return property->PutValue(value, status->Out()); }

    static std::u16string Normalized(const OLECHAR* progId)
    {
        Bstr normalized;
        EXPECT_EQ(ProgIdProperty::NormalizeProgId(progId, normalized.Out()), S_OK);
        return std::u16string(normalized.view());
    }

    ComPtr<TestProgId> property;
};

TEST_F(ProgIdPropertyTest, NormalizingAppendsTheVersionWhereTheLastPartIsNoNumber)
{
    struct Case {
        const OLECHAR* progId;
        const OLECHAR* normalized;
    };
    const Case cases[] = {
        {u"Vendor.Class", u"Vendor.Class.2"},
        {u"Vendor.Class.2", u"Vendor.Class.2"},
        {u"Vendor.Class.10", u"Vendor.Class.10"},
        {u"Vendor.Class2", u"Vendor.Class2.2"},
        {u"Vendor.Class.2a", u"Vendor.Class.2a.2"},
        {u"a.b.c", u"a.b.c.2"},
        {u"NoPeriod", u"NoPeriod"},
        {u"Vendor.", u"Vendor."},
        {u".5", u".5"},
        {u"", u""},
        {u"{6ED32452-7160-4448-B1FB-10F12841C105}", u"{6ED32452-7160-4448-B1FB-10F12841C105}"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Normalized(c.progId), c.normalized);
    }
    BSTR out = nullptr;
    EXPECT_EQ(ProgIdProperty::NormalizeProgId(nullptr, &out), E_FAIL);
    EXPECT_EQ(ProgIdProperty::NormalizeProgId(u"Vendor.Class", nullptr), E_FAIL);
    CorvaneFailAllocationAfter(1, FALSE);
    EXPECT_EQ(ProgIdProperty::NormalizeProgId(u"Vendor.Class", &out), E_OUTOFMEMORY);
    EXPECT_EQ(out, nullptr);
}

TEST_F(ProgIdPropertyTest, StartsWithAnEmptyText)
{
    ASSERT_EQ(property->Value.vt, VT_BSTR);
    ASSERT_NE(property->Value.bstrVal, nullptr);
    EXPECT_EQ(SysStringLen(property->Value.bstrVal), 0u);
    ExpectInterfaceOfIdentity(property, IID_IHaxMloProgIdProperty);
}

TEST_F(ProgIdPropertyTest, PutValueNormalisesTheCallersTextToo)
{
    Variant value = MakeText(u"CorvaneTest.Component");
    Variant status;
    ASSERT_EQ(Put(&value, &status), S_OK);
    EXPECT_EQ(std::u16string_view(value.bstrVal), kRegisteredProgId);
    // A registered ProgID converts to a class identifier: accepted.
    EXPECT_EQ(status.bVal, 0);
    EXPECT_EQ(std::u16string_view(property->Value.bstrVal), kRegisteredProgId);
}

TEST_F(ProgIdPropertyTest, TextNamingNoClassIsRejected)
{
    Variant value = MakeText(u"Vendor.Class");
    Variant status;
    ASSERT_EQ(Put(&value, &status), S_OK);
    EXPECT_EQ(std::u16string_view(value.bstrVal), u"Vendor.Class.2");
    EXPECT_EQ(status.bVal, 129);
    EXPECT_EQ(SysStringLen(property->Value.bstrVal), 0u);
}

TEST_F(ProgIdPropertyTest, TextWithANullInsideIsRejectedAsItIs)
{
    // Each would name a class, or be completed, if cut at its null.
    const std::u16string_view cases[] = {std::u16string_view(u"a.b\0c", 5),
                                         std::u16string_view(u"CorvaneTest.Component\0x", 23),
                                         std::u16string_view(u"{6ED32452-7160-4448-B1FB-10F12841C105}\0", 39)};
    for (const std::u16string_view text : cases) {
        SCOPED_TRACE(text.size());
        Variant value;
        value.vt = VT_BSTR;
        value.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        Variant status;
        ASSERT_EQ(Put(&value, &status), S_OK);
        EXPECT_EQ(status.bVal, 129);
        EXPECT_EQ(std::u16string_view(value.bstrVal, SysStringLen(value.bstrVal)), text);
        EXPECT_EQ(SysStringLen(property->Value.bstrVal), 0u);
        LONG verdict = 0;
        EXPECT_EQ(property->ValidateValue(&value, &verdict), S_OK);
        EXPECT_EQ(verdict, 129);
    }
}

TEST_F(ProgIdPropertyTest, ClassIdentifierTextIsAccepted)
{
    Variant value = MakeText(kClassIdText);
    Variant status;
    ASSERT_EQ(Put(&value, &status), S_OK);
    EXPECT_EQ(status.bVal, 0);
}

TEST_F(ProgIdPropertyTest, OtherTypesAndNullTextsFail)
{
    Variant number;
    number.vt = VT_I4;
    number.lVal = 3;
    Variant status;
    EXPECT_EQ(property->PutValue(&number, &status), E_FAIL);
    EXPECT_EQ(status.vt, VT_EMPTY);
    LONG verdict = 129;
    EXPECT_EQ(property->ValidateValue(&number, &verdict), E_FAIL);
    EXPECT_EQ(property->ValidateValue(nullptr, &verdict), E_FAIL);

    Variant nullText;
    nullText.vt = VT_BSTR;
    nullText.bstrVal = nullptr;
    EXPECT_EQ(property->PutValue(&nullText, &status), E_FAIL);
    EXPECT_EQ(property->PutValue(nullptr, &status), E_FAIL);
}

TEST_F(ProgIdPropertyTest, NullOrEmptyTextNamesNoClass)
{
    // The platform reads a null class identifier text as the null class;
    // a value without text must not pass for a class because of that.
    for (const bool nullText : {true, false}) {
        Variant value;
        value.vt = VT_BSTR;
        value.bstrVal = nullText ? nullptr : SysAllocString(u"");
        LONG verdict = 0;
        EXPECT_EQ(property->ValidateValue(&value, &verdict), S_OK);
        EXPECT_EQ(verdict, 129) << nullText;
    }
    Variant empty = MakeText(u"");
    Variant status;
    ASSERT_EQ(Put(&empty, &status), S_OK);
    EXPECT_EQ(status.bVal, 129);
    IUnknown* instance = nullptr;
    EXPECT_TRUE(Failed(ProgIdProperty::CreateFromProgId(u"", &instance)));
    EXPECT_EQ(instance, nullptr);
}

TEST_F(ProgIdPropertyTest, PutValueWithoutMemoryKeepsTheCallersText)
{
    Variant value = MakeText(u"Vendor.Class");
    const BSTR original = value.bstrVal;
    Variant status;
    CorvaneFailAllocationAfter(1, FALSE);
    // A text that cannot be normalised fails as such, whatever the cause.
    EXPECT_EQ(property->PutValue(&value, &status), E_FAIL);
    CorvaneFailAllocationAfter(0, FALSE);
    EXPECT_EQ(value.bstrVal, original);
    EXPECT_EQ(std::u16string_view(value.bstrVal), u"Vendor.Class");
    EXPECT_EQ(status.vt, VT_EMPTY);
}

TEST_F(ProgIdPropertyTest, EveryAllocationFailureOfPutValueStoresNothing)
{
    // Made before the failures start. A class identifier text converts
    // without the registry, so only the property's own allocations count.
    Variant value = MakeText(kClassIdText);
    int failure = 0;
    ForEachAllocationFailure(
        [this, &value] {
            Variant status;
            const HRESULT hr = Put(&value, &status);
            if (Failed(hr)) {
                EXPECT_EQ(status.vt, VT_EMPTY);
            }
            return hr;
        },
        [this, &failure](HRESULT hr) {
            // The first allocation is the normalised text, whose failure is
            // E_FAIL; storing the value fails for lack of memory.
            EXPECT_EQ(hr, ++failure == 1 ? E_FAIL : E_OUTOFMEMORY);
            EXPECT_EQ(SysStringLen(property->Value.bstrVal), 0u);
        });
    EXPECT_GT(failure, 1);
    EXPECT_EQ(std::u16string_view(property->Value.bstrVal), kClassIdText);
}

TEST_F(ProgIdPropertyTest, CreatesTheClassThatTheNormalisedProgIdNames)
{
    ComPtr<IUnknown> instance;
    ASSERT_EQ(ProgIdProperty::CreateFromProgId(u"CorvaneTest.Component", instance.Out()), S_OK);
    ASSERT_TRUE(instance);
    ComPtr<IRegistrar> registrar;
    EXPECT_EQ(instance.As(IID_IRegistrar, &registrar), S_OK);
}

TEST_F(ProgIdPropertyTest, CreatePassesOnTheLookupFailure)
{
    CLSID clsid = GUID_NULL;
    const HRESULT expected = CLSIDFromProgID(u"Vendor.Missing.2", &clsid);
    ASSERT_TRUE(Failed(expected));
    IUnknown* instance = reinterpret_cast<IUnknown*>(&clsid);
    EXPECT_EQ(ProgIdProperty::CreateFromProgId(u"Vendor.Missing", &instance), expected);
    EXPECT_EQ(instance, nullptr);
    EXPECT_EQ(ProgIdProperty::CreateFromProgId(nullptr, &instance), E_FAIL);
    EXPECT_EQ(ProgIdProperty::CreateFromProgId(u"Vendor.Missing", nullptr), E_FAIL);
}

} // namespace
} // namespace corvane::test
