// Writer-to-reader round trip through LoadTypeLib, checked field by field, on
// our writer's layout and on a standard compiler's.
#include "tests/platform/typelib/typelib_fixture.h"

#include <corvane/platform/alloc.h>
#include <corvane/platform/bstr.h>
#include <corvane/platform/resource.h>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

struct Layout {
    const char* name;
    Bytes (*bytes)();
};

class TypeLibReadTest : public testing::TestWithParam<Layout> {
protected:
    void SetUp() override
    {
        path_ = WriteTempFile(std::string(GetParam().name) + ".tlb", GetParam().bytes());
        ASSERT_EQ(LoadFrom(path_, lib_), S_OK);
    }

    ComPtr<ITypeInfo> Info(UINT index)
    {
        ComPtr<ITypeInfo> info;
        EXPECT_EQ(lib_->GetTypeInfo(index, info.Out()), S_OK);
        return info;
    }

    std::string path_;
    ComPtr<ITypeLib> lib_;
};

std::u16string Text(const Bstr& text)
{
    return std::u16string(text.view());
}

TEST_P(TypeLibReadTest, LibraryAttributesAndDocumentation)
{
    EXPECT_EQ(lib_->GetTypeInfoCount(), 7u);
    TLIBATTR* attr = nullptr;
    ASSERT_EQ(lib_->GetLibAttr(&attr), S_OK);
    EXPECT_EQ(attr->guid, kSampleLibId);
    EXPECT_EQ(attr->lcid, 0u);
    EXPECT_EQ(attr->syskind, SYS_WIN32);
    EXPECT_EQ(attr->wMajorVerNum, 2);
    EXPECT_EQ(attr->wMinorVerNum, 0);
    EXPECT_EQ(attr->wLibFlags, 0);
    lib_->ReleaseTLibAttr(attr);

    Bstr name, doc, helpFile;
    DWORD context = 99;
    ASSERT_EQ(lib_->GetDocumentation(-1, name.Out(), doc.Out(), &context, helpFile.Out()), S_OK);
    EXPECT_EQ(Text(name), u"SAMPLEPROPERTIESLib");
    EXPECT_EQ(Text(doc), u"SampleProperties 2.0 Type Library");
    EXPECT_EQ(context, 0u);
    EXPECT_FALSE(helpFile.ok());
    EXPECT_EQ(lib_->GetDocumentation(7, name.Out(), nullptr, nullptr, nullptr), TYPE_E_ELEMENTNOTFOUND);
}

struct TypeCase {
    const char16_t* name;
    TYPEKIND kind;
    WORD flags;
    WORD funcs;
    WORD implTypes;
    WORD vftSize;
    WORD major;
    WORD minor;
    const char* guid;
};

const TypeCase kTypes[] = {
    {u"SampleNameProperty", TKIND_COCLASS, TYPEFLAG_FCANCREATE, 0, 1, 0, 0, 0,
     "{6ED32452-7160-4448-B1FB-10F12841C105}"},
    {u"ISampleNameProperty", TKIND_INTERFACE, 0, 0, 1, 12, 0, 0, "{30C0286F-CD50-4C91-86F4-585181A36867}"},
    {u"SampleIpAddressProperty", TKIND_COCLASS, TYPEFLAG_FCANCREATE, 0, 2, 0, 0, 0,
     "{09DD9260-DE87-4F98-BBC3-DFF42F612698}"},
    {u"ISampleIpAddressProperty", TKIND_INTERFACE, 0, 1, 1, 16, 0, 0, "{D472E2CC-F476-4CFB-8180-B6093E41CCC9}"},
    {u"ISampleEvents", TKIND_INTERFACE, 0, 2, 1, 20, 0, 0, "{F81AA7D0-F994-4772-AD9A-32BBE1FE7E05}"},
    {u"ISampleDerived", TKIND_INTERFACE, TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION, 1, 1, 24, 1, 2,
     "{6D5E708C-96E6-4285-9FBC-B78CF3F02193}"},
    {u"SampleDerived", TKIND_COCLASS, TYPEFLAG_FCANCREATE, 0, 1, 0, 0, 0, "{BE660BA1-B585-4390-8EC5-A07EEA607CBB}"},
};

TEST_P(TypeLibReadTest, EveryTypeComesBackAsWritten)
{
    for (UINT i = 0; i < std::size(kTypes); ++i) {
        SCOPED_TRACE(i);
        const TypeCase& c = kTypes[i];
        TYPEKIND kind = TKIND_MAX;
        ASSERT_EQ(lib_->GetTypeInfoType(i, &kind), S_OK);
        EXPECT_EQ(kind, c.kind);
        ComPtr<ITypeInfo> info = Info(i);
        TYPEATTR* attr = nullptr;
        ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
        GUID guid{};
        tlb::ParseGuid(c.guid, guid);
        EXPECT_EQ(attr->guid, guid);
        EXPECT_EQ(attr->typekind, c.kind);
        EXPECT_EQ(attr->wTypeFlags, c.flags);
        EXPECT_EQ(attr->cFuncs, c.funcs);
        EXPECT_EQ(attr->cVars, 0);
        EXPECT_EQ(attr->cImplTypes, c.implTypes);
        EXPECT_EQ(attr->cbSizeVft, c.vftSize);
        EXPECT_EQ(attr->cbAlignment, 4);
        EXPECT_EQ(attr->cbSizeInstance, 4u);
        EXPECT_EQ(attr->wMajorVerNum, c.major);
        EXPECT_EQ(attr->wMinorVerNum, c.minor);
        EXPECT_EQ(attr->memidConstructor, MEMBERID_NIL);
        info->ReleaseTypeAttr(attr);

        Bstr name, doc;
        ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, name.Out(), doc.Out(), nullptr, nullptr), S_OK);
        EXPECT_EQ(Text(name), c.name);
        const std::u16string suffix = c.kind == TKIND_COCLASS ? u" Class" : u" Interface";
        EXPECT_EQ(Text(doc), std::u16string(c.name) + suffix);
        Bstr libName;
        ASSERT_EQ(lib_->GetDocumentation(static_cast<INT>(i), libName.Out(), nullptr, nullptr, nullptr), S_OK);
        EXPECT_EQ(Text(libName), c.name);

        ComPtr<ITypeInfo> byGuid;
        ASSERT_EQ(lib_->GetTypeInfoOfGuid(guid, byGuid.Out()), S_OK);
        UINT index = 99;
        ComPtr<ITypeLib> container;
        ASSERT_EQ(byGuid->GetContainingTypeLib(container.Out(), &index), S_OK);
        EXPECT_EQ(index, i);
        EXPECT_EQ(container.get(), lib_.get());
    }
}

std::u16string NameOf(ITypeInfo* info)
{
    Bstr name;
    EXPECT_EQ(info->GetDocumentation(MEMBERID_NIL, name.Out(), nullptr, nullptr, nullptr), S_OK);
    return Text(name);
}

TEST_P(TypeLibReadTest, CoclassesNameTheirInterfacesWithFlags)
{
    ComPtr<ITypeInfo> coclass = Info(2);
    const struct {
        INT flags;
        const char16_t* name;
    } expected[] = {{IMPLTYPEFLAG_FDEFAULT, u"ISampleIpAddressProperty"}, {IMPLTYPEFLAG_FSOURCE, u"ISampleEvents"}};
    for (UINT i = 0; i < 2; ++i) {
        INT flags = -1;
        HREFTYPE href = 0;
        ASSERT_EQ(coclass->GetImplTypeFlags(i, &flags), S_OK);
        EXPECT_EQ(flags, expected[i].flags);
        ASSERT_EQ(coclass->GetRefTypeOfImplType(i, &href), S_OK);
        ComPtr<ITypeInfo> target;
        ASSERT_EQ(coclass->GetRefTypeInfo(href, target.Out()), S_OK);
        EXPECT_EQ(NameOf(target.get()), expected[i].name);
    }
    INT flags = 0;
    HREFTYPE href = 0;
    EXPECT_EQ(coclass->GetImplTypeFlags(2, &flags), TYPE_E_ELEMENTNOTFOUND);
    EXPECT_EQ(coclass->GetRefTypeOfImplType(2, &href), TYPE_E_ELEMENTNOTFOUND);
}

TEST_P(TypeLibReadTest, InterfacesReferToTheirBase)
{
    HREFTYPE href = 0;
    ComPtr<ITypeInfo> imported = Info(1);
    ASSERT_EQ(imported->GetRefTypeOfImplType(0, &href), S_OK);
    EXPECT_EQ(href & 3u, 1u); // through an impinfo
    ComPtr<ITypeInfo> unknown;
    // The standard library is not registered in this test's registry.
    EXPECT_EQ(imported->GetRefTypeInfo(href, unknown.Out()), TYPE_E_LIBNOTREGISTERED);

    ComPtr<ITypeInfo> derived = Info(5);
    ASSERT_EQ(derived->GetRefTypeOfImplType(0, &href), S_OK);
    ComPtr<ITypeInfo> base;
    ASSERT_EQ(derived->GetRefTypeInfo(href, base.Out()), S_OK);
    EXPECT_EQ(NameOf(base.get()), u"ISampleEvents");
    INT flags = -1;
    EXPECT_EQ(derived->GetImplTypeFlags(0, &flags), S_OK);
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(derived->GetRefTypeOfImplType(1, &href), TYPE_E_ELEMENTNOTFOUND);
    EXPECT_EQ(derived->GetRefTypeInfo(0x12344, base.Out()), TYPE_E_ELEMENTNOTFOUND);
}

TEST_P(TypeLibReadTest, PropertyGetReturningAnAddress)
{
    ComPtr<ITypeInfo> info = Info(3);
    FUNCDESC* fd = nullptr;
    ASSERT_EQ(info->GetFuncDesc(0, &fd), S_OK);
    EXPECT_EQ(fd->memid, 0x60010000);
    EXPECT_EQ(fd->funckind, FUNC_PUREVIRTUAL);
    EXPECT_EQ(fd->invkind, INVOKE_PROPERTYGET);
    EXPECT_EQ(fd->callconv, CC_STDCALL);
    EXPECT_EQ(fd->cParams, 1);
    EXPECT_EQ(fd->cParamsOpt, 0);
    EXPECT_EQ(fd->oVft, 12);
    EXPECT_EQ(fd->wFuncFlags, 0);
    EXPECT_EQ(fd->elemdescFunc.tdesc.vt, VT_HRESULT);
    const ELEMDESC& param = fd->lprgelemdescParam[0];
    ASSERT_EQ(param.tdesc.vt, VT_PTR);
    EXPECT_EQ(param.tdesc.lptdesc->vt, VT_UI4);
    EXPECT_EQ(param.paramdesc.wParamFlags, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL);
    info->ReleaseFuncDesc(fd);
    EXPECT_EQ(info->GetFuncDesc(1, &fd), TYPE_E_ELEMENTNOTFOUND);

    BSTR names[3] = {};
    UINT count = 0;
    ASSERT_EQ(info->GetNames(0x60010000, names, 3, &count), S_OK);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(std::u16string(names[0]), u"IpAddress");
    EXPECT_EQ(std::u16string(names[1]), u"pVal");
    SysFreeString(names[0]);
    SysFreeString(names[1]);
    ASSERT_EQ(info->GetNames(0x60010000, names, 1, &count), S_OK);
    EXPECT_EQ(count, 1u);
    SysFreeString(names[0]);
    EXPECT_EQ(info->GetNames(0x12, names, 3, &count), TYPE_E_ELEMENTNOTFOUND);

    Bstr name, doc;
    ASSERT_EQ(info->GetDocumentation(0x60010000, name.Out(), doc.Out(), nullptr, nullptr), S_OK);
    EXPECT_EQ(Text(name), u"IpAddress");
    EXPECT_EQ(Text(doc), u"property IpAddress");
}

TEST_P(TypeLibReadTest, MethodsWithSeveralParametersAndInheritedSlots)
{
    ComPtr<ITypeInfo> events = Info(4);
    FUNCDESC* fd = nullptr;
    ASSERT_EQ(events->GetFuncDesc(0, &fd), S_OK);
    EXPECT_EQ(fd->invkind, INVOKE_FUNC);
    EXPECT_EQ(fd->cParams, 2);
    EXPECT_EQ(fd->oVft, 12);
    EXPECT_EQ(fd->lprgelemdescParam[0].tdesc.vt, VT_BSTR);
    EXPECT_EQ(fd->lprgelemdescParam[0].paramdesc.wParamFlags, PARAMFLAG_FIN);
    const TYPEDESC& variant = fd->lprgelemdescParam[1].tdesc;
    ASSERT_EQ(variant.vt, VT_PTR);
    ASSERT_EQ(variant.lptdesc->vt, VT_PTR);
    EXPECT_EQ(variant.lptdesc->lptdesc->vt, VT_VARIANT);
    EXPECT_EQ(fd->lprgelemdescParam[1].paramdesc.wParamFlags, PARAMFLAG_FIN | PARAMFLAG_FOUT);
    events->ReleaseFuncDesc(fd);

    Bstr name, doc;
    ASSERT_EQ(events->GetDocumentation(0x60020000, name.Out(), doc.Out(), nullptr, nullptr), S_OK);
    EXPECT_EQ(Text(name), u"Changed");
    EXPECT_EQ(doc.size(), 0u);

    ASSERT_EQ(events->GetFuncDesc(1, &fd), S_OK);
    EXPECT_EQ(fd->invkind, INVOKE_PROPERTYPUT);
    EXPECT_EQ(fd->oVft, 16);
    EXPECT_EQ(fd->lprgelemdescParam[0].tdesc.vt, VT_I4);
    events->ReleaseFuncDesc(fd);

    ComPtr<ITypeInfo> derived = Info(5);
    ASSERT_EQ(derived->GetFuncDesc(0, &fd), S_OK);
    EXPECT_EQ(fd->oVft, 20); // after IUnknown's three and the base's two
    EXPECT_EQ(fd->cParams, 0);
    EXPECT_EQ(fd->lprgelemdescParam, nullptr);
    derived->ReleaseFuncDesc(fd);
}

TEST_P(TypeLibReadTest, ObjectsAnswerTheirInterfacesOnly)
{
    ComPtr<ITypeLib> again;
    EXPECT_EQ(lib_->QueryInterface(IID_ITypeLib, again.OutVoid()), S_OK);
    ComPtr<IUnknown> unknown;
    EXPECT_EQ(lib_->QueryInterface(IID_ITypeInfo, unknown.OutVoid()), E_NOINTERFACE);
    EXPECT_EQ(unknown.get(), nullptr);
    ComPtr<ITypeInfo> info = Info(0);
    EXPECT_EQ(info->QueryInterface(IID_ITypeInfo, unknown.OutVoid()), S_OK);
    EXPECT_EQ(info->QueryInterface(IID_ITypeLib, unknown.OutVoid()), E_NOINTERFACE);
    VARDESC* vd = nullptr;
    EXPECT_EQ(info->GetVarDesc(0, &vd), E_NOTIMPL);
    EXPECT_EQ(info->Invoke(nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr), E_NOTIMPL);
    ComPtr<ITypeInfo> none;
    EXPECT_EQ(lib_->GetTypeInfo(7, none.Out()), TYPE_E_ELEMENTNOTFOUND);
    EXPECT_EQ(lib_->GetTypeInfoOfGuid(IID_IUnknown, none.Out()), TYPE_E_ELEMENTNOTFOUND);
}

INSTANTIATE_TEST_SUITE_P(Layouts, TypeLibReadTest,
                         testing::Values(Layout{"ours", SampleBytes},
                                         Layout{"compiler", [] { return CompilerLayout(SampleBytes()); }}),
                         [](const testing::TestParamInfo<Layout>& param) { return std::string(param.param.name); });

TEST(TypeLibLoadTest, ReadsTheLibraryOfAModuleAndTheCompiledDescription)
{
    for (const char* variable : {"TYPELIB_TEST_MODULE", "TYPELIB_TEST_SAMPLE"}) {
        SCOPED_TRACE(variable);
        ComPtr<ITypeLib> lib;
        ASSERT_EQ(LoadFrom(Env(variable), lib), S_OK);
        EXPECT_EQ(lib->GetTypeInfoCount(), 4u);
        ComPtr<ITypeInfo> info;
        ASSERT_EQ(lib->GetTypeInfo(3, info.Out()), S_OK);
        EXPECT_EQ(NameOf(info.get()), u"ISampleIpAddressProperty");
        FUNCDESC* fd = nullptr;
        ASSERT_EQ(info->GetFuncDesc(0, &fd), S_OK);
        EXPECT_EQ(fd->memid, 0x60010000);
        info->ReleaseFuncDesc(fd);
    }
}

TEST(TypeLibLoadTest, FailsCleanlyOnWhatIsNoLibrary)
{
    ComPtr<ITypeLib> lib;
    EXPECT_EQ(LoadFrom("/nonexistent/sample.tlb", lib), TYPE_E_CANTLOADLIBRARY);
    EXPECT_EQ(LoadFrom(WriteTempFile("empty.tlb", {}), lib), TYPE_E_CANTLOADLIBRARY);
    EXPECT_EQ(LoadFrom(WriteTempFile("text.tlb", Bytes{'h', 'e', 'l', 'l', 'o', '!'}), lib), TYPE_E_CANTLOADLIBRARY);
    // A module without a library: this test binary's own platform library.
    EXPECT_EQ(LoadFrom(Env("CORVANE_TEST_BINARY_DIR") + "/lib/libcorvane-platform.so", lib), TYPE_E_CANTLOADLIBRARY);
    EXPECT_EQ(lib.get(), nullptr);
    EXPECT_EQ(LoadTypeLib(nullptr, lib.Out()), E_INVALIDARG);
    EXPECT_EQ(LoadTypeLib(u"x.tlb", nullptr), E_POINTER);
}

TEST(TypeLibLoadTest, TextIsReadInTheAnsiCodePageAndTheHelpFileIsNamed)
{
    Bytes b = SampleBytes();
    const std::size_t strings = SegmentStart(b, 8);
    const std::uint32_t help = U32(b, 0x24);
    b[strings + help + 2] = 0x80; // the euro sign in Windows-1252
    PutU32(b, 0x3C, help);        // the library's help file: the same string
    ComPtr<ITypeLib> lib;
    ASSERT_EQ(LoadFrom(WriteTempFile("ansi.tlb", b), lib), S_OK);
    Bstr doc, helpFile;
    ASSERT_EQ(lib->GetDocumentation(-1, nullptr, doc.Out(), nullptr, helpFile.Out()), S_OK);
    EXPECT_EQ(std::u16string(doc.view()), u"\u20ACampleProperties 2.0 Type Library");
    EXPECT_EQ(std::u16string(helpFile.view()), std::u16string(doc.view()));
    ComPtr<ITypeInfo> info;
    ASSERT_EQ(lib->GetTypeInfo(0, info.Out()), S_OK);
    ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, nullptr, nullptr, nullptr, helpFile.Out()), S_OK);
    EXPECT_EQ(std::u16string(helpFile.view()), std::u16string(doc.view()));
}

TEST(TypeLibLoadTest, OutOfMemoryAnywhereFailsWithoutLeaking)
{
    const std::string path = WriteTempFile("oom.tlb", SampleBytes());
    for (std::uint32_t n = 1;; ++n) {
        const std::int64_t live = CorvaneLiveAllocations();
        CorvaneFailAllocationAfter(n, TRUE);
        HRESULT hr = S_OK;
        {
            ComPtr<ITypeLib> lib;
            ComPtr<ITypeInfo> info;
            FUNCDESC* fd = nullptr;
            TYPEATTR* attr = nullptr;
            BSTR names[2] = {};
            UINT count = 0;
            hr = LoadFrom(path, lib);
            if (Succeeded(hr)) {
                hr = lib->GetTypeInfo(3, info.Out());
            }
            if (Succeeded(hr)) {
                hr = info->GetTypeAttr(&attr);
            }
            if (Succeeded(hr)) {
                info->ReleaseTypeAttr(attr);
                hr = info->GetFuncDesc(0, &fd);
            }
            if (Succeeded(hr)) {
                info->ReleaseFuncDesc(fd);
                hr = info->GetNames(0x60010000, names, 2, &count);
            }
            if (Succeeded(hr)) {
                SysFreeString(names[0]);
                SysFreeString(names[1]);
            } else {
                EXPECT_EQ(names[0], nullptr);
            }
        }
        CorvaneFailAllocationAfter(0, FALSE);
        EXPECT_EQ(CorvaneLiveAllocations(), live) << "allocation " << n;
        if (hr == S_OK) {
            break;
        }
        ASSERT_EQ(hr, E_OUTOFMEMORY) << "allocation " << n;
    }
}

} // namespace
} // namespace corvane::test
