#include "properties/timing/timing_catalog.h"

#include <array>

namespace corvane::properties {
namespace {

// A duration: a default text, status 0; `parse` says whether the constructor
// fills in the milliseconds of the default at once.
constexpr CatalogRow Duration(const OLECHAR* key, const OLECHAR* text, bool parse, LONG name, LONG description,
                              ULONG help, LONG category) noexcept
{
    return {.keyName = key,
            .valueType = VT_BSTR,
            .defaultText = text,
            .status = 0,
            .displayNameId = name,
            .descriptionId = description,
            .helpContext = help,
            .categoryId = category,
            .parseDefault = parse};
}

// A switch: VARIANT_FALSE by default, with the base's two built-in choices.
constexpr CatalogRow Switch(const OLECHAR* key, BYTE status, LONG name, LONG description, ULONG help, LONG category,
                            bool classFlag = false) noexcept
{
    return {.keyName = key,
            .valueType = VT_BOOL,
            .defaultNumber = 0,
            .status = status,
            .displayNameId = name,
            .descriptionId = description,
            .helpContext = help,
            .categoryId = category,
            .classFlag = classFlag};
}

// A redundancy setting of category 331 without a help context: a VT_UI4
// number or a VT_BOOL switch, 0 by default.
constexpr CatalogRow Redundancy(const OLECHAR* key, VARTYPE type, LONG name, LONG description,
                                std::span<const ChoiceRow> choices = {}) noexcept
{
    return {.keyName = key,
            .valueType = type,
            .defaultNumber = 0,
            .status = 0,
            .displayNameId = name,
            .descriptionId = description,
            .helpContext = 0,
            .categoryId = 331,
            .choices = choices};
}

// The captions of "False" and "True"; the second value is the number 1.
constexpr ChoiceRow kWritesAppliedToChoices[] = {{344, 0}, {345, 1}};

// In the order of TimingClass.
constexpr std::array kTimingCatalog = {
    Duration(u"Timeout", u"1", true, 51, 52, 1106, 116),
    Duration(u"PrimaryPollRate", u"5", true, 31, 32, 1125, 116),
    Duration(u"SecondaryPollRate", u"5:00", true, 53, 54, 1126, 116),
    Duration(u"Phase", u"00", true, 29, 30, 1124, 116),
    Duration(u"PollRate", u"1", false, 241, 242, 1125, 0),
    Duration(u"AccessTime", u"5:00", false, 244, 243, 1176, 0),
    Duration(u"ConnectTimeout", u"1", true, 318, 319, 1112, 116),
    Duration(u"ReconnectTimer", u"0", true, 316, 317, 1113, 116),
    Duration(u"HeartbeatTimer", u"2:00", false, 335, 334, 0, 331),
    Redundancy(u"RedundancyType", VT_UI4, 337, 336),
    Redundancy(u"MasterAccessPath", VT_UI4, 342, 343),
    Redundancy(u"CableRedundant", VT_BOOL, 330, 329),
    Redundancy(u"CollectDataNoMaster", VT_BOOL, 333, 332),
    Redundancy(u"WritesAppliedTo", VT_BOOL, 339, 338, kWritesAppliedToChoices),
    Switch(u"ConfigurationOnly", 0, 20, 33, 0, 116, true),
    Switch(u"Shared", 129, 49, 50, 0, 362),
    Switch(u"SimulationMode", 0, 11, 10, 1103, 116),
    Switch(u"UseSecondaryPollRate", 0, 57, 58, 1127, 116),
    Switch(u"DisableOutputs", 0, 246, 245, 1179, 0),
    Switch(u"Enabled", 0, 23, 24, 1014, 99),
    Switch(u"ScanPlcVariables", 0, 209, 210, 1110, 0),
    Switch(u"LatchData", 0, 248, 247, 1178, 0),
};
static_assert(kTimingCatalog.size() == static_cast<std::size_t>(TimingClass::LatchData) + 1);

} // namespace

const CatalogRow& CatalogRowOf(TimingClass entry) noexcept
{
    return kTimingCatalog[static_cast<std::size_t>(entry)];
}

} // namespace corvane::properties
