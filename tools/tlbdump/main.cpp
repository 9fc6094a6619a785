// corvane-tlbdump FILE: prints a compiled type library (a .tlb file or a
// module's embedded one) as IDL-like text.
#include "tools/common/tool_text.h"
#include "typelib_writer/description.h"

#include <corvane/platform/bstr.h>
#include <corvane/platform/com_ptr.h>
#include <corvane/platform/typelib.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using corvane::Bstr;
using corvane::ComPtr;
using corvane::tlb::FlagNames;
using corvane::tlb::FlagSet;
using corvane::tools::FormatHresult;
using corvane::tools::Utf16;
using corvane::tools::Utf8;

std::string GuidText(const GUID& guid)
{
    const std::string braced = corvane::tlb::FormatGuid(guid);
    return braced.substr(1, braced.size() - 2);
}

std::string Hex(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

std::string Join(const std::vector<std::string>& parts)
{
    std::string out;
    for (const std::string& part : parts) {
        out += (out.empty() ? "" : ", ") + part;
    }
    return out;
}

std::string Quoted(const Bstr& text)
{
    std::string out = "\"";
    for (const char c : Utf8(text.view())) {
        out += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    }
    return out + "\"";
}

std::string RefName(ITypeInfo* info, HREFTYPE href)
{
    ComPtr<ITypeInfo> target;
    Bstr name;
    const HRESULT hr = info->GetRefTypeInfo(href, target.Out());
    if (Succeeded(hr) && Succeeded(target->GetDocumentation(MEMBERID_NIL, name.Out(), nullptr, nullptr, nullptr))) {
        return Utf8(name.view());
    }
    if (hr == TYPE_E_LIBNOTREGISTERED) {
        return "/* a type of an imported library that is not registered */";
    }
    return "/* type " + Hex(href) + " cannot be read: " + FormatHresult(hr) + " */";
}

std::string TypeText(ITypeInfo* info, const TYPEDESC& desc)
{
    if (desc.vt == VT_PTR) {
        return TypeText(info, *desc.lptdesc) + "*";
    }
    if (desc.vt == VT_SAFEARRAY) {
        return "SAFEARRAY(" + TypeText(info, *desc.lptdesc) + ")";
    }
    if (desc.vt == VT_USERDEFINED) {
        return RefName(info, desc.hreftype);
    }
    const std::string_view name = corvane::tlb::VarTypeName(desc.vt);
    return name.empty() ? "VT_" + std::to_string(desc.vt) : std::string(name);
}

void PrintAttributes(const std::vector<std::string>& attributes, const char* indent)
{
    std::printf("%s[\n", indent);
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        std::printf("%s  %s%s\n", indent, attributes[i].c_str(), i + 1 < attributes.size() ? "," : "");
    }
    std::printf("%s]\n", indent);
}

void PrintFunction(ITypeInfo* info, UINT index)
{
    FUNCDESC* fd = nullptr;
    if (Failed(info->GetFuncDesc(index, &fd))) {
        std::printf("        /* function %u cannot be read */\n", index);
        return;
    }
    std::vector<Bstr> names(static_cast<std::size_t>(fd->cParams) + 1);
    std::vector<BSTR> raw(names.size(), nullptr);
    UINT count = 0;
    info->GetNames(fd->memid, raw.data(), static_cast<UINT>(raw.size()), &count);
    for (UINT i = 0; i < count; ++i) {
        names[i] = Bstr::Attach(raw[i]);
    }
    Bstr doc;
    info->GetDocumentation(fd->memid, nullptr, doc.Out(), nullptr, nullptr);

    std::vector<std::string> attributes;
    if (fd->invkind != INVOKE_FUNC) {
        for (const std::string& kind : FlagNames(FlagSet::InvokeKind, fd->invkind)) {
            attributes.push_back(kind);
        }
    }
    attributes.push_back("id(" + Hex(static_cast<std::uint32_t>(fd->memid)) + ")");
    if (doc.size() > 0) {
        attributes.push_back("helpstring(" + Quoted(doc) + ")");
    }
    std::printf("        [%s]\n        %s %s(", Join(attributes).c_str(),
                TypeText(info, fd->elemdescFunc.tdesc).c_str(), Utf8(names[0].view()).c_str());
    for (SHORT p = 0; p < fd->cParams; ++p) {
        const ELEMDESC& param = fd->lprgelemdescParam[p];
        const std::string flags = Join(FlagNames(FlagSet::Parameter, param.paramdesc.wParamFlags));
        const auto slot = static_cast<std::size_t>(p) + 1;
        std::printf("%s%s%s %s", p > 0 ? ", " : "", flags.empty() ? "" : ("[" + flags + "] ").c_str(),
                    TypeText(info, param.tdesc).c_str(), slot < count ? Utf8(names[slot].view()).c_str() : "");
    }
    std::printf(");  /* vtable offset %d */\n", fd->oVft);
    info->ReleaseFuncDesc(fd);
}

bool PrintType(ITypeLib* lib, UINT index)
{
    ComPtr<ITypeInfo> info;
    TYPEATTR* attr = nullptr;
    Bstr name, doc;
    if (Failed(lib->GetTypeInfo(index, info.Out())) || Failed(info->GetTypeAttr(&attr))) {
        return false;
    }
    info->GetDocumentation(MEMBERID_NIL, name.Out(), doc.Out(), nullptr, nullptr);
    std::vector<std::string> attributes;
    if (attr->typekind == TKIND_INTERFACE) {
        attributes.emplace_back("object");
    }
    attributes.push_back("uuid(" + GuidText(attr->guid) + ")");
    if (attr->wMajorVerNum != 0 || attr->wMinorVerNum != 0) {
        attributes.push_back("version(" + std::to_string(attr->wMajorVerNum) + "." +
                             std::to_string(attr->wMinorVerNum) + ")");
    }
    if (doc.size() > 0) {
        attributes.push_back("helpstring(" + Quoted(doc) + ")");
    }
    for (const std::string& flag : FlagNames(FlagSet::Type, attr->wTypeFlags)) {
        attributes.push_back(flag);
    }
    std::printf("\n");
    PrintAttributes(attributes, "    ");
    const std::string typeName = Utf8(name.view());
    if (attr->typekind == TKIND_COCLASS) {
        std::printf("    coclass %s\n    {\n", typeName.c_str());
        for (UINT i = 0; i < attr->cImplTypes; ++i) {
            INT flags = 0;
            HREFTYPE href = 0;
            info->GetImplTypeFlags(i, &flags);
            info->GetRefTypeOfImplType(i, &href);
            const std::string flagText = Join(FlagNames(FlagSet::ImplType, static_cast<std::uint32_t>(flags)));
            std::printf("        %sinterface %s;\n", flagText.empty() ? "" : ("[" + flagText + "] ").c_str(),
                        RefName(info.get(), href).c_str());
        }
    } else {
        const char* keyword = attr->typekind == TKIND_INTERFACE ? "interface" : "typeinfo";
        HREFTYPE href = 0;
        std::string base;
        if (attr->cImplTypes > 0 && Succeeded(info->GetRefTypeOfImplType(0, &href))) {
            base = " : " + RefName(info.get(), href);
        }
        std::printf("    %s %s%s\n    {\n", keyword, typeName.c_str(), base.c_str());
        for (UINT f = 0; f < attr->cFuncs; ++f) {
            PrintFunction(info.get(), f);
        }
    }
    std::printf("    };  /* %u functions, vtable of %u bytes */\n", attr->cFuncs, attr->cbSizeVft);
    info->ReleaseTypeAttr(attr);
    return true;
}

int Dump(const char* file)
{
    struct stat status {};
    if (::stat(file, &status) != 0) {
        std::fprintf(stderr, "corvane-tlbdump: %s: no such file\n", file);
        return 1;
    }
    ComPtr<ITypeLib> lib;
    const std::u16string path = Utf16(file);
    const HRESULT hr = LoadTypeLib(path.c_str(), lib.Out());
    if (Failed(hr)) {
        std::fprintf(stderr, "corvane-tlbdump: %s: not a type library or a module with one, or a damaged one: %s\n",
                     file, FormatHresult(hr).c_str());
        return 1;
    }
    TLIBATTR* attr = nullptr;
    Bstr name, doc;
    if (Failed(lib->GetDocumentation(-1, name.Out(), doc.Out(), nullptr, nullptr)) || Failed(lib->GetLibAttr(&attr))) {
        std::fprintf(stderr, "corvane-tlbdump: %s: out of memory\n", file);
        return 1;
    }
    static const char* kSysKinds[] = {"win16", "win32", "mac", "win64"};
    std::vector<std::string> attributes = {
        "uuid(" + GuidText(attr->guid) + ")",
        "version(" + std::to_string(attr->wMajorVerNum) + "." + std::to_string(attr->wMinorVerNum) + ")",
        "lcid(" + Hex(attr->lcid) + ")",
        std::string("syskind(") + (static_cast<unsigned>(attr->syskind) < 4 ? kSysKinds[attr->syskind] : "unknown") +
            ")"};
    if (doc.size() > 0) {
        attributes.push_back("helpstring(" + Quoted(doc) + ")");
    }
    for (const std::string& flag : FlagNames(FlagSet::Library, attr->wLibFlags)) {
        attributes.push_back(flag);
    }
    lib->ReleaseTLibAttr(attr);
    std::printf("// %s\n", file);
    PrintAttributes(attributes, "");
    std::printf("library %s\n{", Utf8(name.view()).c_str());
    const UINT count = lib->GetTypeInfoCount();
    for (UINT i = 0; i < count; ++i) {
        if (!PrintType(lib.get(), i)) {
            std::fprintf(stderr, "corvane-tlbdump: %s: type %u cannot be read\n", file, i);
            return 1;
        }
    }
    std::printf("};\n");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: corvane-tlbdump FILE\n"
                             "  FILE: a .tlb file, or a module with an embedded type library\n");
        return 2;
    }
    return Dump(argv[1]);
}
