#include "platform/typelib/typelib_objects.h"

#include <corvane/platform/bstr.h>
#include <corvane/platform/nls.h>

namespace corvane::detail {

using namespace corvane::msft;

bool SetText(BSTR* out, std::string_view text) noexcept
{
    if (out == nullptr) {
        return true;
    }
    *out = SysAllocStringLen(nullptr, static_cast<UINT>(text.size()));
    if (*out == nullptr) {
        return false;
    }
    // The format's text is in the ANSI code page, one character per byte.
    if (!text.empty() && MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<INT>(text.size()), *out,
                                             static_cast<INT>(text.size())) != static_cast<INT>(text.size())) {
        SysFreeString(*out);
        *out = nullptr;
        return false;
    }
    return true;
}

HRESULT Document(const MsftImage& image, std::string_view name, std::string_view doc, DWORD context, BSTR* nameOut,
                 BSTR* docOut, DWORD* contextOut, BSTR* helpFileOut) noexcept
{
    Bstr nameText, docText, helpFileText;
    // A library without a help file answers a null help file.
    const std::uint32_t helpFile = image.U32(kHdrHelpFile);
    if (!SetText(nameOut != nullptr ? nameText.Out() : nullptr, name) ||
        !SetText(docOut != nullptr ? docText.Out() : nullptr, doc) ||
        (helpFile != 0xFFFFFFFFu &&
         !SetText(helpFileOut != nullptr ? helpFileText.Out() : nullptr, image.String(helpFile)))) {
        return E_OUTOFMEMORY;
    }
    if (nameOut != nullptr) {
        *nameOut = nameText.Detach();
    }
    if (docOut != nullptr) {
        *docOut = docText.Detach();
    }
    if (contextOut != nullptr) {
        *contextOut = context;
    }
    if (helpFileOut != nullptr) {
        *helpFileOut = helpFileText.Detach();
    }
    return S_OK;
}

HRESULT DocumentTypeInfo(const MsftImage& image, std::uint32_t index, BSTR* name, BSTR* doc, DWORD* context,
                         BSTR* helpFile) noexcept
{
    const std::size_t base = image.TypeInfo(index);
    return Document(image, image.Name(image.U32(base + kTiName)), image.String(image.U32(base + kTiDocString)),
                    image.U32(base + kTiHelpContext), name, doc, context, helpFile);
}

HRESULT TypeLibObject::Create(ByteBuffer bytes, ITypeLib** out, bool checkedBefore) noexcept
{
    *out = nullptr;
    auto* lib = new (std::nothrow) TypeLibObject();
    if (lib == nullptr) {
        return E_OUTOFMEMORY;
    }
    lib->AddRef();
    const HRESULT hr = lib->image_.Load(static_cast<ByteBuffer&&>(bytes), checkedBefore);
    if (Failed(hr)) {
        lib->Release();
        return hr;
    }
    *out = lib;
    return S_OK;
}

UINT TypeLibObject::GetTypeInfoCount()
{
    return image_.TypeCount();
}

HRESULT TypeLibObject::GetTypeInfo(UINT index, ITypeInfo** info)
{
    if (info == nullptr) {
        return E_INVALIDARG;
    }
    *info = nullptr;
    if (index >= image_.TypeCount()) {
        return TYPE_E_ELEMENTNOTFOUND;
    }
    return TypeInfoObject::Create(this, index, info);
}

HRESULT TypeLibObject::GetTypeInfoType(UINT index, TYPEKIND* kind)
{
    if (kind == nullptr) {
        return E_INVALIDARG;
    }
    if (index >= image_.TypeCount()) {
        return TYPE_E_ELEMENTNOTFOUND;
    }
    *kind = image_.KindOf(index);
    return S_OK;
}

HRESULT TypeLibObject::GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** info)
{
    if (info == nullptr) {
        return E_INVALIDARG;
    }
    *info = nullptr;
    for (std::uint32_t i = 0; i < image_.TypeCount(); ++i) {
        const std::uint32_t posGuid = image_.U32(image_.TypeInfo(i) + kTiPosGuid);
        if (posGuid != 0xFFFFFFFFu && IsEqualGUID(image_.Guid(posGuid), guid)) {
            return TypeInfoObject::Create(this, i, info);
        }
    }
    return TYPE_E_ELEMENTNOTFOUND;
}

HRESULT TypeLibObject::GetLibAttr(TLIBATTR** attr)
{
    if (attr == nullptr) {
        return E_INVALIDARG;
    }
    *attr = static_cast<TLIBATTR*>(CorvaneAlloc(sizeof(TLIBATTR)));
    if (*attr == nullptr) {
        return E_OUTOFMEMORY;
    }
    const std::uint32_t version = image_.U32(kHdrVersion);
    **attr = TLIBATTR{image_.Guid(image_.U32(kHdrPosGuid)),
                      image_.U32(kHdrLcid),
                      static_cast<SYSKIND>(image_.U32(kHdrVarFlags) & kVarFlagsSysKindMask),
                      static_cast<WORD>(version & 0xFFFF),
                      static_cast<WORD>(version >> 16),
                      static_cast<WORD>(image_.U32(kHdrFlags))};
    return S_OK;
}

void TypeLibObject::ReleaseTLibAttr(TLIBATTR* attr)
{
    CorvaneFree(attr);
}

HRESULT TypeLibObject::GetTypeComp(ITypeComp** comp)
{
    if (comp != nullptr) {
        *comp = nullptr;
    }
    return E_NOTIMPL;
}

HRESULT TypeLibObject::GetDocumentation(INT index, BSTR* name, BSTR* docString, DWORD* helpContext, BSTR* helpFile)
{
    if (index == -1) {
        return Document(image_, image_.Name(image_.U32(kHdrName)), image_.String(image_.U32(kHdrHelpString)),
                        image_.U32(kHdrHelpContext), name, docString, helpContext, helpFile);
    }
    if (index < 0 || static_cast<std::uint32_t>(index) >= image_.TypeCount()) {
        return TYPE_E_ELEMENTNOTFOUND;
    }
    return DocumentTypeInfo(image_, static_cast<std::uint32_t>(index), name, docString, helpContext, helpFile);
}

HRESULT TypeLibObject::IsName(LPOLESTR, ULONG, BOOL* found)
{
    if (found != nullptr) {
        *found = FALSE;
    }
    return E_NOTIMPL;
}

HRESULT TypeLibObject::FindName(LPOLESTR, ULONG, ITypeInfo**, MEMBERID*, USHORT* found)
{
    if (found != nullptr) {
        *found = 0;
    }
    return E_NOTIMPL;
}

} // namespace corvane::detail
