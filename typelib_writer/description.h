// The text description that corvane-tlbgen compiles. One statement per line,
// '#' starts a comment, text in double quotes (\" and \\ escape):
//
//   library <name> <libid> <major>.<minor>
//     helpstring "<text>"     (to the library, type or method above it)
//     lcid <number>
//     syskind win16|win32|mac|win64
//     flags <names or numbers>
//     import <file> <libid> <major>.<minor>
//   coclass <name> <clsid>
//     flags cancreate ...
//     version <major>.<minor>
//     implements <interface> [default] [source] [restricted] [defaultvtable]
//   interface <name> <iid>
//     base <interface>        (IUnknown: the one of the imported library;
//                              none: a root interface without a base)
//     flags dual oleautomation ...
//     method <name> <member id> func|propget|propput|propputref <return type>
//       param <name> <type> [in] [out] [retval] [lcid] [optional]
//
// Types are VARTYPE names without the VT_ prefix or their C names (HRESULT,
// ULONG, LONG, BSTR, VARIANT_BOOL, ...) followed by one '*' per pointer.
#pragma once

#include "typelib_writer/typelib_model.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::tlb {

// Fills `model` from `text`; on failure returns false with "line N: what" in `error`.
bool ParseDescription(std::string_view text, LibraryModel& model, std::string& error);

// The name the description uses for a VARTYPE ("HRESULT", "ULONG", ...), or
// an empty view for one it has no name for.
std::string_view VarTypeName(std::uint16_t vt) noexcept;

enum class FlagSet { Type, Library, ImplType, Parameter, InvokeKind };
// The names the description uses for the bits of `flags` in `set`, in bit
// order; bits without a name follow as one hexadecimal number.
std::vector<std::string> FlagNames(FlagSet set, std::uint32_t flags);

} // namespace corvane::tlb
