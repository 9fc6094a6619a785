// Reading parts of a module file as data: the file is opened by path (or
// its kept descriptor reused) and only the byte ranges asked for are read,
// each once.
#pragma once

#include "platform/resources/byte_buffer.h"
#include "platform/resources/file_descriptor.h"
#include "platform/resources/kept_modules.h"
#include "platform/resources/utf8_path.h"

#include <corvane/platform/resource.h>
#include <corvane/platform/types.h>

namespace corvane::detail {

class ModuleFile {
public:
    ModuleFile() noexcept = default;
    ModuleFile(const ModuleFile&) = delete;
    ModuleFile& operator=(const ModuleFile&) = delete;

    // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) and friends on failure. A
    // kept module of the file's version is reused: no descriptor is opened.
    HRESULT Open(LPCWSTR path) noexcept;
    const char* path() const noexcept { return path_; }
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
    // The kept module this file was opened through, if any.
    const std::shared_ptr<const KeptModule>& kept() const noexcept { return kept_; }
    // A new close-on-exec descriptor of the file; negative on failure.
    int DuplicateDescriptor() const noexcept;

private:
    int descriptor() const noexcept { return kept_ ? kept_->file.get() : fd_.get(); }
    bool ReuseKept() noexcept;

    char path_[kPathBufferSize] = {};
    std::shared_ptr<const KeptModule> kept_;
    FileDescriptor fd_; // when not kept
    std::uint64_t size_ = 0;
    FileVersion version_;
    bool settled_ = false;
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
