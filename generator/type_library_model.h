// The type library of a build, described from its catalogue for the
// compiled-library writer.
#pragma once

#include "server/class_identity.h"
#include "typelib_writer/typelib_model.h"

#include <vector>

namespace corvane::server {

// The classes in the order their coclass and interface pairs appear.
std::vector<const ClassIdentity*> TypeLibraryOrder(const LibraryIdentity& library);

// Library attributes, then per class its coclass followed by its interface.
tlb::LibraryModel BuildTypeLibraryModel(const LibraryIdentity& library);

} // namespace corvane::server
