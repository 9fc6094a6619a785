// Files and environment of the platform's file-reading tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvane::test {

using Bytes = std::vector<std::uint8_t>;

// The variable's value, or empty.
std::string Env(const char* name);
// Writes `bytes` to a file of this process below $TMPDIR (or /tmp), removed
// when the process ends, and returns its path.
std::string WriteTempFile(const std::string& name, const Bytes& bytes);
Bytes ReadWholeFile(const std::string& path);

} // namespace corvane::test
