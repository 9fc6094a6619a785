// Reading parts of a module file as data: the file is opened by path and
// only the byte ranges asked for are read, each once.
#pragma once

#include "platform/resources/byte_buffer.h"
#include "platform/resources/file_descriptor.h"

#include <corvane/platform/resource.h>
#include <corvane/platform/types.h>

namespace corvane::detail {

class ModuleFile {
public:
    ModuleFile() noexcept = default;
    ModuleFile(const ModuleFile&) = delete;
    ModuleFile& operator=(const ModuleFile&) = delete;

    // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) and friends on failure.
    HRESULT Open(LPCWSTR path) noexcept;
    std::uint64_t size() const noexcept { return size_; }
    // Reads [offset, offset + length) into `out`; fails for a range outside the file.
    HRESULT Read(std::uint64_t offset, std::uint64_t length, ByteBuffer& out) const noexcept;
    // Reads into caller memory; fails for a range outside the file.
    HRESULT ReadInto(std::uint64_t offset, std::size_t length, void* target) const noexcept;

private:
    FileDescriptor fd_;
    std::uint64_t size_ = 0;
};

// Copies the bytes of the section named `name` of the ELF file (64- or
// 32-bit, little-endian) into `out`. ERROR_BAD_EXE_FORMAT for a file that is
// no such ELF file or whose headers point outside it,
// ERROR_RESOURCE_DATA_NOT_FOUND when there is no such section.
HRESULT ReadElfSection(const ModuleFile& file, const char* name, ByteBuffer& out) noexcept;

// Copies resource `type`/`id`/`language` of the module file (see
// CorvaneReadResource) into `out`.
HRESULT ReadModuleResource(const ModuleFile& file, LPCSTR type, UINT id, INT language, ByteBuffer& out) noexcept;

} // namespace corvane::detail
