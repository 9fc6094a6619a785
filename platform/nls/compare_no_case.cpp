// Comparison that folds A-Z only, whatever the characters beyond ASCII.
#include <corvane/platform/fold_case.h>
#include <corvane/platform/nls.h>

namespace {

template <typename Unit> INT Compare(const Unit* a, const Unit* b) noexcept
{
    static constexpr Unit kEmpty[1] = {};
    a = a ? a : kEmpty;
    b = b ? b : kEmpty;
    for (std::size_t i = 0;; ++i) {
        const std::uint32_t left = corvane::nls::FoldedUnit(a[i]);
        const std::uint32_t right = corvane::nls::FoldedUnit(b[i]);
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
