// Comparison that folds A-Z only, whatever the characters beyond ASCII.
#include <corvane/platform/nls.h>

#include <type_traits>

namespace {

template <typename Unit> std::uint32_t Folded(Unit unit) noexcept
{
    const auto value = static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<Unit>>(unit));
    return value >= 'A' && value <= 'Z' ? value + ('a' - 'A') : value;
}

template <typename Unit> INT Compare(const Unit* a, const Unit* b) noexcept
{
    static constexpr Unit kEmpty[1] = {};
    a = a ? a : kEmpty;
    b = b ? b : kEmpty;
    for (std::size_t i = 0;; ++i) {
        const std::uint32_t left = Folded(a[i]);
        const std::uint32_t right = Folded(b[i]);
        if (left != right) {
            return left < right ? -1 : 1;
        }
        if (left == 0) {
            return 0;
        }
    }
}

} // namespace

INT CorvaneCompareNoCaseW(LPCWSTR a, LPCWSTR b)
{
    return Compare(a, b);
}

INT CorvaneCompareNoCaseA(LPCSTR a, LPCSTR b)
{
    return Compare(a, b);
}
