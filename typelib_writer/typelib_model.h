// Description of one type library, as the compiled-library writer takes it.
// A plain aggregate: fill it in, in the order the type entries must appear,
// and pass it to WriteTypeLibrary.
#pragma once

#include <corvane/platform/typelib.h>
#include <corvane/platform/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::tlb {

// Numbers as the compiled format stores them.
enum class TypeKind : std::uint8_t { Interface = 3, CoClass = 5 };
enum class InvokeKind : std::uint8_t { Func = 1, PropertyGet = 2, PropertyPut = 4, PropertyPutRef = 8 };

inline constexpr std::uint32_t kSysWin32 = SYS_WIN32;

inline constexpr std::uint32_t kTypeFlagCanCreate = TYPEFLAG_FCANCREATE;
inline constexpr std::uint32_t kTypeFlagDual = TYPEFLAG_FDUAL;
inline constexpr std::uint32_t kTypeFlagOleAutomation = TYPEFLAG_FOLEAUTOMATION;

inline constexpr std::uint32_t kImplTypeFlagDefault = IMPLTYPEFLAG_FDEFAULT;

inline constexpr std::uint16_t kParamFlagIn = PARAMFLAG_FIN;
inline constexpr std::uint16_t kParamFlagOut = PARAMFLAG_FOUT;
inline constexpr std::uint16_t kParamFlagRetval = PARAMFLAG_FRETVAL;

// A VARTYPE (VT_HRESULT 25, VT_UI4 19, ...) behind `pointerLevel` VT_PTRs:
// ULONG* is {19, 1}.
struct TypeRef {
    std::uint16_t vt = 24; // VT_VOID
    std::uint32_t pointerLevel = 0;
};

struct ParameterModel {
    std::string name;
    TypeRef type;
    std::uint16_t flags = 0; // kParamFlag*
};

struct FunctionModel {
    std::string name;
    std::int32_t memberId = 0;
    InvokeKind invokeKind = InvokeKind::Func;
    std::string helpString;
    TypeRef returnType{25, 0}; // HRESULT
    std::vector<ParameterModel> parameters;
};

struct ImplementedInterface {
    std::string interfaceName; // a TypeKind::Interface entry of the same library
    std::uint32_t implTypeFlags = kImplTypeFlagDefault;
};

struct TypeModel {
    TypeKind kind = TypeKind::Interface;
    std::string name;
    GUID guid{};
    std::string helpString;
    std::uint32_t typeFlags = 0; // kTypeFlag*
    std::uint16_t majorVersion = 0;
    std::uint16_t minorVersion = 0;
    // Interfaces: the base is IUnknown of the imported standard library when
    // `baseInterface` is "IUnknown", none when it is empty (a root interface
    // such as the standard library's own IUnknown), otherwise an interface of
    // this library.
    std::string baseInterface = "IUnknown";
    std::vector<FunctionModel> functions;
    // Coclasses.
    std::vector<ImplementedInterface> interfaces;
};

struct LibraryModel {
    std::string name;
    GUID libid{};
    std::uint16_t majorVersion = 1;
    std::uint16_t minorVersion = 0;
    std::string helpString;
    LCID lcid = 0;
    std::uint32_t sysKind = kSysWin32;
    std::uint32_t libFlags = 0;
    // The standard OLE library that IUnknown comes from.
    std::string importFile = "stdole2.tlb";
    GUID importLibid{0x00020430, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
    std::uint16_t importMajorVersion = 2;
    std::uint16_t importMinorVersion = 0;
    std::vector<TypeModel> types;
};

struct WriteResult {
    std::vector<std::uint8_t> bytes; // the compiled library when `error` is empty
    std::string error;
    [[nodiscard]] bool ok() const noexcept { return error.empty(); }
};

// Compiles `model` into the MSFT format. Fails (with a message) on a model it
// cannot express: an unknown interface name, a name longer than 255 bytes,
// duplicate type names.
WriteResult WriteTypeLibrary(const LibraryModel& model);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (braces optional) to a GUID.
bool ParseGuid(std::string_view text, GUID& out) noexcept;
// Upper-case registry form with braces.
std::string FormatGuid(const GUID& guid);

} // namespace corvane::tlb
