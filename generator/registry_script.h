// The registry script of a class: one template, filled in from the class's
// identity and its library.
#pragma once

#include "server/class_identity.h"

#include <string>

namespace corvane::server {

// 8-bit text, a tab per level of indentation, CR LF after every line.
std::string RegistryScript(const ClassIdentity& identity, const LibraryIdentity& library);

} // namespace corvane::server
