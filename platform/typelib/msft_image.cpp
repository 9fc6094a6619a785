#include "platform/typelib/msft_image.h"

#include "formats/rsrc_format.h"

namespace corvane::detail {

using namespace corvane::msft;

namespace {
constexpr std::uint32_t kNone = 0xFFFFFFFFu;
constexpr std::uint32_t kHrefKindMask = 3;
} // namespace

std::uint32_t MsftImage::U32(std::size_t at) const noexcept
{
    return Inside(at, 4) ? rsrc::LoadU32(data_ + at) : 0;
}

std::uint16_t MsftImage::U16(std::size_t at) const noexcept
{
    return Inside(at, 2) ? rsrc::LoadU16(data_ + at) : 0;
}

bool MsftImage::Inside(std::size_t at, std::size_t length) const noexcept
{
    return at <= size_ && length <= size_ - at;
}

bool MsftImage::SegmentEntry(Segment s, std::uint32_t offset, std::size_t length) const noexcept
{
    const SegmentSpan& span = segments_[s];
    return offset < span.length && length <= span.length - offset;
}

std::size_t MsftImage::TypeInfo(std::uint32_t index) const noexcept
{
    return segments_[kSegTypeInfo].offset + static_cast<std::size_t>(index) * kTypeInfoSize;
}

bool MsftImage::TypeIndexOfHref(std::uint32_t href, std::uint32_t& index) const noexcept
{
    if ((href & kHrefKindMask) != 0 || href % kTypeInfoSize != 0 || href / kTypeInfoSize >= typeCount_) {
        return false;
    }
    index = static_cast<std::uint32_t>(href / kTypeInfoSize);
    return true;
}

TYPEKIND MsftImage::KindOf(std::uint32_t index) const noexcept
{
    return static_cast<TYPEKIND>(U32(TypeInfo(index) + kTiTypeKind) & kTypeKindMask);
}

std::string_view MsftImage::Name(std::uint32_t offset) const noexcept
{
    if (!ValidName(offset)) {
        return {};
    }
    const std::size_t at = segments_[kSegName].offset + offset;
    const std::size_t length = U32(at + 8) & 0xFF;
    return {reinterpret_cast<const char*>(data_ + at + kNameEntryFixedSize), length};
}

std::string_view MsftImage::String(std::uint32_t offset) const noexcept
{
    if (offset == kNone || !SegmentEntry(kSegString, offset, 2)) {
        return {};
    }
    const std::size_t at = segments_[kSegString].offset + offset;
    const std::size_t length = U16(at);
    if (!SegmentEntry(kSegString, offset, 2 + length)) {
        return {};
    }
    return {reinterpret_cast<const char*>(data_ + at + 2), length};
}

GUID MsftImage::Guid(std::uint32_t offset) const noexcept
{
    GUID guid = GUID_NULL;
    if (offset == kNone || !ValidGuid(offset)) {
        return guid;
    }
    const std::size_t at = segments_[kSegGuid].offset + offset;
    guid.Data1 = U32(at);
    guid.Data2 = U16(at + 4);
    guid.Data3 = U16(at + 6);
    for (std::size_t i = 0; i < 8; ++i) {
        guid.Data4[i] = data_[at + 8 + i];
    }
    return guid;
}

std::uint32_t MsftImage::FunctionCount(std::uint32_t index) const noexcept
{
    return U32(TypeInfo(index) + kTiElementCount) & 0xFFFF;
}

FunctionRef MsftImage::Function(std::uint32_t index, std::uint32_t function) const noexcept
{
    const std::size_t block = U32(TypeInfo(index) + kTiMemOffset);
    const std::uint32_t elements = U32(TypeInfo(index) + kTiElementCount);
    const std::size_t members = (elements & 0xFFFF) + (elements >> 16);
    const std::size_t records = block + 4;
    const std::size_t tables = records + U32(block);
    FunctionRef ref;
    const std::size_t at = 4 * static_cast<std::size_t>(function);
    ref.memberId = static_cast<MEMBERID>(U32(tables + at));
    ref.nameOffset = U32(tables + 4 * members + at);
    ref.record = records + U32(tables + 8 * members + at);
    ref.recordSize = U32(ref.record + kFrInfo) & 0xFFFF;
    return ref;
}

bool MsftImage::ImplRecord(std::uint32_t index, std::uint32_t implIndex, std::size_t& record) const noexcept
{
    std::uint32_t offset = U32(TypeInfo(index) + kTiDataType1);
    for (std::uint32_t i = 0; i < implIndex && offset != kNone; ++i) {
        offset = U32(segments_[kSegRefTable].offset + offset + 12);
    }
    if (offset == kNone || !SegmentEntry(kSegRefTable, offset, kRefRecordSize)) {
        return false;
    }
    record = segments_[kSegRefTable].offset + offset;
    return true;
}

GUID MsftImage::ImportedGuid(std::uint32_t impinfoOffset) const noexcept
{
    return Guid(U32(segments_[kSegImpInfo].offset + impinfoOffset + 8));
}

std::uint32_t MsftImage::TypeDepth(std::uint32_t dataType) const noexcept
{
    std::uint32_t depth = 1;
    while ((dataType & kInlineType) == 0 && depth <= kMaxTypeDepth) {
        const std::size_t at = segments_[kSegTypeDesc].offset + dataType;
        const std::uint32_t vt = U32(at) & 0xFFFF;
        if (vt != VT_PTR && vt != VT_SAFEARRAY) {
            break;
        }
        dataType = U32(at + 4);
        ++depth;
    }
    return depth;
}

bool MsftImage::ValidName(std::uint32_t offset) const noexcept
{
    if (!SegmentEntry(kSegName, offset, kNameEntryFixedSize)) {
        return false;
    }
    const std::size_t length = U32(segments_[kSegName].offset + offset + 8) & 0xFF;
    return SegmentEntry(kSegName, offset, kNameEntryFixedSize + length);
}

bool MsftImage::ValidOptionalString(std::uint32_t offset) const noexcept
{
    if (offset == kNone) {
        return true;
    }
    return SegmentEntry(kSegString, offset, 2) &&
           SegmentEntry(kSegString, offset, 2 + static_cast<std::size_t>(U16(segments_[kSegString].offset + offset)));
}

bool MsftImage::ValidGuid(std::uint32_t offset) const noexcept
{
    return SegmentEntry(kSegGuid, offset, kGuidEntrySize);
}

bool MsftImage::ValidDataType(std::uint32_t dataType) const noexcept
{
    for (std::uint32_t depth = 0; depth < kMaxTypeDepth; ++depth) {
        if ((dataType & kInlineType) != 0) {
            return true;
        }
        if (!SegmentEntry(kSegTypeDesc, dataType, kTypeDescSize) || dataType % 4 != 0) {
            return false;
        }
        const std::size_t at = segments_[kSegTypeDesc].offset + dataType;
        const std::uint32_t vt = U32(at) & 0xFFFF;
        if (vt == VT_USERDEFINED) {
            return ValidHref(U32(at + 4));
        }
        if (vt != VT_PTR && vt != VT_SAFEARRAY) {
            return false; // arrays of fixed size are not served
        }
        dataType = U32(at + 4);
    }
    return false;
}

bool MsftImage::ValidHref(std::uint32_t href) const noexcept
{
    std::uint32_t index = 0;
    if (TypeIndexOfHref(href, index)) {
        return true;
    }
    if ((href & kHrefKindMask) != kHrefImportTag) {
        return false;
    }
    const std::uint32_t impinfo = href & ~kHrefKindMask;
    return SegmentEntry(kSegImpInfo, impinfo, kImpInfoSize) &&
           ValidGuid(U32(segments_[kSegImpInfo].offset + impinfo + 8)) &&
           SegmentEntry(kSegImpFiles, U32(segments_[kSegImpInfo].offset + impinfo + 4), kImpFileFixedSize);
}

bool MsftImage::ValidateHeader() noexcept
{
    if (size_ < kHeaderSize || U32(kHdrMagic) != kMagic || U32(kHdrVersionTag) != kFormatVersion ||
        (U32(kHdrVarFlags) & kVarFlagsSysKindMask) > kLastSysKind) {
        return false;
    }
    typeCount_ = U32(kHdrTypeInfoCount);
    typeOffsetsAt_ = kHeaderSize + ((U32(kHdrVarFlags) & kVarFlagsHelpDll) != 0 ? 4 : 0);
    if (typeOffsetsAt_ > size_ || typeCount_ > (size_ - typeOffsetsAt_) / 4) {
        return false;
    }
    const std::size_t directory = typeOffsetsAt_ + 4 * static_cast<std::size_t>(typeCount_);
    if (!Inside(directory, kSegmentCount * kSegmentEntrySize)) {
        return false;
    }
    for (std::size_t s = 0; s < kSegmentCount; ++s) {
        const std::uint32_t offset = U32(directory + s * kSegmentEntrySize);
        const std::uint32_t length = U32(directory + s * kSegmentEntrySize + 4);
        if (offset == kNone) {
            segments_[s] = {};
            continue;
        }
        if (!Inside(offset, length)) {
            return false;
        }
        segments_[s] = {offset, length};
    }
    if (segments_[kSegTypeInfo].length / kTypeInfoSize < typeCount_) {
        return false;
    }
    for (std::uint32_t i = 0; i < typeCount_; ++i) {
        if (U32(typeOffsetsAt_ + 4 * static_cast<std::size_t>(i)) != i * kTypeInfoSize) {
            return false;
        }
    }
    return ValidGuid(U32(kHdrPosGuid)) && ValidName(U32(kHdrName)) && ValidOptionalString(U32(kHdrHelpString)) &&
           ValidOptionalString(U32(kHdrHelpFile));
}

bool MsftImage::ValidateMembers(std::uint32_t index) const noexcept
{
    const std::size_t base = TypeInfo(index);
    const std::uint32_t block = U32(base + kTiMemOffset);
    const std::uint32_t elements = U32(base + kTiElementCount);
    // Compilers mark a type without members by -1 or by the file's size.
    if (block == kNone || (block == size_ && elements == 0)) {
        return elements == 0;
    }
    if (!Inside(block, 4)) {
        return false;
    }
    // Variables are counted in the side tables but not served, so only their count is checked.
    const std::size_t members = (elements & 0xFFFF) + (elements >> 16);
    const std::size_t records = static_cast<std::size_t>(block) + 4;
    const std::size_t recordBytes = U32(block);
    if (!Inside(records, recordBytes) || !Inside(records + recordBytes, std::size_t{12} * members)) {
        return false;
    }
    for (std::uint32_t f = 0; f < (elements & 0xFFFF); ++f) {
        const FunctionRef ref = Function(index, f);
        const std::size_t offset = ref.record - records;
        const std::size_t args = static_cast<std::uint16_t>(U16(ref.record + kFrArgCount));
        if (offset > recordBytes || ref.recordSize > recordBytes - offset ||
            ref.recordSize < kFuncRecordFixedSize + kParameterInfoSize * args || !ValidName(ref.nameOffset) ||
            !ValidDataType(U32(ref.record + kFrDataType))) {
            return false;
        }
        const std::size_t optionalInts = (ref.recordSize - kFuncRecordFixedSize - kParameterInfoSize * args) / 4;
        if (optionalInts > kOptHelpString && !ValidOptionalString(U32(ref.record + kFrOptional + 4 * kOptHelpString))) {
            return false;
        }
        const std::size_t params = ref.record + ref.recordSize - kParameterInfoSize * args;
        for (std::size_t p = 0; p < args; ++p) {
            const std::size_t at = params + p * kParameterInfoSize;
            const std::uint32_t name = U32(at + 4);
            if (!ValidDataType(U32(at)) || (name != kNone && !ValidName(name))) {
                return false;
            }
        }
    }
    return true;
}

bool MsftImage::ValidateImplTypes(std::uint32_t index) const noexcept
{
    const std::size_t base = TypeInfo(index);
    const std::uint16_t count = U16(base + kTiImplTypeCount);
    if (KindOf(index) == TKIND_COCLASS) {
        // The chain must hold exactly the counted records, each inside the table.
        std::uint32_t offset = U32(base + kTiDataType1);
        for (std::uint32_t i = 0; i < count; ++i) {
            if (offset == kNone || offset % 4 != 0 || !SegmentEntry(kSegRefTable, offset, kRefRecordSize)) {
                return false;
            }
            const std::size_t at = segments_[kSegRefTable].offset + offset;
            if (!ValidHref(U32(at))) {
                return false;
            }
            offset = U32(at + 12);
        }
        return true;
    }
    return count == 0 || (count == 1 && ValidHref(U32(base + kTiDataType1)));
}

bool MsftImage::ValidateTypeInfo(std::uint32_t index) const noexcept
{
    const std::size_t base = TypeInfo(index);
    const std::uint32_t kind = U32(base + kTiTypeKind) & kTypeKindMask;
    if (kind >= TKIND_MAX || !ValidName(U32(base + kTiName)) || !ValidOptionalString(U32(base + kTiDocString))) {
        return false;
    }
    const std::uint32_t guid = U32(base + kTiPosGuid);
    return (guid == kNone || ValidGuid(guid)) && ValidateImplTypes(index) && ValidateMembers(index);
}

HRESULT MsftImage::Load(ByteBuffer bytes, bool checkedBefore) noexcept
{
    bytes_ = std::move(bytes);
    data_ = bytes_.data();
    size_ = bytes_.size();
    // The header also sets up the segments every read goes through.
    if (!ValidateHeader()) {
        return TYPE_E_CANTLOADLIBRARY;
    }
    if (checkedBefore) {
        return S_OK;
    }
    for (std::uint32_t i = 0; i < typeCount_; ++i) {
        if (!ValidateTypeInfo(i)) {
            return TYPE_E_CANTLOADLIBRARY;
        }
    }
    return S_OK;
}

} // namespace corvane::detail
