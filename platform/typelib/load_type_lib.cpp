// LoadTypeLib: a .tlb file, or the TYPELIB resource 1 of a module file.
#include "platform/resources/module_file.h"
#include "platform/typelib/checked_libraries.h"
#include "platform/typelib/typelib_objects.h"

#include <corvane/platform/com_ptr.h>
#include <corvane/platform/hresult.h>
#include <corvane/platform/resource.h>

#include <cstring>

namespace {

using corvane::detail::ByteBuffer;
using corvane::detail::FileRange;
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

// The library's bytes from either kind of file, each byte read once, and
// where in the file they lie.
HRESULT ReadLibraryBytes(const ModuleFile& input, ByteBuffer& out, FileRange& where) noexcept
{
    BYTE magic[4] = {};
    if (input.size() < sizeof magic || Failed(input.ReadInto(0, sizeof magic, magic))) {
        return TYPE_E_CANTLOADLIBRARY;
    }
    if (std::memcmp(magic, kMsftMagic, sizeof magic) == 0) {
        where = {0, input.size()};
        return AsLoadResult(input.Read(0, input.size(), out));
    }
    if (std::memcmp(magic, kElfMagic, sizeof magic) != 0) {
        return TYPE_E_CANTLOADLIBRARY; // neither kind: not worth reading further
    }
    return AsLoadResult(
        corvane::detail::ReadModuleResource(input, "TYPELIB", kTypeLibResource, CORVANE_ANY_LANGUAGE, out, &where));
}

// The library of `file`, checked. A version of a file whose library was
// checked before, as hosts and registration load the same one again and
// again, has just the library's bytes read and only their header checked.
HRESULT LoadLibraryImage(LPCOLESTR file, ITypeLib** out) noexcept
{
    ModuleFile input;
    if (Failed(input.Open(file))) {
        return TYPE_E_CANTLOADLIBRARY;
    }
    ByteBuffer bytes;
    FileRange where;
    const bool checkedBefore = input.settled() && corvane::detail::FindCheckedLibrary(input.version(), where);
    if (checkedBefore) {
        CORVANE_RETURN_IF_FAILED(AsLoadResult(input.Read(where.offset, where.size, bytes)));
    } else {
        CORVANE_RETURN_IF_FAILED(ReadLibraryBytes(input, bytes, where));
    }
    CORVANE_RETURN_IF_FAILED(
        corvane::detail::TypeLibObject::Create(static_cast<ByteBuffer&&>(bytes), out, checkedBefore));
    if (input.settled() && !checkedBefore) {
        corvane::detail::NoteCheckedLibrary(input.version(), where);
    }
    return S_OK;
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
    corvane::ComPtr<ITypeLib> loaded;
    CORVANE_RETURN_IF_FAILED(LoadLibraryImage(file, loaded.Out()));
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
