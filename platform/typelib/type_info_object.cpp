#include "platform/typelib/typelib_objects.h"

#include <corvane/platform/bstr.h>
#include <corvane/platform/com_ptr.h>
#include <corvane/platform/hresult.h>

#include <cstring>

namespace corvane::detail {

using namespace corvane::msft;

namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// Optional ints of a function record: the help context, then the help string.
std::uint32_t OptionalInt(const MsftImage& image, const FunctionRef& f, std::size_t which,
                          std::uint32_t fallback) noexcept
{
    const std::size_t args = image.U16(f.record + kFrArgCount);
    const std::size_t count = (f.recordSize - kFuncRecordFixedSize - kParameterInfoSize * args) / 4;
    return which < count ? image.U32(f.record + kFrOptional + 4 * which) : fallback;
}

std::size_t ParameterAt(const FunctionRef& f, std::size_t args, std::size_t index) noexcept
{
    return f.record + f.recordSize - kParameterInfoSize * (args - index);
}

// Fills `out` from a data type, taking nested descriptions from `pool`.
void FillTypeDesc(const MsftImage& image, std::uint32_t dataType, TYPEDESC& out, TYPEDESC*& pool) noexcept
{
    out = {};
    if ((dataType & kInlineType) != 0) {
        out.vt = static_cast<VARTYPE>(dataType & 0xFFFF);
        return;
    }
    const std::size_t at = image.SegmentStart(kSegTypeDesc) + dataType;
    out.vt = static_cast<VARTYPE>(image.U32(at) & 0xFFFF);
    if (out.vt == VT_USERDEFINED) {
        out.hreftype = image.U32(at + 4);
        return;
    }
    out.lptdesc = pool++;
    FillTypeDesc(image, image.U32(at + 4), *out.lptdesc, pool);
}

} // namespace

TypeInfoObject::TypeInfoObject(TypeLibObject* lib, std::uint32_t index) noexcept : lib_(lib), index_(index)
{
    lib_->AddRef();
}

TypeInfoObject::~TypeInfoObject()
{
    lib_->Release();
}

HRESULT TypeInfoObject::Create(TypeLibObject* lib, std::uint32_t index, ITypeInfo** out) noexcept
{
    auto* info = new (std::nothrow) TypeInfoObject(lib, index);
    if (info == nullptr) {
        *out = nullptr;
        return E_OUTOFMEMORY;
    }
    info->AddRef();
    *out = info;
    return S_OK;
}

HRESULT TypeInfoObject::GetTypeAttr(TYPEATTR** attr)
{
    if (attr == nullptr) {
        return E_INVALIDARG;
    }
    *attr = static_cast<TYPEATTR*>(CorvaneAlloc(sizeof(TYPEATTR)));
    if (*attr == nullptr) {
        return E_OUTOFMEMORY;
    }
    const MsftImage& im = image();
    const std::size_t b = base();
    const std::uint32_t kind = im.U32(b + kTiTypeKind);
    const std::uint32_t elements = im.U32(b + kTiElementCount);
    const std::uint32_t version = im.U32(b + kTiVersion);
    const std::uint32_t posGuid = im.U32(b + kTiPosGuid);
    TYPEATTR& a = **attr;
    a = {};
    a.guid = posGuid != kNone ? im.Guid(posGuid) : GUID_NULL;
    a.lcid = im.U32(kHdrLcid);
    a.memidConstructor = MEMBERID_NIL;
    a.memidDestructor = MEMBERID_NIL;
    a.cbSizeInstance = im.U32(b + kTiSize);
    a.typekind = static_cast<TYPEKIND>(kind & kTypeKindMask);
    a.cFuncs = static_cast<WORD>(elements & 0xFFFF);
    a.cVars = static_cast<WORD>(elements >> 16);
    a.cImplTypes = im.U16(b + kTiImplTypeCount);
    a.cbSizeVft = im.U16(b + kTiVftSize);
    a.cbAlignment = static_cast<WORD>(kind >> kTypeKindAlignmentShift & kTypeKindAlignmentMask);
    a.wTypeFlags = static_cast<WORD>(im.U32(b + kTiFlags));
    a.wMajorVerNum = static_cast<WORD>(version & 0xFFFF);
    a.wMinorVerNum = static_cast<WORD>(version >> 16);
    a.tdescAlias.vt = VT_EMPTY;
    return S_OK;
}

void TypeInfoObject::ReleaseTypeAttr(TYPEATTR* attr)
{
    CorvaneFree(attr);
}

HRESULT TypeInfoObject::GetFuncDesc(UINT index, FUNCDESC** desc)
{
    if (desc == nullptr) {
        return E_INVALIDARG;
    }
    *desc = nullptr;
    const MsftImage& im = image();
    if (index >= im.FunctionCount(index_)) {
        return TYPE_E_ELEMENTNOTFOUND;
    }
    const FunctionRef f = im.Function(index_, index);
    const std::size_t args = im.U16(f.record + kFrArgCount);
    // One block: the description, its parameters, then nested type descriptions.
    std::size_t nested = im.TypeDepth(im.U32(f.record + kFrDataType)) - 1;
    for (std::size_t p = 0; p < args; ++p) {
        nested += im.TypeDepth(im.U32(ParameterAt(f, args, p))) - 1;
    }
    const std::size_t size = sizeof(FUNCDESC) + args * sizeof(ELEMDESC) + nested * sizeof(TYPEDESC);
    auto* block = static_cast<BYTE*>(CorvaneAlloc(size));
    if (block == nullptr) {
        return E_OUTOFMEMORY;
    }
    // Plain C structures: zeroed platform memory holds them as it is.
    std::memset(block, 0, size);
    auto* fd = reinterpret_cast<FUNCDESC*>(block);
    ELEMDESC* params = args > 0 ? reinterpret_cast<ELEMDESC*>(block + sizeof(FUNCDESC)) : nullptr;
    auto* pool = reinterpret_cast<TYPEDESC*>(block + sizeof(FUNCDESC) + args * sizeof(ELEMDESC));
    const std::uint32_t fkccic = im.U32(f.record + kFrFkccic);
    fd->memid = f.memberId;
    fd->lprgelemdescParam = params;
    fd->funckind = static_cast<FUNCKIND>(fkccic & kFkccicFuncKindMask);
    fd->invkind = static_cast<INVOKEKIND>(fkccic >> kFkccicInvokeKindShift & kFkccicInvokeKindMask);
    fd->callconv = static_cast<CALLCONV>(fkccic >> kFkccicCallConvShift & kFkccicCallConvMask);
    fd->cParams = static_cast<SHORT>(args);
    fd->cParamsOpt = static_cast<SHORT>(im.U16(f.record + kFrOptionalArgCount));
    fd->oVft = static_cast<SHORT>(im.U16(f.record + kFrVtableOffset));
    fd->wFuncFlags = static_cast<WORD>(im.U32(f.record + kFrFlags));
    FillTypeDesc(im, im.U32(f.record + kFrDataType), fd->elemdescFunc.tdesc, pool);
    for (std::size_t p = 0; p < args; ++p) {
        const std::size_t at = ParameterAt(f, args, p);
        FillTypeDesc(im, im.U32(at), params[p].tdesc, pool);
        // Default values are not kept, so no parameter claims one.
        params[p].paramdesc.wParamFlags = static_cast<USHORT>(im.U32(at + 8) & ~PARAMFLAG_FHASDEFAULT);
    }
    *desc = fd;
    return S_OK;
}

void TypeInfoObject::ReleaseFuncDesc(FUNCDESC* desc)
{
    CorvaneFree(desc);
}

bool TypeInfoObject::FindFunction(MEMBERID member, std::uint32_t& function) const noexcept
{
    const std::uint32_t count = image().FunctionCount(index_);
    for (function = 0; function < count; ++function) {
        if (image().Function(index_, function).memberId == member) {
            return true;
        }
    }
    return false;
}

HRESULT TypeInfoObject::GetNames(MEMBERID member, BSTR* names, UINT maxNames, UINT* count)
{
    if (names == nullptr || count == nullptr) {
        return E_INVALIDARG;
    }
    *count = 0;
    std::uint32_t function = 0;
    if (!FindFunction(member, function)) {
        return TYPE_E_ELEMENTNOTFOUND;
    }
    const MsftImage& im = image();
    const FunctionRef f = im.Function(index_, function);
    const std::size_t args = im.U16(f.record + kFrArgCount);
    UINT written = 0;
    for (std::size_t i = 0; i <= args && written < maxNames; ++i) {
        const std::uint32_t name = i == 0 ? f.nameOffset : im.U32(ParameterAt(f, args, i - 1) + 4);
        if (!SetText(&names[written], name != kNone ? im.Name(name) : std::string_view())) {
            while (written > 0) {
                SysFreeString(names[--written]);
                names[written] = nullptr;
            }
            return E_OUTOFMEMORY;
        }
        ++written;
    }
    *count = written;
    return S_OK;
}

HRESULT TypeInfoObject::ImplTypeField(UINT index, std::size_t field, std::uint32_t& value) const noexcept
{
    const MsftImage& im = image();
    if (index >= im.U16(base() + kTiImplTypeCount)) {
        return TYPE_E_ELEMENTNOTFOUND;
    }
    if (im.KindOf(index_) != TKIND_COCLASS) {
        // The one base of an interface, with no flags.
        value = field == 0 ? im.U32(base() + kTiDataType1) : 0;
        return S_OK;
    }
    std::size_t record = 0;
    if (!im.ImplRecord(index_, index, record)) {
        return TYPE_E_ELEMENTNOTFOUND;
    }
    value = im.U32(record + field);
    return S_OK;
}

HRESULT TypeInfoObject::GetRefTypeOfImplType(UINT index, HREFTYPE* ref)
{
    if (ref == nullptr) {
        return E_INVALIDARG;
    }
    return ImplTypeField(index, 0, *ref);
}

HRESULT TypeInfoObject::GetImplTypeFlags(UINT index, INT* flags)
{
    if (flags == nullptr) {
        return E_INVALIDARG;
    }
    std::uint32_t value = 0;
    const HRESULT hr = ImplTypeField(index, 4, value);
    *flags = static_cast<INT>(value);
    return hr;
}

HRESULT TypeInfoObject::GetDocumentation(MEMBERID member, BSTR* name, BSTR* docString, DWORD* helpContext,
                                         BSTR* helpFile)
{
    if (member == MEMBERID_NIL) {
        return DocumentTypeInfo(image(), index_, name, docString, helpContext, helpFile);
    }
    std::uint32_t function = 0;
    if (!FindFunction(member, function)) {
        return TYPE_E_ELEMENTNOTFOUND;
    }
    const MsftImage& im = image();
    const FunctionRef f = im.Function(index_, function);
    return Document(im, im.Name(f.nameOffset), im.String(OptionalInt(im, f, kOptHelpString, kNone)),
                    OptionalInt(im, f, 0, 0), name, docString, helpContext, helpFile);
}

HRESULT TypeInfoObject::GetRefTypeInfo(HREFTYPE ref, ITypeInfo** info)
{
    if (info == nullptr) {
        return E_INVALIDARG;
    }
    *info = nullptr;
    const MsftImage& im = image();
    std::uint32_t index = 0;
    if (im.TypeIndexOfHref(ref, index)) {
        return Create(lib_, index, info);
    }
    if (!im.ValidHref(ref)) {
        return TYPE_E_ELEMENTNOTFOUND;
    }
    // A type of an imported library: that library as registered, the type by its GUID.
    const std::uint32_t impinfo = ref & ~std::uint32_t{3};
    const std::size_t infoAt = im.SegmentStart(kSegImpInfo) + impinfo;
    if ((im.U32(infoAt) & kImpInfoIsGuid) == 0) {
        return TYPE_E_ELEMENTNOTFOUND;
    }
    const std::size_t fileAt = im.SegmentStart(kSegImpFiles) + im.U32(infoAt + 4);
    const std::uint32_t version = im.U32(fileAt + 8);
    ComPtr<ITypeLib> imported;
    CORVANE_RETURN_IF_FAILED(LoadRegTypeLib(im.Guid(im.U32(fileAt)), static_cast<WORD>(version & 0xFFFF),
                                            static_cast<WORD>(version >> 16), im.U32(fileAt + 4), imported.Out()));
    return imported->GetTypeInfoOfGuid(im.ImportedGuid(impinfo), info);
}

HRESULT TypeInfoObject::GetContainingTypeLib(ITypeLib** lib, UINT* index)
{
    if (lib == nullptr) {
        return E_INVALIDARG;
    }
    *lib = lib_;
    lib_->AddRef();
    if (index != nullptr) {
        *index = index_;
    }
    return S_OK;
}

HRESULT TypeInfoObject::GetTypeComp(ITypeComp** comp)
{
    if (comp != nullptr) {
        *comp = nullptr;
    }
    return E_NOTIMPL;
}

HRESULT TypeInfoObject::GetVarDesc(UINT, VARDESC** desc)
{
    if (desc != nullptr) {
        *desc = nullptr;
    }
    return E_NOTIMPL;
}

void TypeInfoObject::ReleaseVarDesc(VARDESC* desc)
{
    CorvaneFree(desc);
}

HRESULT TypeInfoObject::GetIDsOfNames(LPOLESTR*, UINT, MEMBERID*)
{
    return E_NOTIMPL;
}

HRESULT TypeInfoObject::Invoke(PVOID, MEMBERID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)
{
    return E_NOTIMPL;
}

HRESULT TypeInfoObject::GetDllEntry(MEMBERID, INVOKEKIND, BSTR*, BSTR*, WORD*)
{
    return E_NOTIMPL;
}

HRESULT TypeInfoObject::AddressOfMember(MEMBERID, INVOKEKIND, PVOID* address)
{
    if (address != nullptr) {
        *address = nullptr;
    }
    return E_NOTIMPL;
}

HRESULT TypeInfoObject::CreateInstance(IUnknown*, REFIID, PVOID* object)
{
    if (object != nullptr) {
        *object = nullptr;
    }
    return E_NOTIMPL;
}

HRESULT TypeInfoObject::GetMops(MEMBERID, BSTR* mops)
{
    if (mops != nullptr) {
        *mops = nullptr;
    }
    return E_NOTIMPL;
}

} // namespace corvane::detail
