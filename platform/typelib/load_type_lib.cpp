// LoadTypeLib: a .tlb file, or the TYPELIB resource 1 of a module file.
#include "platform/resources/module_file.h"
#include "platform/typelib/typelib_objects.h"

#include <corvane/platform/com_ptr.h>
#include <corvane/platform/hresult.h>
#include <corvane/platform/resource.h>

#include <cstring>

namespace {

using corvane::detail::ByteBuffer;
using corvane::detail::ModuleFile;

constexpr BYTE kElfMagic[4] = {0x7F, 'E', 'L', 'F'};
constexpr BYTE kMsftMagic[4] = {'M', 'S', 'F', 'T'};
constexpr UINT kTypeLibResource = 1;

// Every failure to get the bytes is a library that cannot be loaded, except
// running out of memory.
HRESULT AsLoadResult(HRESULT hr) noexcept
{
    return hr == E_OUTOFMEMORY || Succeeded(hr) ? hr : TYPE_E_CANTLOADLIBRARY;
}

// The library's bytes from either kind of file, each byte read once.
HRESULT ReadLibraryBytes(LPCOLESTR file, ByteBuffer& out) noexcept
{
    ModuleFile input;
    if (Failed(input.Open(file))) {
        return TYPE_E_CANTLOADLIBRARY;
    }
    BYTE magic[4] = {};
    if (input.size() < sizeof magic || Failed(input.ReadInto(0, sizeof magic, magic))) {
        return TYPE_E_CANTLOADLIBRARY;
    }
    if (std::memcmp(magic, kMsftMagic, sizeof magic) == 0) {
        return AsLoadResult(input.Read(0, input.size(), out));
    }
    if (std::memcmp(magic, kElfMagic, sizeof magic) != 0) {
        return TYPE_E_CANTLOADLIBRARY; // neither kind: not worth reading further
    }
    return AsLoadResult(
        corvane::detail::ReadModuleResource(input, "TYPELIB", kTypeLibResource, CORVANE_ANY_LANGUAGE, out));
}

} // namespace

CORVANE_API HRESULT LoadTypeLibEx(LPCOLESTR file, REGKIND kind, ITypeLib** lib)
{
    if (lib == nullptr) {
        return E_POINTER;
    }
    *lib = nullptr;
    if (file == nullptr) {
        return E_INVALIDARG;
    }
    ByteBuffer bytes;
    CORVANE_RETURN_IF_FAILED(ReadLibraryBytes(file, bytes));
    corvane::ComPtr<ITypeLib> loaded;
    CORVANE_RETURN_IF_FAILED(corvane::detail::TypeLibObject::Create(static_cast<ByteBuffer&&>(bytes), loaded.Out()));
    if (kind == REGKIND_REGISTER) {
        CORVANE_RETURN_IF_FAILED(RegisterTypeLib(loaded.get(), file, nullptr));
    }
    *lib = loaded.Detach();
    return S_OK;
}

CORVANE_API HRESULT LoadTypeLib(LPCOLESTR file, ITypeLib** lib)
{
    // Loading never registers here: the caller registers with the path it chose.
    return LoadTypeLibEx(file, REGKIND_NONE, lib);
}
