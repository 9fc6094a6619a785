// Fixed-capacity wide text for registry paths and values.
#pragma once

#include <corvane/platform/com.h>
#include <corvane/platform/fixed_text.h>

namespace corvane::detail {

// Key paths stay short; values may carry full file paths.
using KeyText = FixedText<512>;
using ValueText = FixedText<4096>;

} // namespace corvane::detail
