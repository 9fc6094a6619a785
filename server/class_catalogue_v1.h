// The version-1 catalogue: the first 13 rows of the version-2 catalogue
// under class identifiers of their own, and the identity of the version-1
// type library and module. Coclass names, key names, ProgIDs, script ids and
// interfaces are those of the same version-2 rows.
#pragma once

#include "server/class_catalogue_v2.h"
#include "server/class_identity.h"

#include <corvane/platform/guid_text.h>

#include <iterator>

namespace corvane::server::v1 {

// A version-2 row under the version-1 class identifier (and the spelling
// its script gives it, when that differs).
constexpr ClassIdentity WithIdentifier(const ClassIdentity& row, GUID clsid, std::string_view scriptClsid = {}) noexcept
{
    // The copy carries over each field that is not replaced below. The IpAddress row, for example,
    // keeps script id 107, its interface identifier and MarkerMembers::IpAddressGetter, so a
    // change to one of those in the version-2 row changes version 1 as well.
    ClassIdentity identity = row;
    identity.clsid = clsid;
    // Assigned even when the argument was left out, so that a spelling set in a version-2 row,
    // which belongs to the version-2 identifier, cannot slip through with the copy. The view does
    // not own its text; pass a string literal or other storage that lives as long as the row.
    identity.scriptClsid = scriptClsid;
    return identity;
}

// 1
inline constexpr ClassIdentity kCorvaneNameProperty =
    WithIdentifier(v2::kCorvaneNameProperty, GuidFromText("{84C34F47-4E83-44DD-9BEE-C4DCE61F22EB}"));
// 2
inline constexpr ClassIdentity kCorvaneTimeoutProperty =
    WithIdentifier(v2::kCorvaneTimeoutProperty, GuidFromText("{65BF493D-6CDF-444C-A692-781A7C33B912}"));
// 3
inline constexpr ClassIdentity kCorvaneRetryProperty =
    WithIdentifier(v2::kCorvaneRetryProperty, GuidFromText("{A01379E2-A4E7-4159-BBD4-5CFEECE7553F}"));
// 4
inline constexpr ClassIdentity kCorvanePortNameProperty =
    WithIdentifier(v2::kCorvanePortNameProperty, GuidFromText("{CDBFCE8D-BE35-488E-8942-D2D06E5F87AC}"));
// 5
inline constexpr ClassIdentity kCorvanePriorityProperty =
    WithIdentifier(v2::kCorvanePriorityProperty, GuidFromText("{7D077479-F6E4-4F8E-9CBE-6E366920B214}"));
// 6
inline constexpr ClassIdentity kCorvaneIpAddressProperty =
    WithIdentifier(v2::kCorvaneIpAddressProperty, GuidFromText("{4C2C55A7-6E36-4012-8B02-2A7B962CE717}"));
// 7
inline constexpr ClassIdentity kCorvaneConfigurationOnlyProperty =
    WithIdentifier(v2::kCorvaneConfigurationOnlyProperty, GuidFromText("{022DC548-2099-4A77-90BE-591E24646E7F}"));
// 8
inline constexpr ClassIdentity kCorvaneDistributionProperty =
    WithIdentifier(v2::kCorvaneDistributionProperty, GuidFromText("{696BED02-9077-485C-A8D8-D1931DDA8388}"));
// 9
inline constexpr ClassIdentity kCorvaneSamplingPlanProperty =
    WithIdentifier(v2::kCorvaneSamplingPlanProperty, GuidFromText("{87A25808-5948-449C-A4D6-92056340A853}"));
// 10
inline constexpr ClassIdentity kCorvaneDispatchProperty =
    WithIdentifier(v2::kCorvaneDispatchProperty, GuidFromText("{F75B2397-707E-4AE7-BFE7-1E334B80A6F6}"));
// 11
inline constexpr ClassIdentity kCorvaneSharedProperty =
    WithIdentifier(v2::kCorvaneSharedProperty, GuidFromText("{F018AC46-3F0D-41BF-9A67-029C84EF40A4}"));
// 12: its script writes the fourth group in lower case.
inline constexpr ClassIdentity kCorvaneSimulationModeProperty =
    WithIdentifier(v2::kCorvaneSimulationModeProperty, GuidFromText("{C9BEE2A3-CEE5-4B4B-85DB-92CD28A644B1}"),
                   "{C9BEE2A3-CEE5-4b4b-85DB-92CD28A644B1}");
// 13
inline constexpr ClassIdentity kCorvaneIPPortProperty =
    WithIdentifier(v2::kCorvaneIPPortProperty, GuidFromText("{BB286121-6372-4AD7-B75A-23A2D90E12CD}"));

// Holds the addresses of the version-1 rows above, in the order of the first 13 entries of
// v2::kClasses. The order is written out here and not taken from there, so a reordering in version
// 2 does not reach this list and has to be repeated by hand if the two are to stay in step.
inline constexpr const ClassIdentity* kClasses[] = {
    &kCorvaneNameProperty,
    &kCorvaneTimeoutProperty,
    &kCorvaneRetryProperty,
    &kCorvanePortNameProperty,
    &kCorvanePriorityProperty,
    &kCorvaneIpAddressProperty,
    &kCorvaneConfigurationOnlyProperty,
    &kCorvaneDistributionProperty,
    &kCorvaneSamplingPlanProperty,
    &kCorvaneDispatchProperty,
    &kCorvaneSharedProperty,
    &kCorvaneSimulationModeProperty,
    &kCorvaneIPPortProperty,
};

// Shares its name, file name and project name with the version-2 library; the libid and version
// numbers tell them apart. The classes field takes this namespace's kClasses, not the version-2
// list. typeLibraryDeferredRow is 0 because neither the connect time-out nor the reconnect timer,
// the pair that version 2 puts in another order, is among these 13 rows. The version record's
// language, 0x1009, differs from both the resource language and the 0409 that begins the string
// block, so none of the three can be derived from another. versionText pads each part to five
// digits: 359 becomes 00359.
inline constexpr LibraryIdentity kLibrary{
    .name = "CORVANEPROPERTIESLib",
    .libid = GuidFromText("{44F3763A-496D-45CB-8D82-93D5FA075F5A}"),
    .majorVersion = 1,
    .minorVersion = 0,
    .helpString = "CorvaneProperties 1.0 Type Library",
    .classes = kClasses,
    .typeLibraryDeferredRow = 0,
    .version =
        {
            .fileVersion = {1, 0, 359, 1},
            .versionText = "00001.00000.00359.00001",
            .language = 0x1009,
            .stringBlock = "040904b0",
            .fileName = "CorvaneProperties.dll",
        },
    .resourceLanguage = 0x0409,
    .projectNameStringId = 100,
    .projectName = "CorvaneProperties",
};

// Stops the build when an entry is added or dropped without this number being changed. It counts
// entries only: a row listed twice in place of another, or two rows swapped, still gives 13.
static_assert(std::size(kClasses) == 13);

} // namespace corvane::server::v1
