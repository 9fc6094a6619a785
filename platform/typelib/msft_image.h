// A compiled type library held in memory and checked once on load: every
// offset and length it follows afterwards lies inside the image.
#pragma once

#include "formats/msft_format.h"
#include "platform/resources/byte_buffer.h"

#include <corvane/platform/typelib.h>

#include <string_view>

namespace corvane::detail {

// Where one function's record and side tables sit, as file offsets.
struct FunctionRef {
    std::size_t record = 0;
    std::uint32_t recordSize = 0;
    MEMBERID memberId = 0;
    std::uint32_t nameOffset = 0;
};

class MsftImage {
public:
    // Takes the bytes and checks the whole structure; TYPE_E_CANTLOADLIBRARY
    // for anything malformed. Bytes known to have passed the whole check
    // before (`checkedBefore`) have only their header read.
    HRESULT Load(ByteBuffer bytes, bool checkedBefore = false) noexcept;

    // Reads inside the image (0 for anything outside, which checked paths never ask for).
    std::uint32_t U32(std::size_t at) const noexcept;
    std::uint16_t U16(std::size_t at) const noexcept;

    std::uint32_t TypeCount() const noexcept { return typeCount_; }
    // File offset of TypeInfoBase `index`.
    std::size_t TypeInfo(std::uint32_t index) const noexcept;
    // Index of the typeinfo at typeinfo-segment offset `href`, if it is one.
    bool TypeIndexOfHref(std::uint32_t href, std::uint32_t& index) const noexcept;
    TYPEKIND KindOf(std::uint32_t index) const noexcept;

    // Entries of the name, string and GUID segments by their segment offsets
    // (-1 is "none": an empty view, GUID_NULL).
    std::string_view Name(std::uint32_t offset) const noexcept;
    std::string_view String(std::uint32_t offset) const noexcept;
    GUID Guid(std::uint32_t offset) const noexcept;

    // Functions of typeinfo `index`; `function` below its function count.
    std::uint32_t FunctionCount(std::uint32_t index) const noexcept;
    FunctionRef Function(std::uint32_t index, std::uint32_t function) const noexcept;
    // The reference-table record of implemented interface `implIndex` of a coclass (file offset).
    bool ImplRecord(std::uint32_t index, std::uint32_t implIndex, std::size_t& record) const noexcept;
    // GUID of the type an impinfo names.
    GUID ImportedGuid(std::uint32_t impinfoOffset) const noexcept;

    std::size_t SegmentStart(msft::Segment s) const noexcept { return segments_[s].offset; }
    std::size_t SegmentLength(msft::Segment s) const noexcept { return segments_[s].length; }

    // A reference to a typeinfo of this library or to an impinfo, inside the image.
    bool ValidHref(std::uint32_t href) const noexcept;

    // Depth of a data type's chain of typedescs (1 for an inline type).
    std::uint32_t TypeDepth(std::uint32_t dataType) const noexcept;

    // Type descriptions nest at most this deep.
    static constexpr std::uint32_t kMaxTypeDepth = 16;

private:
    struct SegmentSpan {
        std::size_t offset = 0;
        std::size_t length = 0;
    };

    bool Inside(std::size_t at, std::size_t length) const noexcept;
    bool SegmentEntry(msft::Segment s, std::uint32_t offset, std::size_t length) const noexcept;
    bool ValidName(std::uint32_t offset) const noexcept;
    bool ValidOptionalString(std::uint32_t offset) const noexcept;
    bool ValidGuid(std::uint32_t offset) const noexcept;
    bool ValidDataType(std::uint32_t dataType) const noexcept;
    bool ValidateHeader() noexcept;
    bool ValidateTypeInfo(std::uint32_t index) const noexcept;
    bool ValidateMembers(std::uint32_t index) const noexcept;
    bool ValidateImplTypes(std::uint32_t index) const noexcept;

    ByteBuffer bytes_;
    std::size_t size_ = 0;
    const BYTE* data_ = nullptr;
    std::uint32_t typeCount_ = 0;
    std::size_t typeOffsetsAt_ = 0;
    SegmentSpan segments_[msft::kSegmentCount];
};

} // namespace corvane::detail
