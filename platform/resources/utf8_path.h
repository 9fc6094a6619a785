// UTF-16 file paths of the platform API to the UTF-8 the C library opens.
#pragma once

#include <corvane/platform/types.h>

namespace corvane::detail {

// Writes `path` as zero-terminated UTF-8 into `buffer`; false when it does
// not fit, is null or holds an unpaired surrogate.
bool PathToUtf8(LPCWSTR path, char* buffer, std::size_t capacity) noexcept;

// Room for any path the C library accepts.
inline constexpr std::size_t kPathBufferSize = 4096;

} // namespace corvane::detail
