// Module files kept open for the process: a version of a module file that
// had settled when it was read keeps its descriptor and resource directory,
// so that registration, which reads dozens of scripts and a type library
// from one module, opens it once. A file changed or replaced on disk is a
// new version: the kept one is dropped, and its descriptor closed once its
// last reader is done.
#pragma once

#include "platform/resources/file_descriptor.h"
#include "platform/resources/rsrc_directory.h"

#include <memory>
#include <string>
#include <vector>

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

// Where a part of a file is.
struct FileRange {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

struct KeptModule {
    std::string path; // as opened
    FileVersion version;
    FileDescriptor file; // close-on-exec
    FileRange section;   // of the resources
    std::vector<ResourceEntry> entries;
};

// The module kept for `path`, if any; its version is still to be compared
// with the file's.
std::shared_ptr<const KeptModule> FindKeptModule(const char* path) noexcept;
// Drops `module` (found for a file that has changed since).
void ForgetKeptModule(const KeptModule* module) noexcept;
// Keeps `module` in place of any other version of its path, the most
// recently used few at a time. May throw std::bad_alloc.
void KeepModule(std::shared_ptr<const KeptModule> module);

} // namespace corvane::detail
