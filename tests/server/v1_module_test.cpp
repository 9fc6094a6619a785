// The version-1 module: its 13 classes under its own identifiers on the
// smaller root, its resources, registration and type library, and both
// modules registered side by side in one registry and one process.
#include "server/class_catalogue_v1.h"
#include "server/class_catalogue_v2.h"
#include "tests/server/loaded_module.h"
#include "tests/support/counted_unknown.h"
#include "tests/support/registry_values.h"

#include <corvane/core/base_interfaces.h>
#include <corvane/core/property_interfaces.h>
#include <corvane/platform/alloc.h>
#include <corvane/platform/bstr.h>
#include <corvane/platform/com_ptr.h>
#include <corvane/platform/resource.h>
#include <corvane/platform/typelib.h>
#include <corvane/platform/variant.h>

#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <tuple>

namespace corvane::server::testing {
namespace {

using corvane::test::CountedUnknown;
using corvane::test::GuidText;
using corvane::test::KeyExists;
using corvane::test::Narrow;
using corvane::test::StringValue;

constexpr std::size_t kV1Rows = std::size(v1::kClasses);

// The bytes of a resource of the version-1 module, or nothing.
std::optional<std::u16string> ReadResource(LPCSTR type, UINT id, INT language)
{
    const std::u16string path = Widen(kV1ModulePath);
    BYTE* data = nullptr;
    DWORD size = 0;
    if (Failed(CorvaneReadResource(path.c_str(), type, id, language, &data, &size))) {
        return std::nullopt;
    }
    std::u16string bytes(size / 2 + 1, u'\0');
    std::memcpy(bytes.data(), data, size);
    CorvaneFree(data);
    return bytes;
}

// Whether a registry text names `clsid` (in any letter case).
bool NamesClass(const std::optional<std::u16string>& text, REFCLSID clsid)
{
    CLSID named{};
    return text && CLSIDFromString(text->c_str(), &named) == S_OK && named == clsid;
}

class V1ModuleTest : public ModuleTest<kV1ModulePath> {
protected:
    void TearDown() override
    {
        if (module_ && module_->ok()) {
            EXPECT_EQ(module_->canUnloadNow(), S_OK);
        }
        ModuleTest::TearDown();
    }
};

TEST_F(V1ModuleTest, ServesItsRowsOnTheVersionOneRoot)
{
    for (std::size_t i = 0; i < kV1Rows; ++i) {
        const ClassIdentity& row = *v1::kClasses[i];
        SCOPED_TRACE(row.className);
        // The same coclass, key and interface as the version-2 row.
        EXPECT_EQ(row.className, v2::kClasses[i]->className);
        EXPECT_EQ(row.keyName, v2::kClasses[i]->keyName);
        EXPECT_EQ(row.iid, v2::kClasses[i]->iid);
        void* refused = &refused;
        EXPECT_EQ(module_->getClassObject(v2::kClasses[i]->clsid, IID_IClassFactory, &refused),
                  CLASS_E_CLASSNOTAVAILABLE);
        ComPtr<IClassFactory> factory = ComPtr<IClassFactory>::Attach(module_->Factory(row.clsid));
        ASSERT_TRUE(factory);
        ComPtr<IUnknown> identity;
        ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, identity.OutVoid()), S_OK);
        ComPtr<IUnknown> answer;
        EXPECT_EQ(identity->QueryInterface(row.iid, answer.OutVoid()), S_OK);
        EXPECT_EQ(identity->QueryInterface(IID_IHaxMloProperty, answer.OutVoid()), E_NOINTERFACE);
        ComPtr<IHaxMloPropertyBase> property;
        ASSERT_EQ(identity.As(IID_IHaxMloPropertyBase, &property), S_OK);
        Variant key;
        Variant value;
        Variant status;
        ASSERT_EQ(property->GetDefinition(&key, &value, &status), S_OK);
        EXPECT_EQ(std::u16string_view(key.bstrVal), Widen(row.keyName));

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

TEST_F(V1ModuleTest, ResourcesCarryTheVersionOneIdentity)
{
    // The version record alone is in English (Canada).
    EXPECT_FALSE(ReadResource("#16", 1, 0x0409).has_value());
    const std::optional<std::u16string> record = ReadResource("#16", 1, 0x1009);
    ASSERT_TRUE(record.has_value());
    EXPECT_NE(record->find(u"00001.00000.00359.00001"), std::u16string::npos);
    EXPECT_NE(record->find(u"040904b0"), std::u16string::npos);
    EXPECT_TRUE(ReadResource("TYPELIB", 1, 0x0409).has_value());

    // Scripts: bytes of text, read as pairs here; compared as narrow text.
    for (const ClassIdentity* row : v1::kClasses) {
        SCOPED_TRACE(row->className);
        const std::optional<std::u16string> wide = ReadResource("REGISTRY", row->scriptId, 0x0409);
        ASSERT_TRUE(wide.has_value());
        const std::string script(reinterpret_cast<const char*>(wide->data()), 2 * wide->size());
        EXPECT_NE(script.find(std::string(row->progId) + ".1 = s '"), std::string::npos);
        EXPECT_NE(script.find("CurVer = s '" + std::string(row->progId) + ".1'"), std::string::npos);
        EXPECT_NE(script.find("'TypeLib' = s '{44F3763A-496D-45CB-8D82-93D5FA075F5A}'"), std::string::npos);
        const std::string clsid =
            row->scriptId == 114 ? "{C9BEE2A3-CEE5-4b4b-85DB-92CD28A644B1}" : Narrow(GuidText(row->clsid));
        EXPECT_NE(script.find("ForceRemove " + clsid + " = s"), std::string::npos);
    }
}

TEST_F(V1ModuleTest, TypeLibraryHoldsOnlyItsThirteenPairs)
{
    ComPtr<ITypeLib> library;
    ASSERT_EQ(LoadTypeLib(module_->path().c_str(), library.Out()), S_OK);
    TLIBATTR* attributes = nullptr;
    ASSERT_EQ(library->GetLibAttr(&attributes), S_OK);
    EXPECT_EQ(attributes->guid, v1::kLibrary.libid);
    EXPECT_EQ(attributes->wMajorVerNum, 1);
    EXPECT_EQ(attributes->wMinorVerNum, 0);
    library->ReleaseTLibAttr(attributes);
    Bstr name;
    Bstr doc;
    ASSERT_EQ(library->GetDocumentation(-1, name.Out(), doc.Out(), nullptr, nullptr), S_OK);
    EXPECT_EQ(doc.view(), u"CorvaneProperties 1.0 Type Library");
    ASSERT_EQ(library->GetTypeInfoCount(), 2 * kV1Rows);
    for (UINT pair = 0; pair < kV1Rows; ++pair) {
        ComPtr<ITypeInfo> coclass;
        ASSERT_EQ(library->GetTypeInfo(2 * pair, coclass.Out()), S_OK);
        TYPEATTR* type = nullptr;
        ASSERT_EQ(coclass->GetTypeAttr(&type), S_OK);
        EXPECT_EQ(type->guid, v1::kClasses[pair]->clsid);
        coclass->ReleaseTypeAttr(type);
    }
}

TEST_F(V1ModuleTest, RegistersItsOwnPathWithoutRewritingIt)
{
    ASSERT_EQ(module_->registerServer(), S_OK);
    for (const ClassIdentity* row : v1::kClasses) {
        SCOPED_TRACE(row->className);
        const std::u16string clsidKey = u"CLSID\\" + GuidText(row->clsid);
        // The short form of the path is the path itself here.
        EXPECT_EQ(StringValue(clsidKey + u"\\InprocServer32"), module_->path());
        EXPECT_EQ(StringValue(clsidKey + u"\\ProgID"), Widen(row->progId) + u".1");
        EXPECT_EQ(StringValue(clsidKey + u"\\TypeLib"), u"{44F3763A-496D-45CB-8D82-93D5FA075F5A}");
        EXPECT_TRUE(NamesClass(StringValue(Widen(row->progId) + u".1\\CLSID"), row->clsid));
    }
    EXPECT_TRUE(KeyExists(u"TypeLib\\{44F3763A-496D-45CB-8D82-93D5FA075F5A}\\1.0"));
    ASSERT_EQ(module_->unregisterServer(), S_OK);
    EXPECT_FALSE(KeyExists(u"CLSID\\" + GuidText(v1::kClasses[0]->clsid)));
    EXPECT_FALSE(KeyExists(Widen(v1::kClasses[0]->progId)));
    EXPECT_FALSE(KeyExists(u"TypeLib\\{44F3763A-496D-45CB-8D82-93D5FA075F5A}"));
}

// Both modules in one registry and one process.
class SideBySide : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(v1_.ok());
        ASSERT_TRUE(v2_.ok());
    }
    void TearDown() override
    {
        v2_.unregisterServer();
        v1_.unregisterServer();
        CoFreeUnusedLibrariesEx(0, 0);
    }

    // Creates every shared row from each module's CLSID; version-1 objects
    // lack IHaxMloProperty, version-2 objects answer it.
    void ExpectEachClassFromEach(bool v1Registered, bool v2Registered)
    {
        for (std::size_t i = 0; i < kV1Rows; ++i) {
            SCOPED_TRACE(v1::kClasses[i]->className);
            for (const auto& [identity, isV1, registered] :
                 {std::tuple{v1::kClasses[i], true, v1Registered}, std::tuple{v2::kClasses[i], false, v2Registered}}) {
                ComPtr<IHaxMloPropertyBase> property;
                const HRESULT hr = CoCreateInstance(identity->clsid, nullptr, CLSCTX_INPROC_SERVER,
                                                    IID_IHaxMloPropertyBase, property.OutVoid());
                if (!registered) {
                    EXPECT_EQ(hr, REGDB_E_CLASSNOTREG);
                    continue;
                }
                ASSERT_EQ(hr, S_OK);
                ComPtr<IUnknown> full;
                EXPECT_EQ(property->QueryInterface(IID_IHaxMloProperty, full.OutVoid()), isV1 ? E_NOINTERFACE : S_OK);
            }
        }
    }

    // The CLSID the version-independent ProgID of row `i` names.
    static std::optional<std::u16string> IndependentClsid(std::size_t i)
    {
        return StringValue(Widen(v1::kClasses[i]->progId) + u"\\CLSID");
    }

    LoadedModule v1_{kV1ModulePath};
    LoadedModule v2_{kV2ModulePath};
};

TEST_F(SideBySide, EachModuleRegistersAndUnregistersBesideTheOther)
{
    ASSERT_EQ(v2_.registerServer(), S_OK);
    ASSERT_EQ(v1_.registerServer(), S_OK);
    ExpectEachClassFromEach(true, true);
    for (std::size_t i = 0; i < kV1Rows; ++i) {
        const std::u16string progId = Widen(v1::kClasses[i]->progId);
        CLSID found{};
        ASSERT_EQ(CLSIDFromProgID((progId + u".1").c_str(), &found), S_OK);
        EXPECT_EQ(found, v1::kClasses[i]->clsid);
        ASSERT_EQ(CLSIDFromProgID((progId + u".2").c_str(), &found), S_OK);
        EXPECT_EQ(found, v2::kClasses[i]->clsid);
        // Registered last, version 1 holds the version-independent ProgID.
        EXPECT_TRUE(NamesClass(IndependentClsid(i), v1::kClasses[i]->clsid));
    }

    // Registering version 2 again takes the ProgIDs back; unregistering
    // version 1 then leaves them naming version 2.
    ASSERT_EQ(v2_.registerServer(), S_OK);
    ASSERT_EQ(v1_.unregisterServer(), S_OK);
    ExpectEachClassFromEach(false, true);
    for (std::size_t i = 0; i < kV1Rows; ++i) {
        EXPECT_TRUE(NamesClass(IndependentClsid(i), v2::kClasses[i]->clsid));
        EXPECT_EQ(StringValue(Widen(v1::kClasses[i]->progId) + u"\\CurVer"), Widen(v1::kClasses[i]->progId) + u".2");
    }
    EXPECT_TRUE(KeyExists(u"TypeLib\\" + GuidText(v2::kLibrary.libid)));

    // And the other way round.
    ASSERT_EQ(v1_.registerServer(), S_OK);
    ASSERT_EQ(v2_.unregisterServer(), S_OK);
    ExpectEachClassFromEach(true, false);
    for (std::size_t i = 0; i < kV1Rows; ++i) {
        EXPECT_TRUE(NamesClass(IndependentClsid(i), v1::kClasses[i]->clsid));
    }
    EXPECT_TRUE(KeyExists(u"TypeLib\\" + GuidText(v1::kLibrary.libid)));
}

} // namespace
} // namespace corvane::server::testing
