// The shape of the identity tables: what a class, its type library and its
// module are called and numbered. Each build has one catalogue of this shape
// (class_catalogue_v2.h); the module's class table, the registry scripts and
// the type library are all derived from it.
#pragma once

#include <corvane/platform/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace corvane::server {

// What the marker interface of a class declares beyond IUnknown.
enum class MarkerMembers : std::uint8_t {
    None,
    // property-get IpAddress([out, retval] ULONG* pVal), member id 0x60010000
    IpAddressGetter,
};

struct ClassIdentity {
    std::string_view className; // the coclass; the description is className + " Class"
    std::string_view keyName;   // the key name of the class's assignment text
    GUID clsid;
    std::string_view progId; // version-independent; the registered one adds "." and the version digit
    UINT scriptId;           // REGISTRY resource id
    std::string_view interfaceName;
    GUID iid;
    // Help string of the interface; empty means interfaceName + " Interface".
    std::string_view interfaceHelp = {};
    MarkerMembers markerMembers = MarkerMembers::None;
    // The CLSID as the class's registry script writes it; empty means the
    // canonical upper-case text. Key names compare without regard to case,
    // so any spelling registers the same key.
    std::string_view scriptClsid = {};
};

// The version resource of a module.
struct VersionRecord {
    std::uint16_t fileVersion[4]; // major, minor, build, revision; also the product version
    std::string_view versionText; // as the string block writes it
    std::uint16_t language;
    std::string_view stringBlock; // "040904b0": language and code page of the strings
    std::string_view fileName;
};

struct LibraryIdentity {
    std::string_view name;
    GUID libid;
    std::uint16_t majorVersion;
    std::uint16_t minorVersion;
    std::string_view helpString;
    // Every class of the build, in class-table (and registration) order.
    std::span<const ClassIdentity* const> classes;
    // 1-based row whose coclass and interface pair the type library places
    // after the pair of the following row; 0 when the order is the table's.
    std::size_t typeLibraryDeferredRow;
    VersionRecord version;
    std::uint16_t resourceLanguage; // of every resource but the version record
    UINT projectNameStringId;
    std::string_view projectName;
};

} // namespace corvane::server
