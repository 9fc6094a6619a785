// The equality rule between a choice element and a VARIANT looked for.
#pragma once

#include <corvane/platform/oleauto.h>

namespace corvane::core {

// Same VARTYPE and equal data: integers by their width and sign, reals
// numerically, texts exactly (a null text equals the empty one), booleans
// by truth. Any other VARTYPE never matches.
bool ChoiceElementEquals(const VARIANT& element, const VARIANT& wanted) noexcept;

} // namespace corvane::core
