// Names of the build tools' inputs compare without regard to case, folding
// A-Z only, as the platform compares them.
#pragma once

#include <corvane/platform/fold_case.h>

#include <string>
#include <string_view>

namespace corvane::tlb {

// A key under which names that differ only in case meet.
inline std::string FoldedKey(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        out.push_back(static_cast<char>(nls::FoldedUnit(c)));
    }
    return out;
}

inline bool SameName(std::string_view a, std::string_view b) noexcept
{
    return nls::EqualFoldingCase(a, b);
}

} // namespace corvane::tlb
