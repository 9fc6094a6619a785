// Constants of the compiled type-library format ("MSFT"), shared by the
// build-time writer and the platform's reader. All fields are little-endian
// 32-bit integers unless said otherwise.
#pragma once

#include <cstddef>
#include <cstdint>

namespace corvane::msft {

inline constexpr std::uint32_t kMagic = 0x5446534D; // "MSFT"
inline constexpr std::uint32_t kFormatVersion = 0x00010002;
inline constexpr std::size_t kHeaderSize = 0x54;

// Header fields, by byte offset.
enum HeaderField : std::size_t {
    kHdrMagic = 0x00,
    kHdrVersionTag = 0x04,
    kHdrPosGuid = 0x08,
    kHdrLcid = 0x0C,
    kHdrLcid2 = 0x10,
    kHdrVarFlags = 0x14,
    kHdrVersion = 0x18,
    kHdrFlags = 0x1C,
    kHdrTypeInfoCount = 0x20,
    kHdrHelpString = 0x24,
    kHdrHelpStringContext = 0x28,
    kHdrHelpContext = 0x2C,
    kHdrNameCount = 0x30,
    kHdrNameChars = 0x34,
    kHdrName = 0x38,
    kHdrHelpFile = 0x3C,
    kHdrCustomData = 0x40,
    kHdrReserved44 = 0x44,
    kHdrReserved48 = 0x48,
    kHdrDispatchPos = 0x4C,
    kHdrImportCount = 0x50,
};

inline constexpr std::uint32_t kVarFlagsSysKindMask = 0x0F;
// The largest system kind there is (64-bit); the field may hold no other.
inline constexpr std::uint32_t kLastSysKind = 3;
inline constexpr std::uint32_t kVarFlagsAlways = 0x40;
inline constexpr std::uint32_t kVarFlagsHelpFile = 0x10;
inline constexpr std::uint32_t kVarFlagsHelpDll = 0x100;

enum Segment : std::size_t {
    kSegTypeInfo = 0,
    kSegImpInfo = 1,
    kSegImpFiles = 2,
    kSegRefTable = 3,
    kSegGuidHash = 4,
    kSegGuid = 5,
    kSegNameHash = 6,
    kSegName = 7,
    kSegString = 8,
    kSegTypeDesc = 9,
    kSegArrayDesc = 10,
    kSegCustData = 11,
    kSegCustDataGuid = 12,
    kSegUnknown13 = 13,
    kSegUnknown14 = 14,
    kSegmentCount = 15,
};
inline constexpr std::size_t kSegmentEntrySize = 16; // offset, length, -1, 0x0F
inline constexpr std::uint32_t kSegmentReserved0C = 0x0F;

inline constexpr std::size_t kGuidHashSize = 0x80;
inline constexpr std::size_t kNameHashSize = 0x200;

// TypeInfoBase: 0x64 bytes in the typeinfo segment.
inline constexpr std::size_t kTypeInfoSize = 0x64;
enum TypeInfoField : std::size_t {
    kTiTypeKind = 0x00,
    kTiMemOffset = 0x04, // -1 or the file's size without members
    kTiRes2 = 0x08,      // two counters, -1 or 0 without members; not needed to read
    kTiRes3 = 0x0C,
    kTiRes4 = 0x10,
    kTiRes5 = 0x14,
    kTiElementCount = 0x18,
    kTiPosGuid = 0x2C,
    kTiFlags = 0x30,
    kTiName = 0x34,
    kTiVersion = 0x38,
    kTiDocString = 0x3C,
    kTiHelpStringContext = 0x40,
    kTiHelpContext = 0x44,
    kTiCustomData = 0x48,
    kTiImplTypeCount = 0x4C, // int16
    kTiVftSize = 0x4E,       // int16
    kTiSize = 0x50,
    kTiDataType1 = 0x54,
    kTiDataType2 = 0x58,
    kTiRes18 = 0x5C,
    kTiRes19 = 0x60,
};
inline constexpr std::uint32_t kTypeKindMask = 0x0F;
inline constexpr unsigned kTypeKindAlignmentShift = 11;
inline constexpr std::uint32_t kTypeKindAlignmentMask = 0x1F;

inline constexpr std::size_t kImpInfoSize = 12; // flags, impfile offset, GUID offset
inline constexpr std::uint32_t kImpInfoIsGuid = 0x00010000;
inline constexpr unsigned kImpInfoTypeKindShift = 24;
inline constexpr std::size_t kImpFileFixedSize = 14; // GUID offset, lcid, version, uint16 name size
inline constexpr std::size_t kRefRecordSize = 16;    // href, flags, custom data, next
inline constexpr std::size_t kGuidEntrySize = 24;    // GUID, hreftype, next
inline constexpr std::size_t kNameEntryFixedSize = 12;
inline constexpr std::size_t kTypeDescSize = 8;
inline constexpr std::uint8_t kPadByte = 0x57;
inline constexpr std::size_t kMinStringEntrySize = 8;

inline constexpr std::uint32_t kNameFlagsTypeInfo = 0x38;
inline constexpr std::uint32_t kNameFlagsMember = 0x10;

inline constexpr std::int32_t kHrefLibrary = -2;   // hreftype of the LIBID's GUID entry
inline constexpr std::int32_t kHrefImportLib = 2;  // hreftype of an imported library's GUID entry
inline constexpr std::uint32_t kHrefImportTag = 1; // low bits of an hreftype through an impinfo

// An inline data type: the top bit set, the VARTYPE in both halves.
inline constexpr std::uint32_t kInlineType = 0x80000000;
inline constexpr std::uint32_t InlineType(std::uint16_t vt) noexcept
{
    return kInlineType | static_cast<std::uint32_t>(vt) << 16 | vt;
}

// FuncRecord: fixed part, then optional ints, then one ParameterInfo per argument.
inline constexpr std::size_t kFuncRecordFixedSize = 24;
inline constexpr std::size_t kParameterInfoSize = 12;
enum FuncRecordField : std::size_t {
    kFrInfo = 0x00,
    kFrDataType = 0x04,
    kFrFlags = 0x08,
    kFrVtableOffset = 0x0C, // int16
    kFrFuncDescSize = 0x0E, // int16
    kFrFkccic = 0x10,
    kFrArgCount = 0x14,         // int16
    kFrOptionalArgCount = 0x16, // int16
    kFrOptional = 0x18,         // help context, help string, entry, -1, -1, help string context, ...
};
inline constexpr std::uint32_t kFkccicFuncKindMask = 0x7;
inline constexpr unsigned kFkccicInvokeKindShift = 3;
inline constexpr std::uint32_t kFkccicInvokeKindMask = 0xF;
inline constexpr unsigned kFkccicCallConvShift = 8;
inline constexpr std::uint32_t kFkccicCallConvMask = 0xF;
inline constexpr std::uint32_t kFkccicHasCustomData = 0x80;
inline constexpr std::uint32_t kFkccicHasDefaults = 0x1000;
inline constexpr std::uint32_t kFkccicNumericEntry = 0x2000;
inline constexpr std::uint32_t kFkccicHasRetval = 0x4000;
inline constexpr std::size_t kOptHelpString = 1; // index among the optional ints

// Sizes of a 32-bit FUNCDESC, ELEMDESC and TYPEDESC. A function record stores
// the memory its description takes: the FUNCDESC, one ELEMDESC per parameter
// and one TYPEDESC for each type a pointer points to.
inline constexpr std::uint32_t kFuncDescSize32 = 0x34;
inline constexpr std::uint32_t kElemDescSize32 = 0x10;
inline constexpr std::uint32_t kTypeDescSize32 = 0x08;

inline std::uint32_t NameHashBucket(std::uint32_t hash) noexcept
{
    return hash & 0x7F;
}

// The GUID hash: XOR of its eight 16-bit words, into 32 buckets.
inline std::uint32_t GuidHashBucket(const std::uint8_t* guidBytes) noexcept
{
    std::uint32_t hash = 0;
    for (std::size_t i = 0; i < 16; i += 2) {
        hash ^= static_cast<std::uint32_t>(guidBytes[i] | guidBytes[i + 1] << 8);
    }
    return hash & 0x1F;
}

} // namespace corvane::msft
