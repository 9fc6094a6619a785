// The operator-interface platforms a configuration is made for: the codes of
// host setting 5 (single bits, so that a platform mask can name a set of
// them; 0 is stand-alone) and the names under which they are shown and stored.
#pragma once

#include <corvane/platform/types.h>

namespace corvane::core {

struct HmiPlatform {
    BYTE code;
    const OLECHAR* name;
};

// In the order of the HMI platform property's choices.
inline constexpr HmiPlatform kHmiPlatforms[] = {
    {0, u"StandAlone"},
    {1, u"uLex"},
    {2, u"NORTHGLASS"},
    {4, u"FieldStudio"},
};

} // namespace corvane::core
