// The registry file's text: the registry editor's export format, UTF-8.
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CLASSES_ROOT\CLSID\{...}]
//   @="default value"
//   "Name"="text with \\ and \" escaped"
//   "Count"=dword:0000000a
//   "Bytes"=hex:01,02,ff
//   "Other"=hex(7):41,00,00,00
//
//   [HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32]
//
// A blank line follows the header and every section, as in an export.
// Lines end in LF (both LF and CRLF are read). One section per key (empty
// keys included), roots only when they hold values. Texts that do not fit between quotes (control characters, missing
// or embedded terminators) are written as hex(1) so they survive unchanged.
#pragma once

#include "registry_tree.h"

#include <string>
#include <string_view>

namespace corvane::registry {

inline constexpr std::string_view kRegistryHeader = "Windows Registry Editor Version 5.00";

// True when `name` can stand in the file as a key or value name.
bool IsStorableName(std::u16string_view name) noexcept;

// Checks `text` and makes it the source of `tree`, whose keys read their
// sections on first use. False, with `problem` saying which line is wrong and
// how, for anything that is not a well-formed registry file. A file that is
// empty or holds only white space is an empty registry. May throw
// std::bad_alloc.
bool LoadRegistryText(FileBytes&& text, Tree* tree, std::string* problem);
// The same for a file read into `source`, whose list of sections is empty
// (it may keep the capacity of a tree dropped before).
bool LoadRegistryText(std::unique_ptr<Source> source, Tree* tree, std::string* problem);

// How a large file's check is shared among threads: parts of at least
// `minPartBytes` bytes each, at most `maxParts` of them, on up to `threads`
// threads, the caller's included. Every split answers as one part does.
struct CheckSplit {
    std::size_t minPartBytes;
    std::size_t maxParts;
    std::size_t threads;
};
bool LoadRegistryText(std::unique_ptr<Source> source, Tree* tree, std::string* problem, CheckSplit split);

// Sets the values of the checked section body `body` in `key`. May throw
// std::bad_alloc.
void ReadSectionValues(std::string_view body, Key* key);

// The file text of `tree`. May throw std::bad_alloc.
std::string FormatRegistryText(const Tree& tree);

} // namespace corvane::registry
