// The catalogue classes created by class identifier through the built
// version-2 module, each checked against its row and its own marker interface.
#include "tests/properties/catalogue_rows.h"
#include "tests/support/creation_failures.h"
#include "tests/support/fake_host.h"
#include "tests/support/test_bases.h"
#include "tests/support/text_conversions.h"

#include <corvane/platform/com.h>
#include <corvane/platform/loader.h>

#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace corvane::properties::classtest {
namespace {

using test::Widen;

// One row joins a class name to the class identifier and the marker interface registered for it.
// The name is the key for the lookups here: it must match ExpectedRow::className character for
// character. Both identifiers stay as braced text until GuidOf parses them at the point of use.
struct ClassIds {
    const char* className;
    const char16_t* clsid;
    const char16_t* iid;
};

// The class identifiers and marker interfaces of the registration table.
constexpr ClassIds kClassIds[] = {
    {"CorvaneNameProperty", u"{6ED32452-7160-4448-B1FB-10F12841C105}", u"{30C0286F-CD50-4C91-86F4-585181A36867}"},
    {"CorvanePortNameProperty", u"{B5289723-9D62-48AC-9186-106905BF4005}", u"{BE660BA1-B585-4390-8EC5-A07EEA607CBB}"},
    {"CorvaneIpAddressProperty", u"{09DD9260-DE87-4F98-BBC3-DFF42F612698}", u"{D472E2CC-F476-4CFB-8180-B6093E41CCC9}"},
    {"MACAddressProperty", u"{13C65060-E31F-40EB-B284-72BAE3201ADD}", u"{1BAA6A64-7BE6-4959-BB9F-D721A0B0141F}"},
    {"CorvaneRetryProperty", u"{8AECD976-9270-4C4F-B8C3-B38FDD5F89FB}", u"{6D5E708C-96E6-4285-9FBC-B78CF3F02193}"},
    {"CorvanePriorityProperty", u"{F359EA3F-0AA7-493B-9024-35ED39ABF2D0}", u"{F68F4793-6828-438E-B310-D1C87A06D4A5}"},
    {"CorvaneDistributionProperty", u"{7CA60518-BD52-47BF-A255-29AF15B8DE07}",
     u"{17979E66-FB41-42EE-A91E-54C86E9DC217}"},
    {"CorvaneSamplingPlanProperty", u"{F97A75EC-6316-4CBE-9A36-81540CD181A7}",
     u"{EA7F90C0-4C94-4F37-86D4-E8619CC3450D}"},
    {"CorvaneDispatchProperty", u"{9AA451A6-2AFF-4EE3-91DE-12537620AA5B}", u"{366BA5E8-7A5D-477E-B7CC-339D0BBB6A1A}"},
    {"CorvaneIPPortProperty", u"{941E8C4D-B366-4558-9F94-51A977799F5E}", u"{F2F42177-2122-426D-8A93-67513AF28D97}"},
    {"StartAddressProperty", u"{9ADACE60-F428-43D0-AE9C-9ACCCEBD8793}", u"{28D32C31-1B98-45DF-9789-58D30756DED6}"},
    {"EndAddressProperty", u"{264E6F66-7FF3-4F00-A5D9-59234D56573A}", u"{1C41D9FB-881D-471F-88B7-3E93E65BA5EB}"},
    {"DeadbandProperty", u"{823CF70F-CF63-4261-8AFA-FF20D8CD0C7C}", u"{97FE9155-5FBB-494C-B1D3-ABDEB7AF3B14}"},
    {"NumberOfRegistersProperty", u"{011F8C9E-F497-42FE-883D-4ADB10887006}", u"{D31644B1-9DAA-494F-ABCE-0C5E50A2E887}"},
    {"DescriptionProperty", u"{58B681C4-0916-4260-A4A3-275504F61079}", u"{3E24A340-900B-4CFB-A5F3-B5373870CFC0}"},
    {"VersionProperty", u"{3968471B-2FD3-4183-982C-01DCC397989E}", u"{D90C8291-20F4-417A-B74C-9DC3292DF7A2}"},
    {"HmiPlatformProperty", u"{5E5DD4CF-E183-49FA-8474-12A9C48A66BC}", u"{FA4367AC-4C42-4C9F-80BB-A6512B4E425F}"},
    {"DeviceProtocolProperty", u"{6EAFACCE-7DAD-4CCB-9B98-721AB434F188}", u"{A36BB586-9D8F-4F63-BF0D-EA2895E82B0D}"},
    {"ProtocolName", u"{F5DFAC08-49D5-4A95-AA47-0448FF7CAA7E}", u"{5DF32753-35E7-4599-B17D-02F43E044BCC}"},
    {"ForceNetworkInterfaceProperty", u"{168984B7-4C95-446B-8909-AFA1AEDF0B46}",
     u"{5344EFC6-1A5C-40A3-9773-CAEA8CD9E241}"},
    {"ModeAddress", u"{F23961B7-20E6-4395-A450-C6186828015A}", u"{0581C80B-610E-47DE-8C03-DFC2C85BBEB1}"},
    {"WriteTypeProperty", u"{71FA820F-894C-4573-A92F-013E39F2CB11}", u"{4F5FFF81-A5E6-446A-A08B-BD427D068C0C}"},
    {"CorvaneTimeoutProperty", u"{688A11C8-D5B6-4C22-A1E1-76EFFDCAB647}", u"{F81AA7D0-F994-4772-AD9A-32BBE1FE7E05}"},
    {"PollRateProperty", u"{D5F4C7A3-ACC7-4D45-9D64-F1832CD4EF6F}", u"{9CFC3A12-5830-4968-ADA7-B1C576AB8E75}"},
    {"SecondaryPollRateProperty", u"{7B78AF71-47EB-4AED-8351-6BB44287A93C}", u"{DA7442F8-5DF1-404A-B550-E137AE6B9858}"},
    {"PhaseProperty", u"{A72725B3-0867-4329-A3E3-6CAF99912411}", u"{A40894D9-ABA3-4D69-B510-294A52039C74}"},
    {"UpdateRateProperty", u"{469FEB8E-120E-4102-AEFF-E183DD1C4FB8}", u"{32FE52C9-0FC2-4C44-B051-0AA183D51BCB}"},
    {"AccessTimeProperty", u"{62C99537-1099-44FA-B5BA-9769730714CB}", u"{41CB2655-46F7-4B5B-951A-817A0CA43F77}"},
    {"CorvaneConnectTimeoutProperty", u"{5B8BC4DA-D49F-41FE-A3F9-E8F1701416DB}",
     u"{5D05AF34-3A61-4CE3-8799-E7CD4CEEE099}"},
    {"CorvaneReconnectTimerProperty", u"{8A1FD513-17A3-4169-A836-D259088E8510}",
     u"{5D3EC656-759F-472A-BD63-ACA71CD3BC98}"},
    {"HeartbeatTimer", u"{EC34EF7A-8DF8-43B8-8D32-90D3DFE5BE2D}", u"{70CE6B9E-24B5-49E8-AB67-1C694D803AF6}"},
    {"RedundancyType", u"{A8BEA16A-E311-49BA-BA0A-94C3F1882BFD}", u"{6B5AD6C8-7E89-4C89-B736-1E64A7FFA564}"},
    {"MasterAccessPath", u"{C64548CF-8A16-4461-B3FF-A5F2E25C22D1}", u"{541790F6-1D4A-4397-8D00-031DE77A10F8}"},
    {"CableRedundant", u"{9612B467-DA16-496C-A808-E0DFAA59F3DD}", u"{B8A613A9-9A0F-4659-B223-A6F78C7D6AED}"},
    {"CollectDataNoMaster", u"{0F0479D6-394F-4853-BB68-E6E5A8C4C2A3}", u"{04A965F9-5E9A-4DA1-B0B9-7F9406C0BAB9}"},
    {"WritesAppliedTo", u"{D543C400-8222-4B8F-8B7A-FA800F05DD35}", u"{E3930286-AA02-4805-969B-13019A1D79B2}"},
    {"CorvaneConfigurationOnlyProperty", u"{10EC556A-9198-4897-9DD8-A1BE64291546}",
     u"{7522304C-469A-46B0-A792-7C6ED72A60A3}"},
    {"CorvaneSharedProperty", u"{A567C5CB-93DA-4830-BFD1-6A6F3F431E02}", u"{43143E6B-F5B9-402E-BCD2-AD6363BCE25C}"},
    {"CorvaneSimulationModeProperty", u"{9262B119-3958-4A28-B2CF-CE2DBCFB1DFE}",
     u"{95E50288-5DF3-44FF-BF8A-ACB2B939FAE5}"},
    {"UseSecondaryPollRateProperty", u"{0BD0D1D6-66A9-46B6-BB33-BB382679C43A}",
     u"{56920C8F-8C61-4768-9171-B5FA9E8F60B6}"},
    {"DisableOutputsProperty", u"{52ABB276-F9AF-4D4F-B40E-3E64E1B2E4FE}", u"{6BDB4D8E-B8A3-4DC3-9B10-300B8E6F36BD}"},
    {"EnabledProperty", u"{0FE78273-6A53-4D7D-BACE-801EB8C46DBE}", u"{268D4E5B-7812-4887-A77A-79B45446C695}"},
    {"ScanPlcVariables", u"{28B80B76-75E6-4885-BE32-D4C0A905090C}", u"{321987A5-ED50-4780-81C3-5C01FED31375}"},
    {"LatchDataProperty", u"{BAE855FC-A9C9-48D9-983B-46A644AFB3A3}", u"{B5BC7160-68D6-46BB-A576-CD0958F5A815}"},
};

// A text that does not parse is recorded as a failure of the running test but does not stop it,
// because EXPECT_EQ is not fatal; the caller goes on with whatever the guid then holds.
GUID GuidOf(const char16_t* text)
{
    GUID guid = GUID_NULL;
    EXPECT_EQ(CLSIDFromString(text, &guid), S_OK) << test::DescribeText(text);
    return guid;
}

// Loads the module once and takes every class object it will be asked for
// before the first test, so that the per-test allocation check sees only the
// objects a test creates (the module caches its class objects).
class ModuleEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        const std::u16string path = Widen(CORVANE_V2_MODULE);
        module_ = LoadLibraryW(path.c_str());
        // A failed ASSERT leaves SetUp at once, with the map empty or only partly filled.
        // GoogleTest then runs no tests but still calls TearDown, which must therefore cope with a
        // null module_.
        ASSERT_NE(module_, nullptr) << CORVANE_V2_MODULE;
        auto getClassObject = reinterpret_cast<DllGetClassObjectFn>(GetProcAddress(module_, "DllGetClassObject"));
        ASSERT_NE(getClassObject, nullptr);
        for (const ClassIds& ids : kClassIds) {
            void* factory = nullptr;
            ASSERT_EQ(getClassObject(GuidOf(ids.clsid), IID_IClassFactory, &factory), S_OK) << ids.className;
            // DllGetClassObject hands back a pointer that already carries a reference. Attach
            // takes over that reference, so the map entry's release balances it; adding another
            // would keep the class object alive past TearDown. The cast from void* is valid
            // because IID_IClassFactory was the interface asked for.
            factories_[ids.className] = ComPtr<IClassFactory>::Attach(static_cast<IClassFactory*>(factory));
        }
    }
    void TearDown() override
    {
        // The class objects must be released while the module is still loaded, since their Release
        // code lives in it. Freeing the library first would make each release jump into unmapped
        // code.
        factories_.clear();
        if (module_) {
            FreeLibrary(module_);
        }
    }

    // Lends the pointer without adding a reference: the map keeps ownership, and callers must
    // neither release it nor use it after TearDown. An unknown name gives null, and the lookup
    // uses find so that it adds no empty entry to the map.
    IClassFactory* Factory(const char* className) const
    {
        auto found = factories_.find(className);
        return found == factories_.end() ? nullptr : found->second.get();
    }

private:
    HMODULE module_ = nullptr;
    std::map<std::string, ComPtr<IClassFactory>> factories_;
};

// Registered during static initialisation, so it is in place before RUN_ALL_TESTS calls SetUp.
// GoogleTest owns the object and deletes it; this pointer only gives the tests access to Factory
// and must not be deleted here.
ModuleEnvironment* const environment =
    static_cast<ModuleEnvironment*>(::testing::AddGlobalTestEnvironment(new ModuleEnvironment));

// Compares the characters, not the pointers, because equal names in different tables need not
// share an address. The match is exact and case-sensitive, and a name without a row gives null.
const ClassIds* IdsOf(const char* className)
{
    for (const ClassIds& ids : kClassIds) {
        if (std::strcmp(ids.className, className) == 0) {
            return &ids;
        }
    }
    return nullptr;
}

} // namespace

// Creates the row's object through the cached class object and pairs it with the marker interface
// identifier from kClassIds, so the caller can query for that interface itself. Creation asks for
// IID_IHaxMloProperty, not for the marker.
CreatedProperty CreateForRow(const ExpectedRow& row)
{
    const ClassIds* ids = IdsOf(row.className);
    IClassFactory* factory = environment->Factory(row.className);
    // Checked before ids->iid is read below. ADD_FAILURE is used because the fatal ASSERT macros
    // return void and cannot stand in a function with a result; the caller gets an empty
    // CreatedProperty and has to allow for it.
    if (ids == nullptr || factory == nullptr) {
        ADD_FAILURE() << "no class object for " << row.className;
        return {};
    }
    CreatedProperty created{{}, GuidOf(ids->iid)};
    // A refused creation is only recorded as a failure, and created is still returned, so its
    // property may be empty.
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IHaxMloProperty, created.property.OutVoid()), S_OK);
    return created;
}

namespace {

// Joins the allocation check of the base fixture with one catalogue row per test. The class
// objects already exist when a test starts, so they do not count as allocations left behind by it.
class ModuleCreationFailureTest : public test::AllocationCheckedTest,
                                  public ::testing::WithParamInterface<ExpectedRow> {};

// Out of memory at any allocation of a creation: E_OUTOFMEMORY, no object,
// nothing left allocated.
TEST_P(ModuleCreationFailureTest, EveryAllocationFailureRefusesTheObject)
{
    IClassFactory* factory = environment->Factory(GetParam().className);
    ASSERT_NE(factory, nullptr);
    // The null argument is the outer object: the creations are plain ones, without aggregation.
    test::ExpectEveryCreationFailureRefused(factory, nullptr, IID_IHaxMloProperty);
}

// Runs the test once for each row of ExpectedCatalogue, with ClassName supplying the test name
// suffix. A row whose class is absent from kClassIds fails at the null check on its factory, while
// an entry in kClassIds without a row is loaded but not tried here.
INSTANTIATE_TEST_SUITE_P(EveryClass, ModuleCreationFailureTest, ::testing::ValuesIn(ExpectedCatalogue()), ClassName);

} // namespace
} // namespace corvane::properties::classtest
