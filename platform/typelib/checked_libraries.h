// Libraries whose bytes passed the whole structural check, by the version
// of the file they were read from. A version of a file that had settled
// when it was opened keeps its contents for good (see ModuleFile::settled),
// so its library is found and checked once: loading it again reads just the
// library's bytes and needs no second check.
#pragma once

#include "platform/resources/module_file.h"

namespace corvane::detail {

// Where the library of `version` lies, when it was checked before.
bool FindCheckedLibrary(const FileVersion& version, FileRange& range) noexcept;
// Remembers the library at `range` of `version` (a few files at a time,
// the most recent kept).
void NoteCheckedLibrary(const FileVersion& version, const FileRange& range) noexcept;

} // namespace corvane::detail
