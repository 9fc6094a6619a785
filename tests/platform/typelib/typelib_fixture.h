// Shared by the type-library tests: a model with every feature the writer
// serves, temporary files, and raw reads of a compiled image.
#pragma once

#include "tests/platform/resources/elf_image.h"
#include "tests/support/text_conversions.h"
#include "typelib_writer/typelib_model.h"

#include <corvane/platform/com_ptr.h>
#include <corvane/platform/typelib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace corvane::test {

inline constexpr GUID kSampleLibId = {0x67AA8532, 0xE791, 0x4907, {0x8A, 0x5F, 0xB8, 0xFA, 0x18, 0x28, 0x88, 0x72}};

// Three coclasses and four interfaces: the property-get of the server's
// address class, a method with several parameters, a derived interface, a
// dual interface and a coclass with a default and a source interface.
tlb::LibraryModel SampleModel();
Bytes SampleBytes();
// The same library as a standard IDL compiler lays it out: a type without
// members has its member offset at the end of the file and -1 in both
// counters, and the kind word carries bits this reader has no use for.
Bytes CompilerLayout(Bytes ours);

HRESULT LoadFrom(const std::string& path, ComPtr<ITypeLib>& lib);

std::uint32_t U32(const Bytes& b, std::size_t at);
std::uint16_t U16(const Bytes& b, std::size_t at);
// Start of segment `index` as the directory states it.
std::size_t SegmentStart(const Bytes& b, std::size_t index);
std::size_t SegmentLength(const Bytes& b, std::size_t index);
// File offset of the directory entry of segment `index`.
std::size_t SegmentEntry(const Bytes& b, std::size_t index);

} // namespace corvane::test
