// Names of the format compare without regard to case, folding A-Z only.
#pragma once

#include <string>
#include <string_view>

namespace corvane::tlb {

inline std::string UpperAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

} // namespace corvane::tlb
