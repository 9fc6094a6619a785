// The ITypeLib and ITypeInfo objects over one loaded image.
#pragma once

#include "platform/typelib/msft_image.h"

#include <corvane/platform/alloc.h>
#include <corvane/platform/typelib.h>

#include <atomic>
#include <new>
#include <string_view>

namespace corvane::detail {

// Objects of the platform live in platform-allocator memory, so fault
// injection reaches their creation.
template <class T, class... Args> T* NewObject(Args&&... args) noexcept
{
    void* memory = CorvaneAlloc(sizeof(T));
    return memory != nullptr ? new (memory) T(static_cast<Args&&>(args)...) : nullptr;
}

// Reference counting and QueryInterface of an object that serves one
// interface; the last Release destroys and frees it.
template <class Derived, class Interface, const IID& kIid> class SingleInterfaceObject : public Interface {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (out == nullptr) {
            return E_POINTER;
        }
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, kIid)) {
            *out = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        const ULONG left = --refs_;
        if (left == 0) {
            Derived* self = static_cast<Derived*>(this);
            self->~Derived();
            CorvaneFree(self);
        }
        return left;
    }

protected:
    SingleInterfaceObject() noexcept = default;
    ~SingleInterfaceObject() = default;

private:
    std::atomic<ULONG> refs_{1};
};

class TypeLibObject final : public SingleInterfaceObject<TypeLibObject, ITypeLib, IID_ITypeLib> {
public:
    // Checks `bytes` and wraps them; *out holds one reference.
    static HRESULT Create(ByteBuffer bytes, ITypeLib** out) noexcept;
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
    template <class T, class... Args> friend T* NewObject(Args&&... args) noexcept;
    friend SingleInterfaceObject;
    TypeLibObject() noexcept = default;
    ~TypeLibObject() = default;

    MsftImage image_;
};

class TypeInfoObject final : public SingleInterfaceObject<TypeInfoObject, ITypeInfo, IID_ITypeInfo> {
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
    template <class T, class... Args> friend T* NewObject(Args&&... args) noexcept;
    friend SingleInterfaceObject;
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
