// The classes the version-2 module serves: each row creates the class whose
// key name the catalogue gives, answers its interface list, and aggregates.
#include "server/class_catalog_v2.h"
#include "tests/server/interface_list.h"
#include "tests/server/loaded_module.h"
#include "tests/support/counted_unknown.h"

#include <corvane/core/property_interfaces.h>
#include <corvane/platform/com_ptr.h>
#include <corvane/platform/variant.h>

#include <gtest/gtest.h>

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

TEST_F(V2ModuleTest, ServedRowsCreateTheirClass)
{
    int served = 0;
    for (const ClassIdentity* row : v2::kClasses) {
        SCOPED_TRACE(row->className);
        ComPtr<IClassFactory> factory = ComPtr<IClassFactory>::Attach(module_->Factory(row->clsid));
        if (!factory) {
            continue;
        }
        ++served;
        ComPtr<IUnknown> identity;
        ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, identity.OutVoid()), S_OK);
        ExpectInterfaceList(identity.get(), row->iid);
        ComPtr<IHaxMloProperty> property;
        ASSERT_EQ(identity.As(IID_IHaxMloProperty, &property), S_OK);
        Variant key;
        Variant value;
        Variant status;
        ASSERT_EQ(property->GetDefinition(&key, &value, &status), S_OK);
        ASSERT_EQ(key.vt, VT_BSTR);
        EXPECT_EQ(std::u16string_view(key.bstrVal), Widen(row->keyName));

        CountedUnknown outer;
        ComPtr<IUnknown> inner;
        ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, inner.OutVoid()), S_OK);
        ComPtr<IHaxMloPropertyBase> contained;
        ASSERT_EQ(inner.As(IID_IHaxMloPropertyBase, &contained), S_OK);
        EXPECT_EQ(outer.references, 2u);
        contained.Reset();
        inner.Reset();
        EXPECT_EQ(outer.references, 1u);
    }
    EXPECT_GT(served, 0);
}

} // namespace
} // namespace corvane::server::testing
