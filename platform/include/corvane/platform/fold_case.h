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

// Equal up to the terminators (null reads as the empty text): where the
// comparisons without regard to case answer 0, without ordering.
template <typename Unit> constexpr bool EqualFoldingCase(const Unit* a, const Unit* b) noexcept
{
    const Unit empty[1] = {};
    a = a ? a : empty;
    b = b ? b : empty;
    for (;; ++a, ++b) {
        // Names mostly come in their own case: folding only on a difference.
        if (*a == *b) [[likely]] {
            if (*a == Unit{}) {
                return true;
            }
        } else if (FoldedUnit(*a) != FoldedUnit(*b)) {
            return false;
        }
    }
}

} // namespace corvane::nls
