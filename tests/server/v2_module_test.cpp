// The classes the version-2 module serves: each row creates the class whose
// key name the catalogue gives, answers its interface list, and aggregates.
#include "server/class_catalogue_v2.h"
#include "tests/server/interface_list.h"
#include "tests/server/loaded_module.h"
#include "tests/support/counted_unknown.h"

#include <corvane/core/property_interfaces.h>
#include <corvane/platform/alloc.h>
#include <corvane/platform/bstr.h>
#include <corvane/platform/com_ptr.h>
#include <corvane/platform/variant.h>

#include <gtest/gtest.h>
#include <set>
#include <string_view>

namespace corvane::server::testing {
namespace {

using corvane::test::CountedUnknown;

class V2ModuleTest : public ModuleTest<kV2ModulePath> {
protected:
    void TearDown() override
    {
        if (module_ && module_->ok()) {
            EXPECT_EQ(module_->canUnloadNow(), S_OK);
        }
        ModuleTest::TearDown();
    }
};

// The classes built so far, in catalogue order; every other row is refused.
const std::set<std::string_view> kServed = {
    "CorvaneNameProperty",
    "CorvaneTimeoutProperty",
    "CorvaneRetryProperty",
    "CorvanePortNameProperty",
    "CorvanePriorityProperty",
    "CorvaneIpAddressProperty",
    "CorvaneConfigurationOnlyProperty",
    "CorvaneDistributionProperty",
    "CorvaneSamplingPlanProperty",
    "CorvaneDispatchProperty",
    "CorvaneSharedProperty",
    "CorvaneSimulationModeProperty",
    "CorvaneIPPortProperty",
    "PollRateProperty",
    "SecondaryPollRateProperty",
    "StartAddressProperty",
    "EndAddressProperty",
    "PhaseProperty",
    "UseSecondaryPollRateProperty",
    "DisableOutputsProperty",
    "DeadbandProperty",
    "NumberOfRegistersProperty",
    "EnabledProperty",
    "DescriptionProperty",
    "VersionProperty",
    "ScanPlcVariables",
    "HmiPlatformProperty",
    "UpdateRateProperty",
    "AccessTimeProperty",
    "LatchDataProperty",
    "DeviceProtocolProperty",
    "ProtocolName",
    "MACAddressProperty",
    "ForceNetworkInterfaceProperty",
    "CorvaneConnectTimeoutProperty",
    "CorvaneReconnectTimerProperty",
    "RedundancyType",
    "CollectDataNoMaster",
    "WritesAppliedTo",
    "CableRedundant",
    "MasterAccessPath",
    "HeartbeatTimer",
    "ModeAddress",
    "WriteTypeProperty",
};

TEST_F(V2ModuleTest, ServesExactlyTheBuiltClasses)
{
    std::set<std::string_view> served;
    for (const ClassIdentity* row : v2::kClasses) {
        void* out = &out;
        const HRESULT hr = module_->getClassObject(row->clsid, IID_IClassFactory, &out);
        if (Succeeded(hr)) {
            served.insert(row->className);
            static_cast<IUnknown*>(out)->Release();
        } else {
            EXPECT_EQ(hr, CLASS_E_CLASSNOTAVAILABLE) << row->className;
            EXPECT_EQ(out, nullptr) << row->className;
        }
    }
    EXPECT_EQ(served, kServed);
}

TEST_F(V2ModuleTest, ServedRowsCreateTheirClass)
{
    for (const ClassIdentity* row : v2::kClasses) {
        if (!kServed.contains(row->className)) {
            continue;
        }
        SCOPED_TRACE(row->className);
        ComPtr<IClassFactory> factory = ComPtr<IClassFactory>::Attach(module_->Factory(row->clsid));
        ASSERT_TRUE(factory);
        ComPtr<IUnknown> identity;
        ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, identity.OutVoid()), S_OK);
        ExpectInterfaceList(identity.get(), row->iid);
        ComPtr<IHaxMloProperty> property;
        ASSERT_EQ(identity.As(IID_IHaxMloProperty, &property), S_OK);
        Variant key;
        Variant value;
        Variant status;
        const HRESULT defined = property->GetDefinition(&key, &value, &status);
        if (defined == S_OK) {
            ASSERT_EQ(key.vt, VT_BSTR);
            EXPECT_EQ(std::u16string_view(key.bstrVal), Widen(row->keyName));
        } else {
            // The protocol texts define themselves from the host only.
            EXPECT_EQ(defined, E_FAIL);
        }
        const std::u16string keyName = Widen(row->keyName);
        Bstr name = Bstr::Copy(std::u16string_view(keyName));
        BSTR namePointer = name.get();
        EXPECT_EQ(property->MatchName(&namePointer), S_OK);

        CountedUnknown outer;
        ComPtr<IUnknown> inner;
        ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, inner.OutVoid()), S_OK);
        ComPtr<IHaxMloPropertyBase> contained;
        ASSERT_EQ(inner.As(IID_IHaxMloPropertyBase, &contained), S_OK);
        EXPECT_EQ(outer.ReferenceCount(), 2u);
        contained.Reset();
        inner.Reset();
        EXPECT_EQ(outer.ReferenceCount(), 1u);
    }
}

// Classes that format value texts as the root does: the assignment text is
// the one allocation.
TEST_F(V2ModuleTest, AssignmentTextsOfPlainClassesAllocateOnlyTheirResult)
{
    struct Case {
        const ClassIdentity* row;
        std::u16string_view text;
    };
    for (const Case& c :
         {Case{&v2::kDeadbandProperty, u"Deadband=\"0\""}, Case{&v2::kPollRateProperty, u"PrimaryPollRate=\"5\""},
          Case{&v2::kEnabledProperty, u"Enabled=\"False\""}}) {
        SCOPED_TRACE(c.row->className);
        ComPtr<IClassFactory> factory = ComPtr<IClassFactory>::Attach(module_->Factory(c.row->clsid));
        ASSERT_TRUE(factory);
        ComPtr<IHaxMloProperty> property;
        ASSERT_EQ(factory->CreateInstance(nullptr, IID_IHaxMloProperty, property.OutVoid()), S_OK);
        const std::uint64_t before = CorvaneAllocationCount();
        Bstr text;
        ASSERT_EQ(property->GetAssignmentText(text.Out()), S_OK);
        EXPECT_EQ(CorvaneAllocationCount() - before, 1u);
        EXPECT_EQ(text.view(), c.text);
    }
}

} // namespace
} // namespace corvane::server::testing
