// ProgIDs through the registry.
#include "tests/platform/com/server_fixture.h"

namespace corvane::testing {
namespace {

using namespace corvane::testserver;
using ProgIds = RegistryTest;

TEST_F(ProgIds, AProgIdNamesItsClassAndCurVerLeadsToTheCurrentVersion)
{
    ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"Vendor.Class.2\\CLSID", nullptr, GuidText(CLSID_TestPlain)),
              ERROR_SUCCESS);
    // The version-independent ProgID's own CLSID is older than its CurVer.
    ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"Vendor.Class\\CLSID", nullptr, GuidText(CLSID_TestAggregatable)),
              ERROR_SUCCESS);
    ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"Vendor.Class\\CurVer", nullptr, u"Vendor.Class.2"), ERROR_SUCCESS);
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(u"vendor.class", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_TestPlain);
    EXPECT_EQ(CLSIDFromProgID(u"Vendor.Class.2", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_TestPlain);
    EXPECT_EQ(CLSIDFromString(u"Vendor.Class", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_TestPlain);

    // A CurVer that leads nowhere falls back to the ProgID's own CLSID.
    ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"Vendor.Class\\CurVer", nullptr, u"Vendor.Class.9"), ERROR_SUCCESS);
    EXPECT_EQ(CLSIDFromProgID(u"Vendor.Class", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_TestAggregatable);
}

TEST_F(ProgIds, UnknownOrBrokenProgIdsAreRefused)
{
    CLSID clsid = CLSID_TestPlain;
    EXPECT_EQ(CLSIDFromProgID(u"Vendor.Missing", &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(clsid, GUID_NULL);
    EXPECT_EQ(CLSIDFromProgID(u"", &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(CLSIDFromProgID(nullptr, &clsid), E_INVALIDARG);
    EXPECT_EQ(CLSIDFromProgID(u"Vendor.Missing", nullptr), E_INVALIDARG);

    ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"Vendor.Bad\\CLSID", nullptr, u"not a guid"), ERROR_SUCCESS);
    EXPECT_EQ(CLSIDFromProgID(u"Vendor.Bad", &clsid), CO_E_CLASSSTRING);
    // A CLSID value naming a ProgID is not followed, so a loop ends.
    ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"Vendor.Self\\CLSID", nullptr, u"Vendor.Self"), ERROR_SUCCESS);
    EXPECT_EQ(CLSIDFromString(u"Vendor.Self", &clsid), CO_E_CLASSSTRING);
    ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"Vendor.Loop\\CurVer", nullptr, u"Vendor.Loop"), ERROR_SUCCESS);
    EXPECT_EQ(CLSIDFromProgID(u"Vendor.Loop", &clsid), CO_E_CLASSSTRING);
}

TEST_F(ProgIds, ARegistryFileThatIsRefusedIsReportedAsUnreadable)
{
    ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"Vendor.Class\\CLSID", nullptr, GuidText(CLSID_TestPlain)), ERROR_SUCCESS);
    WriteFile(FileText() + "not a line of a registry file\n");
    CLSID clsid = CLSID_TestPlain;
    EXPECT_EQ(CLSIDFromProgID(u"Vendor.Class", &clsid), REGDB_E_READREGDB);
    EXPECT_EQ(clsid, GUID_NULL);
}

} // namespace
} // namespace corvane::testing
