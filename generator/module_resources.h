// The binary resources of a module besides its scripts and type library:
// the version record and the string table, built from the library identity.
#pragma once

#include "server/class_identity.h"

#include <cstdint>
#include <vector>

namespace corvane::server {

// The version record (resource type 16, id 1): fixed file information plus
// the string block and the translation.
std::vector<std::uint8_t> VersionResource(const LibraryIdentity& library);

// The string table block that holds the project name; strings are stored in
// blocks of 16, block n + 1 holding ids 16 n to 16 n + 15.
std::vector<std::uint8_t> StringBlock(const LibraryIdentity& library);

} // namespace corvane::server
