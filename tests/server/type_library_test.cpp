// The type library embedded in the version-2 module, read back through the
// platform and compared with the catalogue.
#include "server/class_catalogue_v2.h"
#include "tests/server/loaded_module.h"

#include <corvane/platform/bstr.h>
#include <corvane/platform/com_ptr.h>
#include <corvane/platform/typelib.h>

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace corvane::server::testing {
namespace {

class TypeLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::u16string path = Widen(kV2ModulePath);
        ASSERT_EQ(LoadTypeLib(path.c_str(), library_.Out()), S_OK);
    }

    struct Documentation {
        std::u16string name;
        std::u16string doc;
        std::u16string helpFile;
    };
    Documentation Document(INT index) const
    {
        Bstr name;
        Bstr doc;
        Bstr helpFile;
        DWORD context = 0;
        EXPECT_EQ(library_->GetDocumentation(index, name.Out(), doc.Out(), &context, helpFile.Out()), S_OK);
        return {std::u16string(name.view()), std::u16string(doc.view()), std::u16string(helpFile.view())};
    }

    ComPtr<ITypeLib> library_;
};

// The catalogue rows in the order of their pairs: the table's order, but
// with row 36's pair before row 35's.
std::vector<const ClassIdentity*> PairOrder()
{
    std::vector<const ClassIdentity*> order(std::begin(v2::kClasses), std::end(v2::kClasses));
    std::swap(order[34], order[35]);
    return order;
}

TEST_F(TypeLibraryTest, LibraryAttributes)
{
    TLIBATTR* attributes = nullptr;
    ASSERT_EQ(library_->GetLibAttr(&attributes), S_OK);
    EXPECT_EQ(attributes->guid, v2::kLibrary.libid);
    EXPECT_EQ(attributes->wMajorVerNum, 2);
    EXPECT_EQ(attributes->wMinorVerNum, 0);
    EXPECT_EQ(attributes->lcid, 0u);
    EXPECT_EQ(attributes->syskind, SYS_WIN32);
    library_->ReleaseTLibAttr(attributes);

    const Documentation doc = Document(-1);
    EXPECT_EQ(doc.name, u"CORVANEPROPERTIESLib");
    EXPECT_EQ(doc.doc, u"CorvaneProperties 2.0 Type Library");
    EXPECT_EQ(doc.helpFile, u"");
}

TEST_F(TypeLibraryTest, CoclassAndInterfacePairsInOrder)
{
    const std::vector<const ClassIdentity*> order = PairOrder();
    ASSERT_EQ(library_->GetTypeInfoCount(), 2 * order.size());
    for (UINT pair = 0; pair < order.size(); ++pair) {
        const ClassIdentity& row = *order[pair];
        SCOPED_TRACE(row.className);
        const UINT coclassIndex = 2 * pair;
        TYPEKIND kind{};
        ASSERT_EQ(library_->GetTypeInfoType(coclassIndex, &kind), S_OK);
        EXPECT_EQ(kind, TKIND_COCLASS);
        ASSERT_EQ(library_->GetTypeInfoType(coclassIndex + 1, &kind), S_OK);
        EXPECT_EQ(kind, TKIND_INTERFACE);

        const Documentation coclassDoc = Document(static_cast<INT>(coclassIndex));
        EXPECT_EQ(coclassDoc.name, Widen(row.className));
        EXPECT_EQ(coclassDoc.doc, Widen(row.className) + u" Class");
        const Documentation interfaceDoc = Document(static_cast<INT>(coclassIndex + 1));
        EXPECT_EQ(interfaceDoc.name, Widen(row.interfaceName));
        const std::u16string help =
            row.scriptId == 126 ? u"IEnabledProperty Interface" : Widen(row.interfaceName) + u" Interface";
        EXPECT_EQ(interfaceDoc.doc, help);

        ComPtr<ITypeInfo> coclass;
        ASSERT_EQ(library_->GetTypeInfo(coclassIndex, coclass.Out()), S_OK);
        TYPEATTR* attributes = nullptr;
        ASSERT_EQ(coclass->GetTypeAttr(&attributes), S_OK);
        EXPECT_EQ(attributes->guid, row.clsid);
        EXPECT_EQ(attributes->wTypeFlags, TYPEFLAG_FCANCREATE);
        EXPECT_EQ(attributes->cImplTypes, 1);
        coclass->ReleaseTypeAttr(attributes);
        INT implFlags = 0;
        ASSERT_EQ(coclass->GetImplTypeFlags(0, &implFlags), S_OK);
        EXPECT_EQ(implFlags, IMPLTYPEFLAG_FDEFAULT);
        HREFTYPE reference = 0;
        ASSERT_EQ(coclass->GetRefTypeOfImplType(0, &reference), S_OK);
        ComPtr<ITypeInfo> viaCoclass;
        ASSERT_EQ(coclass->GetRefTypeInfo(reference, viaCoclass.Out()), S_OK);

        ComPtr<ITypeInfo> marker;
        ASSERT_EQ(library_->GetTypeInfo(coclassIndex + 1, marker.Out()), S_OK);
        ASSERT_EQ(marker->GetTypeAttr(&attributes), S_OK);
        EXPECT_EQ(attributes->guid, row.iid);
        EXPECT_EQ(attributes->wTypeFlags & (TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION), 0);
        EXPECT_EQ(attributes->cFuncs, row.markerMembers == MarkerMembers::IpAddressGetter ? 1 : 0);
        EXPECT_EQ(attributes->cImplTypes, 1); // IUnknown
        marker->ReleaseTypeAttr(attributes);
        ASSERT_EQ(viaCoclass->GetTypeAttr(&attributes), S_OK);
        EXPECT_EQ(attributes->guid, row.iid);
        viaCoclass->ReleaseTypeAttr(attributes);
    }
}

TEST_F(TypeLibraryTest, IpAddressGetter)
{
    ComPtr<ITypeInfo> marker;
    ASSERT_EQ(library_->GetTypeInfoOfGuid(v2::kCorvaneIpAddressProperty.iid, marker.Out()), S_OK);
    FUNCDESC* function = nullptr;
    ASSERT_EQ(marker->GetFuncDesc(0, &function), S_OK);
    EXPECT_EQ(function->memid, 0x60010000);
    EXPECT_EQ(function->invkind, INVOKE_PROPERTYGET);
    EXPECT_EQ(function->elemdescFunc.tdesc.vt, VT_HRESULT);
    ASSERT_EQ(function->cParams, 1);
    const ELEMDESC& parameter = function->lprgelemdescParam[0];
    EXPECT_EQ(parameter.tdesc.vt, VT_PTR);
    ASSERT_NE(parameter.tdesc.lptdesc, nullptr);
    EXPECT_EQ(parameter.tdesc.lptdesc->vt, VT_UI4);
    EXPECT_EQ(parameter.paramdesc.wParamFlags, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL);
    const MEMBERID member = function->memid;
    marker->ReleaseFuncDesc(function);

    Bstr names[2];
    BSTR raw[2] = {nullptr, nullptr};
    UINT count = 0;
    ASSERT_EQ(marker->GetNames(member, raw, 2, &count), S_OK);
    names[0] = Bstr::Attach(raw[0]);
    names[1] = Bstr::Attach(raw[1]);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(names[0].view(), u"IpAddress");
    EXPECT_EQ(names[1].view(), u"pVal");
    Bstr name;
    Bstr doc;
    DWORD context = 0;
    ASSERT_EQ(marker->GetDocumentation(member, name.Out(), doc.Out(), &context, nullptr), S_OK);
    EXPECT_EQ(doc.view(), u"property IpAddress");
}

} // namespace
} // namespace corvane::server::testing
