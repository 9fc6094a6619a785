// Reading parts of a module file as data: the file is opened by path and
// only the byte ranges asked for are read, each once.
#pragma once

#include "platform/resources/byte_buffer.h"
#include "platform/resources/file_descriptor.h"

#include <corvane/platform/resource.h>
#include <corvane/platform/types.h>

namespace corvane::detail {

// One version of one file: a file replaced or changed has another.
struct FileVersion {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t mtimeNs = 0;
    std::int64_t ctimeNs = 0;
    bool operator==(const FileVersion&) const = default;
};

class ModuleFile {
public:
    ModuleFile() noexcept = default;
    ModuleFile(const ModuleFile&) = delete;
    ModuleFile& operator=(const ModuleFile&) = delete;

    // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) and friends on failure.
    HRESULT Open(LPCWSTR path) noexcept;
    std::uint64_t size() const noexcept { return size_; }
    const FileVersion& version() const noexcept { return version_; }
    // Whether the file was last changed before the clock tick in which it
    // was opened: any later change then stamps a later change time, so its
    // version tells the file's contents apart for good. A file changed
    // within the tick may change again unseen.
    bool settled() const noexcept { return settled_; }
    // Reads [offset, offset + length) into `out`; fails for a range outside the file.
    HRESULT Read(std::uint64_t offset, std::uint64_t length, ByteBuffer& out) const noexcept;
    // Reads into caller memory; fails for a range outside the file.
    HRESULT ReadInto(std::uint64_t offset, std::size_t length, void* target) const noexcept;

private:
    FileDescriptor fd_;
    std::uint64_t size_ = 0;
    FileVersion version_;
    bool settled_ = false;
};

// Where a part of a file is.
struct FileRange {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

// Finds the section named `name` of the ELF file (64- or 32-bit,
// little-endian), reading only its headers. ERROR_BAD_EXE_FORMAT for a file
// that is no such ELF file or whose headers point outside it,
// ERROR_RESOURCE_DATA_NOT_FOUND when there is no such section.
HRESULT FindElfSection(const ModuleFile& file, const char* name, FileRange& range) noexcept;

// Copies resource `type`/`id`/`language` of the module file (see
// CorvaneReadResource) into `out`; `where`, when given, receives the range
// of the file it was read from.
HRESULT ReadModuleResource(const ModuleFile& file, LPCSTR type, UINT id, INT language, ByteBuffer& out,
                           FileRange* where = nullptr) noexcept;

} // namespace corvane::detail
