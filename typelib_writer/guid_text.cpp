/*
 * Converts between GUIDs and their registry text through the platform's fixed-length routines,
 * adding braces where the input lacks them.
 */
#include "typelib_writer/typelib_model.h"

#include <corvane/platform/guid_text.h>

namespace corvane::tlb {

bool ParseGuid(std::string_view text, GUID& out) noexcept
{
    // The braces may be left out.
    if (text.size() == kGuidTextLength - 2) {
        // Only the length decides this branch; ParseGuidText still judges the characters
        // themselves.
        char braced[kGuidTextLength];
        braced[0] = '{';
        text.copy(braced + 1, text.size());
        braced[kGuidTextLength - 1] = '}';
        return ParseGuidText(std::string_view(braced, kGuidTextLength), out);
    }
    return ParseGuidText(text, out);
}

std::string FormatGuid(const GUID& guid)
{
    std::string text(kGuidTextLength, '\0');
    FormatGuidText(guid, text.data());
    return text;
}

} // namespace corvane::tlb
