// Case folding of A-Z only, whatever the characters beyond ASCII: the rule
// of the C library's default locale, shared by every platform comparison
// of names.
#pragma once

#include <string_view>
#include <type_traits>

namespace corvane::nls {

// The code unit of `unit` (narrow or wide), with A-Z folded onto a-z.
template <typename Unit> constexpr std::make_unsigned_t<Unit> FoldedUnit(Unit unit) noexcept
{
    const auto value = static_cast<std::make_unsigned_t<Unit>>(unit);
    return value >= 'A' && value <= 'Z' ? static_cast<std::make_unsigned_t<Unit>>(value + ('a' - 'A')) : value;
}

template <typename Unit>
constexpr bool EqualFoldingCase(std::basic_string_view<Unit> a, std::basic_string_view<Unit> b) noexcept
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldedUnit(a[i]) != FoldedUnit(b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace corvane::nls
