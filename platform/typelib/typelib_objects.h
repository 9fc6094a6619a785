// The ITypeLib and ITypeInfo objects over one loaded image.
#pragma once

#include "platform/typelib/msft_image.h"

#include <corvane/platform/com_object.h>
#include <corvane/platform/typelib.h>

#include <string_view>

namespace corvane::detail {

class TypeLibObject final : public ComObject<TypeLibObject, ITypeLib> {
public:
    // Checks `bytes` (see MsftImage::Load) and wraps them; *out holds one reference.
    static HRESULT Create(ByteBuffer bytes, ITypeLib** out, bool checkedBefore = false) noexcept;
    const MsftImage& image() const noexcept { return image_; }

    UINT GetTypeInfoCount() override;
    HRESULT GetTypeInfo(UINT index, ITypeInfo** info) override;
    HRESULT GetTypeInfoType(UINT index, TYPEKIND* kind) override;
    HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** info) override;
    HRESULT GetLibAttr(TLIBATTR** attr) override;
    HRESULT GetTypeComp(ITypeComp** comp) override;
    HRESULT GetDocumentation(INT index, BSTR* name, BSTR* docString, DWORD* helpContext, BSTR* helpFile) override;
    HRESULT IsName(LPOLESTR name, ULONG hash, BOOL* found) override;
    HRESULT FindName(LPOLESTR name, ULONG hash, ITypeInfo** infos, MEMBERID* members, USHORT* found) override;
    void ReleaseTLibAttr(TLIBATTR* attr) override;

private:
    friend ComObject;
    TypeLibObject() noexcept = default;
    ~TypeLibObject() = default;

    MsftImage image_;
};

class TypeInfoObject final : public ComObject<TypeInfoObject, ITypeInfo> {
public:
    // *out holds one reference and keeps `lib` alive.
    static HRESULT Create(TypeLibObject* lib, std::uint32_t index, ITypeInfo** out) noexcept;

    HRESULT GetTypeAttr(TYPEATTR** attr) override;
    HRESULT GetTypeComp(ITypeComp** comp) override;
    HRESULT GetFuncDesc(UINT index, FUNCDESC** desc) override;
    HRESULT GetVarDesc(UINT index, VARDESC** desc) override;
    HRESULT GetNames(MEMBERID member, BSTR* names, UINT maxNames, UINT* count) override;
    HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE* ref) override;
    HRESULT GetImplTypeFlags(UINT index, INT* flags) override;
    HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* members) override;
    HRESULT Invoke(PVOID instance, MEMBERID member, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, UINT* argError) override;
    HRESULT GetDocumentation(MEMBERID member, BSTR* name, BSTR* docString, DWORD* helpContext, BSTR* helpFile) override;
    HRESULT GetDllEntry(MEMBERID member, INVOKEKIND kind, BSTR* dllName, BSTR* name, WORD* ordinal) override;
    HRESULT GetRefTypeInfo(HREFTYPE ref, ITypeInfo** info) override;
    HRESULT AddressOfMember(MEMBERID member, INVOKEKIND kind, PVOID* address) override;
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, PVOID* object) override;
    HRESULT GetMops(MEMBERID member, BSTR* mops) override;
    HRESULT GetContainingTypeLib(ITypeLib** lib, UINT* index) override;
    void ReleaseTypeAttr(TYPEATTR* attr) override;
    void ReleaseFuncDesc(FUNCDESC* desc) override;
    void ReleaseVarDesc(VARDESC* desc) override;

private:
    friend ComObject;
    TypeInfoObject(TypeLibObject* lib, std::uint32_t index) noexcept;
    ~TypeInfoObject();

    const MsftImage& image() const noexcept { return lib_->image(); }
    std::size_t base() const noexcept { return image().TypeInfo(index_); }
    // Index of the function with `member`, or false.
    bool FindFunction(MEMBERID member, std::uint32_t& function) const noexcept;
    // Field `field` (0: hreftype, 4: flags) of implemented type `index`.
    HRESULT ImplTypeField(UINT index, std::size_t field, std::uint32_t& value) const noexcept;

    TypeLibObject* lib_;
    std::uint32_t index_;
};

// Answers a GetDocumentation call of `image` (whose header names the help
// file); texts asked for are all set or none.
HRESULT Document(const MsftImage& image, std::string_view name, std::string_view doc, DWORD context, BSTR* nameOut,
                 BSTR* docOut, DWORD* contextOut, BSTR* helpFileOut) noexcept;
// Name, doc string and help context of typeinfo `index`; requested texts are all set or none.
HRESULT DocumentTypeInfo(const MsftImage& image, std::uint32_t index, BSTR* name, BSTR* doc, DWORD* context,
                         BSTR* helpFile) noexcept;

// Sets *out (when asked for) to a BSTR of the format's 8-bit text; false when out of memory.
bool SetText(BSTR* out, std::string_view text) noexcept;

} // namespace corvane::detail
