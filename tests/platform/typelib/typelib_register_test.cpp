// RegisterTypeLib and UnRegisterTypeLib against the test's own registry file.
#include "tests/platform/typelib/typelib_fixture.h"
#include "tests/support/registry_values.h"

#include <corvane/platform/bstr.h>
#include <corvane/platform/registry.h>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

const std::u16string kLibKey = u"TypeLib\\{67AA8532-E791-4907-8A5F-B8FA18288872}";
const std::u16string kDualKey = u"Interface\\{6D5E708C-96E6-4285-9FBC-B78CF3F02193}";

class TypeLibRegisterTest : public testing::Test {
protected:
    void SetUp() override
    {
        RegDeleteTreeW(HKEY_CLASSES_ROOT, kLibKey.c_str());
        RegDeleteTreeW(HKEY_CLASSES_ROOT, kDualKey.c_str());
        path_ = WriteTempFile("register.tlb", SampleBytes());
        ASSERT_EQ(LoadFrom(path_, lib_), S_OK);
    }

    std::string path_;
    ComPtr<ITypeLib> lib_;
};

TEST_F(TypeLibRegisterTest, WritesTheLibraryKeys)
{
    const std::u16string path = Widen(path_);
    ASSERT_EQ(RegisterTypeLib(lib_.get(), path.c_str(), u"/opt/help/"), S_OK);
    EXPECT_EQ(StringValue(kLibKey + u"\\2.0"), u"SampleProperties 2.0 Type Library");
    EXPECT_EQ(StringValue(kLibKey + u"\\2.0\\FLAGS"), u"0");
    EXPECT_EQ(StringValue(kLibKey + u"\\2.0\\HELPDIR"), u"/opt/help/");
    EXPECT_EQ(StringValue(kLibKey + u"\\2.0\\0\\win32"), path);
    // Only the dual interface is served by the automation marshaller.
    EXPECT_EQ(StringValue(kDualKey), u"ISampleDerived");
    EXPECT_EQ(StringValue(kDualKey + u"\\ProxyStubClsid32"), u"{00020424-0000-0000-C000-000000000046}");
    EXPECT_EQ(StringValue(kDualKey + u"\\ProxyStubClsid"), u"{00020424-0000-0000-C000-000000000046}");
    EXPECT_EQ(StringValue(kDualKey + u"\\TypeLib"), u"{67AA8532-E791-4907-8A5F-B8FA18288872}");
    EXPECT_EQ(StringValue(kDualKey + u"\\TypeLib", u"Version"), u"2.0");
    EXPECT_FALSE(KeyExists(u"Interface\\{D472E2CC-F476-4CFB-8180-B6093E41CCC9}"));
}

TEST_F(TypeLibRegisterTest, UnregisterRemovesEverythingItWrote)
{
    const std::u16string path = Widen(path_);
    ASSERT_EQ(RegisterTypeLib(lib_.get(), path.c_str(), u"/opt/help/"), S_OK);
    ASSERT_EQ(UnRegisterTypeLib(kSampleLibId, 2, 0, 0, SYS_WIN32), S_OK);
    EXPECT_FALSE(KeyExists(kLibKey));
    EXPECT_FALSE(KeyExists(kDualKey));
    EXPECT_EQ(UnRegisterTypeLib(kSampleLibId, 2, 0, 0, SYS_WIN32), TYPE_E_REGISTRYACCESS);
}

TEST_F(TypeLibRegisterTest, OtherVersionsAndLocalesStay)
{
    const std::u16string path = Widen(path_);
    ASSERT_EQ(RegisterTypeLib(lib_.get(), path.c_str(), nullptr), S_OK);
    EXPECT_FALSE(ReadValue(HKEY_CLASSES_ROOT, kLibKey + u"\\2.0\\HELPDIR"));
    for (const char16_t* other : {u"\\1.a\\409\\win32", u"\\2.0\\409\\win32"}) {
        RegKey key;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, (kLibKey + other).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  key.Out(), nullptr),
                  ERROR_SUCCESS);
    }

    ASSERT_EQ(UnRegisterTypeLib(kSampleLibId, 2, 0, 0, SYS_WIN32), S_OK);
    EXPECT_FALSE(KeyExists(kLibKey + u"\\2.0\\0"));
    EXPECT_TRUE(KeyExists(kLibKey + u"\\2.0\\409\\win32"));
    ASSERT_EQ(UnRegisterTypeLib(kSampleLibId, 2, 0, 0x409, SYS_WIN32), S_OK);
    EXPECT_FALSE(KeyExists(kLibKey + u"\\2.0"));
    EXPECT_TRUE(KeyExists(kLibKey + u"\\1.a\\409\\win32"));
    ASSERT_EQ(UnRegisterTypeLib(kSampleLibId, 1, 10, 0x409, SYS_WIN32), S_OK);
    EXPECT_FALSE(KeyExists(kLibKey));
}

// A stand-in for the standard library that the sample imports IUnknown from.
Bytes StandardLibraryBytes()
{
    tlb::LibraryModel m;
    m.name = "stdole";
    m.libid = SampleModel().importLibid;
    m.majorVersion = 2;
    tlb::TypeModel unknown;
    unknown.kind = tlb::TypeKind::Interface;
    unknown.name = "IUnknown";
    unknown.guid = IID_IUnknown;
    unknown.baseInterface.clear();
    unknown.functions = {{"AddRef", 0x60000001, tlb::InvokeKind::Func, "", {19, 0}, {}}};
    m.types.push_back(unknown);
    return tlb::WriteTypeLibrary(m).bytes;
}

TEST_F(TypeLibRegisterTest, ImportedTypesResolveThroughTheRegisteredLibrary)
{
    const std::u16string standardPath = Widen(WriteTempFile("stdole2.tlb", StandardLibraryBytes()));
    ComPtr<ITypeLib> standard;
    ASSERT_EQ(LoadTypeLib(standardPath.c_str(), standard.Out()), S_OK);
    ASSERT_EQ(RegisterTypeLib(standard.get(), standardPath.c_str(), nullptr), S_OK);
    // A library without a help string leaves the version key's value empty.
    EXPECT_EQ(StringValue(u"TypeLib\\{00020430-0000-0000-C000-000000000046}\\2.0"), u"");

    Bstr path;
    ASSERT_EQ(QueryPathOfRegTypeLib(SampleModel().importLibid, 2, 0, 0x0409, path.Out()), S_OK);
    EXPECT_EQ(std::u16string(path.view()), standardPath);
    EXPECT_EQ(QueryPathOfRegTypeLib(SampleModel().importLibid, 2, 1, 0, path.Out()), TYPE_E_LIBNOTREGISTERED);

    ComPtr<ITypeInfo> info;
    ASSERT_EQ(lib_->GetTypeInfo(1, info.Out()), S_OK);
    HREFTYPE href = 0;
    ASSERT_EQ(info->GetRefTypeOfImplType(0, &href), S_OK);
    ComPtr<ITypeInfo> base;
    ASSERT_EQ(info->GetRefTypeInfo(href, base.Out()), S_OK);
    Bstr name;
    ASSERT_EQ(base->GetDocumentation(MEMBERID_NIL, name.Out(), nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(std::u16string(name.view()), u"IUnknown");
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(base->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->guid, IID_IUnknown);
    EXPECT_EQ(attr->cImplTypes, 0); // a root interface
    EXPECT_EQ(attr->cbSizeVft, 4);
    base->ReleaseTypeAttr(attr);

    EXPECT_EQ(UnRegisterTypeLib(SampleModel().importLibid, 2, 0, 0, SYS_WIN32), S_OK);
    EXPECT_EQ(info->GetRefTypeInfo(href, base.Out()), TYPE_E_LIBNOTREGISTERED);
}

TEST_F(TypeLibRegisterTest, RefusesMissingArguments)
{
    EXPECT_EQ(RegisterTypeLib(nullptr, u"/x.tlb", nullptr), E_INVALIDARG);
    EXPECT_EQ(RegisterTypeLib(lib_.get(), nullptr, nullptr), E_INVALIDARG);
    EXPECT_FALSE(KeyExists(kLibKey));
}

} // namespace
} // namespace corvane::test
