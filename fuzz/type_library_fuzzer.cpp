// LoadTypeLib over a file of any bytes (a library file, or a module file
// carrying one), then every reading method of the library and of each type
// it describes, following references; nothing may stay allocated.
#include "fuzz/fuzz_support.h"

#include <corvane/platform/alloc.h>
#include <corvane/platform/bstr.h>
#include <corvane/platform/com_ptr.h>
#include <corvane/platform/typelib.h>

#include <sys/mman.h>
#include <vector>

namespace {

using corvane::Bstr;
using corvane::ComPtr;

void AskNames(ITypeLib* lib, BSTR name)
{
    if (name == nullptr) {
        return;
    }
    const ULONG hash = LHashValOfNameSys(SYS_WIN32, 0, name);
    BOOL found = FALSE;
    lib->IsName(name, hash, &found);
    // The count goes in as the room in both arrays and comes back as the number of matches. The
    // loop is bounded by both the count and the array, and each type returned carries a reference
    // that must be released here, or the final allocation check fails.
    ITypeInfo* infos[4] = {};
    MEMBERID members[4] = {};
    USHORT count = 4;
    if (Succeeded(lib->FindName(name, hash, infos, members, &count))) {
        for (USHORT i = 0; i < count && i < 4; ++i) {
            if (infos[i] != nullptr) {
                infos[i]->Release();
            }
        }
    }
}

void ReadMember(ITypeLib* lib, ITypeInfo* info, MEMBERID member)
{
    // The names belong to the caller. They are freed only after the reverse lookup from names to
    // ids has used them, and the first one, the member's own name, is also looked up across the
    // library.
    BSTR names[8] = {};
    UINT count = 0;
    if (Succeeded(info->GetNames(member, names, 8, &count))) {
        MEMBERID ids[8] = {};
        if (count > 0 && count <= 8) {
            info->GetIDsOfNames(names, count, ids);
            AskNames(lib, names[0]);
        }
        for (UINT i = 0; i < count && i < 8; ++i) {
            SysFreeString(names[i]);
        }
    }
    Bstr name, doc, helpFile;
    DWORD context = 0;
    info->GetDocumentation(member, name.Out(), doc.Out(), &context, helpFile.Out());
    Bstr dll, entry;
    WORD ordinal = 0;
    info->GetDllEntry(member, INVOKE_FUNC, dll.Out(), entry.Out(), &ordinal);
    Bstr mops;
    info->GetMops(member, mops.Out());
}

// The attributes are held for the whole walk, since their counts bound the loops and their GUID is
// looked up at the end; they are released last.
void ReadTypeInfo(ITypeLib* lib, ITypeInfo* info, int depth)
{
    TYPEATTR* attr = nullptr;
    if (Failed(info->GetTypeAttr(&attr)) || attr == nullptr) {
        return;
    }
    ITypeComp* comp = nullptr;
    // Both halves matter: the call must fail, and it must also leave the pointer null.
    if (Succeeded(info->GetTypeComp(&comp)) || comp != nullptr) {
        corvane::fuzz::Fail("a type comparer, which no type has");
    }
    ComPtr<ITypeLib> containing;
    UINT index = 0;
    info->GetContainingTypeLib(containing.Out(), &index);
    // MEMBERID_NIL asks about the type itself rather than one of its members.
    ReadMember(lib, info, MEMBERID_NIL);
    for (UINT f = 0; f < attr->cFuncs; ++f) {
        FUNCDESC* func = nullptr;
        if (Succeeded(info->GetFuncDesc(f, &func)) && func != nullptr) {
            // The member id is read out of the description, so the description is released only
            // after ReadMember returns.
            ReadMember(lib, info, func->memid);
            info->ReleaseFuncDesc(func);
        }
    }
    for (UINT v = 0; v < attr->cVars; ++v) {
        VARDESC* var = nullptr;
        if (Succeeded(info->GetVarDesc(v, &var)) && var != nullptr) {
            ReadMember(lib, info, var->memid);
            info->ReleaseVarDesc(var);
        }
    }
    for (UINT i = 0; i < attr->cImplTypes; ++i) {
        HREFTYPE ref = 0;
        INT flags = 0;
        info->GetImplTypeFlags(i, &flags);
        ComPtr<ITypeInfo> referenced;
        // References can form a cycle, such as a type that names itself, so the depth limit is
        // what ends the recursion. Starting from depth 0, types down to depth 4 are read, and
        // references found there are resolved but not followed.
        if (Succeeded(info->GetRefTypeOfImplType(i, &ref)) && Succeeded(info->GetRefTypeInfo(ref, referenced.Out())) &&
            depth < 4) {
            ReadTypeInfo(lib, referenced.get(), depth + 1);
        }
    }
    // Past the last of each kind.
    FUNCDESC* func = nullptr;
    // Valid indexes run from 0 to cFuncs - 1, so asking for cFuncs itself must fail.
    if (Succeeded(info->GetFuncDesc(attr->cFuncs, &func))) {
        corvane::fuzz::Fail("a function past the last");
    }
    ComPtr<ITypeInfo> byGuid;
    lib->GetTypeInfoOfGuid(attr->guid, byGuid.Out());
    info->ReleaseTypeAttr(attr);
}

void ReadLibrary(ITypeLib* lib)
{
    TLIBATTR* attr = nullptr;
    if (Succeeded(lib->GetLibAttr(&attr)) && attr != nullptr) {
        lib->ReleaseTLibAttr(attr);
    }
    ITypeComp* comp = nullptr;
    if (Succeeded(lib->GetTypeComp(&comp)) || comp != nullptr) {
        corvane::fuzz::Fail("a type comparer, which no library has");
    }
    const UINT count = lib->GetTypeInfoCount();
    // The range goes one step beyond the types at both ends. Index -1 asks for the library's own
    // documentation, and index count must yield no type: with 2 types, i takes -1, 0, 1 and 2.
    for (INT i = -1; i <= static_cast<INT>(count); ++i) {
        Bstr name, doc, helpFile;
        DWORD context = 0;
        if (Succeeded(lib->GetDocumentation(i, name.Out(), doc.Out(), &context, helpFile.Out()))) {
            AskNames(lib, name.get());
        }
        // The calls below take an unsigned index, where -1 would turn into a huge number.
        if (i < 0) {
            continue;
        }
        TYPEKIND kind{};
        lib->GetTypeInfoType(static_cast<UINT>(i), &kind);
        ComPtr<ITypeInfo> info;
        if (Succeeded(lib->GetTypeInfo(static_cast<UINT>(i), info.Out()))) {
            if (static_cast<UINT>(i) == count) {
                corvane::fuzz::Fail("a type past the last");
            }
            ReadTypeInfo(lib, info.get(), 0);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Taken before anything is loaded, so that the comparison at the end counts only what this
    // input left behind.
    const std::int64_t live = CorvaneLiveAllocations();
    const int fd = memfd_create("library", 0);
    if (fd < 0) {
        return 0;
    }
    // An input that was not written whole is skipped, since the loader would see other bytes than
    // the fuzzer chose.
    if (write(fd, data, size) == static_cast<ssize_t>(size)) {
        // The loader takes a path, and this one names the memory file through its open descriptor,
        // so the descriptor must stay open until the library has been read.
        const std::string path = "/proc/self/fd/" + std::to_string(fd);
        const std::u16string widePath(path.begin(), path.end());
        ComPtr<ITypeLib> lib;
        // REGKIND_NONE loads the library without registering it. The pointer is released at the
        // end of the enclosing block, ahead of the allocation check.
        if (Succeeded(LoadTypeLibEx(widePath.c_str(), REGKIND_NONE, lib.Out()))) {
            ReadLibrary(lib.get());
        }
    }
    close(fd);
    if (CorvaneLiveAllocations() != live) {
        corvane::fuzz::Fail("platform blocks left allocated");
    }
    return 0;
}
