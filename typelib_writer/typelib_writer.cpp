// Compiles a LibraryModel into the MSFT format: header, typeinfo offsets,
// segment directory, the segments in directory order, then one member block
// per type that has functions.
#include "formats/msft_format.h"
#include "typelib_writer/ascii_case.h"
#include "typelib_writer/byte_writer.h"
#include "typelib_writer/typelib_model.h"

#include <corvane/platform/typelib.h>

#include <algorithm>
#include <array>
#include <map>
#include <new>
#include <optional>
#include <stdexcept>

namespace corvane::tlb {
namespace {

using namespace corvane::msft;

// Marks an absent offset or an empty hash bucket. Zero cannot serve, because it is the valid
// offset of a segment's first entry.
constexpr std::uint32_t kNone = 0xFFFFFFFFu;
constexpr std::size_t kMaxNameLength = 255;
// Both values end up in one word of the function record: BuildMemberBlock puts this one in the low
// bits and shifts kCallStd into its own field.
constexpr std::uint32_t kFuncPureVirtual = 1;
constexpr std::uint32_t kCallStd = 4;

// Thrown from any depth of the writer and caught in WriteTypeLibrary, where its text becomes
// WriteResult::error.
struct ModelError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

bool IsAscii(std::string_view text) noexcept
{
    // Without the cast, a byte such as 0xE9 would be negative where char is signed and would pass
    // the comparison.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Shifts the fields out in little-endian order whatever the host uses: Data1 0x00020430 becomes 30
// 04 02 00. Data4 is a byte array already and keeps its order.
std::array<std::uint8_t, 16> GuidBytes(const GUID& g)
{
    std::array<std::uint8_t, 16> b{};
    for (std::size_t i = 0; i < 4; ++i) {
        b[i] = static_cast<std::uint8_t>(g.Data1 >> (8 * i));
    }
    b[4] = static_cast<std::uint8_t>(g.Data2);
    b[5] = static_cast<std::uint8_t>(g.Data2 >> 8);
    b[6] = static_cast<std::uint8_t>(g.Data3);
    b[7] = static_cast<std::uint8_t>(g.Data3 >> 8);
    for (std::size_t i = 0; i < 8; ++i) {
        b[8 + i] = g.Data4[i];
    }
    return b;
}

// Major goes in the low half and minor in the high half, so 1.5 gives 0x00050001. The cast comes
// before the shift because a promoted int could overflow for a minor version of 0x8000 or more.
std::uint32_t Version(std::uint16_t major, std::uint16_t minor)
{
    return major | static_cast<std::uint32_t>(minor) << 16;
}

// Builds one library from one model. It holds the model by reference, so the model must outlive
// it, and its segments, hash heads and counters only ever grow, so each library needs a fresh
// instance.
class Writer {
public:
    // The hash sizes are in bytes, hence the division by 4 to get the number of bucket heads. All
    // buckets start empty, and every type gets a member block that stays empty if it has no
    // functions.
    explicit Writer(const LibraryModel& model)
        : model_(model), pointerSize_(model.sysKind == SYS_WIN64 ? 8u : 4u), guidHash_(kGuidHashSize / 4, kNone),
          nameHash_(kNameHashSize / 4, kNone), memberBlocks_(model.types.size())
    {
    }

    // Validation has to come first: the fill steps dereference FindType results without testing
    // them, relying on each base and implemented interface having been resolved here.
    std::vector<std::uint8_t> Write()
    {
        Validate();
        libGuid_ = AddGuid(model_.libid, static_cast<std::uint32_t>(kHrefLibrary));
        libName_ = AddName(model_.name, kNone, 0);
        libHelp_ = AddString(model_.helpString);
        // Every type gets its record and claims its name before any type is filled. A base or
        // coclass reference can then point forward, and a method that shares a type's name finds
        // the entry already owned by the type.
        for (std::size_t i = 0; i < model_.types.size(); ++i) {
            AddTypeInfoBase(i);
        }
        for (std::size_t i = 0; i < model_.types.size(); ++i) {
            const TypeModel& type = model_.types[i];
            if (type.kind == TypeKind::Interface) {
                FillInterface(i);
            } else {
                FillCoClass(i);
            }
        }
        return Assemble();
    }

private:
    // This offset is also how other records refer to a type of this library. It holds because the
    // typeinfo segment contains nothing but fixed-size records, appended in model order.
    std::uint32_t TypeInfoOffset(std::size_t index) const { return static_cast<std::uint32_t>(index * kTypeInfoSize); }

    ByteWriter& Seg(Segment s) { return segments_[s]; }

    // The index returned is also the position of the typeinfo record, so callers can turn it
    // straight into an offset.
    std::optional<std::size_t> FindType(std::string_view name) const
    {
        for (std::size_t i = 0; i < model_.types.size(); ++i) {
            if (SameName(model_.types[i].name, name)) {
                return i;
            }
        }
        return std::nullopt;
    }

    void CheckName(const std::string& name, const char* what) const
    {
        // AddName packs the length into the low byte of a shared word; a length of 256 would spill
        // into the flags beside it.
        if (name.empty() || name.size() > kMaxNameLength) {
            throw ModelError(std::string(what) + " name \"" + name + "\" must have 1 to 255 characters");
        }
        // Readers find names through the system's hash, which this writer
        // computes exactly for ASCII only.
        if (!IsAscii(name)) {
            throw ModelError(std::string(what) + " name \"" + name + "\" must be ASCII");
        }
    }

    // Checks names first and references second. Help strings, the import file name and the size
    // limits are checked later, at the point where they are written.
    void Validate()
    {
        CheckName(model_.name, "library");
        std::map<std::string, std::size_t> seen;
        for (const TypeModel& type : model_.types) {
            CheckName(type.name, "type");
            // The key is the folded name, so two types that differ only in case clash as well.
            if (!seen.emplace(FoldedKey(type.name), 0).second) {
                throw ModelError("type \"" + type.name + "\" is defined twice");
            }
            for (const FunctionModel& f : type.functions) {
                CheckName(f.name, "function");
                for (const ParameterModel& p : f.parameters) {
                    CheckName(p.name, "parameter");
                }
            }
        }
        for (std::size_t i = 0; i < model_.types.size(); ++i) {
            const TypeModel& type = model_.types[i];
            if (type.kind == TypeKind::CoClass) {
                if (!type.functions.empty()) {
                    throw ModelError("coclass \"" + type.name + "\" cannot have functions");
                }
                for (const ImplementedInterface& impl : type.interfaces) {
                    // The search covers the whole list, so a coclass may come before the
                    // interfaces it names.
                    const auto target = FindType(impl.interfaceName);
                    if (!target || model_.types[*target].kind != TypeKind::Interface) {
                        throw ModelError("coclass \"" + type.name + "\" names unknown interface \"" +
                                         impl.interfaceName + "\"");
                    }
                }
            } else if (type.kind == TypeKind::Interface) {
                (void)InheritedFunctions(i); // checks the chain of bases
            } else {
                throw ModelError("type \"" + type.name + "\" has an unsupported kind");
            }
        }
    }

    bool BaseIsImported(const TypeModel& type) const { return SameName(type.baseInterface, "IUnknown"); }

    // Methods of the bases of interface `index` (IUnknown's three at the root).
    std::uint32_t InheritedFunctions(std::size_t index) const
    {
        std::uint32_t total = 0;
        std::size_t current = index;
        for (std::size_t depth = 0;; ++depth) {
            const TypeModel& type = model_.types[current];
            // With n types, a chain without a cycle ends by depth n - 1. Going past n therefore
            // proves a loop, which would otherwise never end.
            if (depth > model_.types.size()) {
                throw ModelError("interface \"" + model_.types[index].name + "\" inherits from itself");
            }
            // Tested before the lookup, so a base called IUnknown means the imported one even if
            // the library defines a type of that name.
            if (BaseIsImported(type)) {
                return total + 3;
            }
            if (type.baseInterface.empty()) {
                return total;
            }
            const auto base = FindType(type.baseInterface);
            if (!base || model_.types[*base].kind != TypeKind::Interface) {
                throw ModelError("interface \"" + type.name + "\" has unknown base \"" + type.baseInterface + "\"");
            }
            current = *base;
            total += static_cast<std::uint32_t>(model_.types[current].functions.size());
        }
    }

    // Appends a 24-byte entry: the GUID, its hreftype and the link to the next entry in the
    // bucket. The new entry becomes the bucket's head and links to the old one: if entries 0 and
    // 24 share a bucket, the head is 24 and its link is 0. Equal GUIDs are not merged.
    std::uint32_t AddGuid(const GUID& guid, std::uint32_t hreftype)
    {
        const auto bytes = GuidBytes(guid);
        ByteWriter& seg = Seg(kSegGuid);
        const auto offset = static_cast<std::uint32_t>(seg.size());
        const std::uint32_t bucket = GuidHashBucket(bytes.data());
        seg.AppendBytes(bytes.data(), bytes.size());
        seg.AppendU32(hreftype);
        seg.AppendU32(guidHash_[bucket]);
        guidHash_[bucket] = offset;
        return offset;
    }

    // One entry per name (compared without regard to case); a later owner
    // only claims an entry that has none yet.
    std::uint32_t AddName(const std::string& name, std::uint32_t hreftype, std::uint32_t flags)
    {
        ByteWriter& seg = Seg(kSegName);
        const std::string key = FoldedKey(name);
        if (const auto found = names_.find(key); found != names_.end()) {
            // Parameter names and the library name arrive with kNone and leave the entry unowned.
            // The first type or method of that name then fills in its hreftype and flags; later
            // ones change nothing. The spelling stays that of the first use.
            if (seg.GetU32(found->second) == kNone && hreftype != kNone) {
                seg.PutU32(found->second, hreftype);
                seg.PutU32(found->second + 8, seg.GetU32(found->second + 8) | flags << 8);
            }
            return found->second;
        }
        // The hash depends on the system kind and the locale, the same two values Assemble puts in
        // the header. Only 16 bits are kept, as they share a word with the length and flags.
        const std::uint32_t hash =
            LHashValOfNameSysA(static_cast<SYSKIND>(model_.sysKind), model_.lcid, name.c_str()) & 0xFFFF;
        const std::uint32_t bucket = NameHashBucket(hash);
        const auto offset = static_cast<std::uint32_t>(seg.size());
        seg.AppendU32(hreftype);
        seg.AppendU32(nameHash_[bucket]);
        // Length in the low byte, flags in the next, hash in the high half: "Run" with no flags
        // and a hash of 0x1234 packs to 0x12340003.
        seg.AppendU32(static_cast<std::uint32_t>(name.size()) | flags << 8 | hash << 16);
        seg.AppendText(name);
        seg.Pad(offset, 4, kPadByte);
        // Linked in at the front, so the entry written above already holds the former head as its
        // successor.
        nameHash_[bucket] = offset;
        names_.emplace(key, offset);
        ++nameCount_;
        nameChars_ += static_cast<std::uint32_t>(name.size());
        return offset;
    }

    // Returns the offset of the text in the string segment. Identical texts share one entry,
    // compared with regard to case, and an empty text takes no entry at all.
    std::uint32_t AddString(const std::string& text)
    {
        if (text.empty()) {
            return kNone;
        }
        // The length is stored in front of the text as 16 bits, so a longer text would be recorded
        // with a truncated length.
        if (text.size() > 0xFFFF) {
            throw ModelError("help string longer than 65535 bytes");
        }
        // Readers take the bytes in their ANSI code page; ASCII reads the same in every one.
        if (!IsAscii(text)) {
            throw ModelError("help string \"" + text + "\" must be ASCII");
        }
        if (const auto found = strings_.find(text); found != strings_.end()) {
            return found->second;
        }
        ByteWriter& seg = Seg(kSegString);
        const auto offset = static_cast<std::uint32_t>(seg.size());
        seg.AppendU16(static_cast<std::uint16_t>(text.size()));
        seg.AppendText(text);
        seg.Pad(offset, 4, kPadByte, kMinStringEntrySize);
        strings_.emplace(text, offset);
        return offset;
    }

    // A data type: inline for a plain VARTYPE, else a typedesc chain.
    std::uint32_t EncodeType(const TypeRef& type)
    {
        // Pointers are wrapped from the inside out. For ULONG**, the first round writes a pair
        // whose target is the inline ULONG; the second sees an offset instead, so its pair starts
        // with 0x7FFF001A and targets the first pair. With no pointer level the inline word is
        // returned as it is.
        std::uint32_t encoded = InlineType(type.vt);
        for (std::uint32_t level = 0; level < type.pointerLevel; ++level) {
            const std::uint32_t mix = (encoded & kInlineType) != 0 ? ((encoded & 0xFFFF) | VT_BYREF) : 0x7FFF;
            const std::uint32_t first = mix << 16 | VT_PTR;
            // The pair's full content is the key, so each further ULONG* reuses the first one's
            // offset instead of growing the segment.
            const auto key = std::make_pair(first, encoded);
            if (const auto found = typeDescs_.find(key); found != typeDescs_.end()) {
                encoded = found->second;
                continue;
            }
            ByteWriter& seg = Seg(kSegTypeDesc);
            const auto offset = static_cast<std::uint32_t>(seg.size());
            seg.AppendU32(first);
            seg.AppendU32(encoded);
            typeDescs_.emplace(key, offset);
            encoded = offset;
        }
        return encoded;
    }

    // Writes the parts of the record that need no other type. Fields left at 0 or kNone here are
    // patched in place later by FillInterface, FillCoClass and Assemble.
    void AddTypeInfoBase(std::size_t index)
    {
        const TypeModel& type = model_.types[index];
        // The calls below append to other segments, and segments_ is a fixed array, so this
        // reference and `at` stay valid throughout.
        ByteWriter& seg = Seg(kSegTypeInfo);
        const std::size_t at = seg.size();
        for (std::size_t i = 0; i < kTypeInfoSize / 4; ++i) {
            seg.AppendU32(0);
        }
        const std::uint32_t offset = TypeInfoOffset(index);
        const std::uint32_t alignment = pointerSize_;
        // The upper half carries the type's index, so the third type has 2 there; the alignment
        // equals the pointer size.
        seg.PutU32(at + kTiTypeKind, static_cast<std::uint32_t>(type.kind) | alignment << kTypeKindAlignmentShift |
                                         static_cast<std::uint32_t>(index) << 16);
        seg.PutU32(at + kTiMemOffset, kNone);
        seg.PutU32(at + kTiRes4, 3);
        seg.PutU32(at + kTiPosGuid, AddGuid(type.guid, offset));
        seg.PutU32(at + kTiFlags, type.typeFlags);
        seg.PutU32(at + kTiName, AddName(type.name, offset, kNameFlagsTypeInfo));
        seg.PutU32(at + kTiVersion, Version(type.majorVersion, type.minorVersion));
        seg.PutU32(at + kTiDocString, AddString(type.helpString));
        seg.PutU32(at + kTiCustomData, kNone);
        seg.PutU32(at + kTiSize, pointerSize_);
        seg.PutU32(at + kTiDataType1, kNone);
        seg.PutU32(at + kTiRes19, kNone);
    }

    // The impinfo of IUnknown in the imported library, made on first use.
    std::uint32_t ImportedUnknown()
    {
        // Keeps the library at one import file and one import entry however many interfaces derive
        // from IUnknown. If none does, nothing is imported.
        if (importedUnknown_) {
            return *importedUnknown_;
        }
        ByteWriter& files = Seg(kSegImpFiles);
        const auto fileOffset = static_cast<std::uint32_t>(files.size());
        files.AppendU32(AddGuid(model_.importLibid, static_cast<std::uint32_t>(kHrefImportLib)));
        files.AppendU32(model_.lcid);
        files.AppendU32(Version(model_.importMajorVersion, model_.importMinorVersion));
        if (model_.importFile.empty() || model_.importFile.size() > 0x3FFF) {
            throw ModelError("the imported library needs a file name");
        }
        // The length sits above two low bits, which is why it is limited to 0x3FFF: "stdole2.tlb"
        // has 11 characters and gives 11 << 2 | 1 = 45.
        files.AppendU16(static_cast<std::uint16_t>(model_.importFile.size() << 2 | 1));
        files.AppendText(model_.importFile);
        files.Pad(fileOffset, 4, kPadByte);

        ByteWriter& infos = Seg(kSegImpInfo);
        const auto infoOffset = static_cast<std::uint32_t>(infos.size());
        infos.AppendU32(static_cast<std::uint32_t>(TKIND_INTERFACE) << kImpInfoTypeKindShift | kImpInfoIsGuid);
        infos.AppendU32(fileOffset);
        // Adding the tag here gives the same value as the OR in FillInterface, because the only
        // entry of this segment lies at offset 0.
        infos.AppendU32(AddGuid(IID_IUnknown, infoOffset + kHrefImportTag));
        ++importCount_;
        importedUnknown_ = infoOffset;
        return infoOffset;
    }

    // Completes an interface's record with its counts and base, then builds the member block. A
    // root interface keeps an implemented-type count of 0 and kNone as its base.
    void FillInterface(std::size_t index)
    {
        const TypeModel& type = model_.types[index];
        const std::uint32_t inherited = InheritedFunctions(index);
        const std::uint32_t own = static_cast<std::uint32_t>(type.functions.size());
        // The vtable size and the slot offsets are 16-bit fields. The limit is 8191 slots with
        // 4-byte pointers and 4095 with 8-byte ones, inherited slots included.
        if (inherited + own > 0x7FFF / pointerSize_) {
            throw ModelError("interface \"" + type.name + "\" has too many methods");
        }
        ByteWriter& seg = Seg(kSegTypeInfo);
        const std::size_t at = TypeInfoOffset(index);
        seg.PutU32(at + kTiElementCount, own);
        seg.PutU16(at + kTiVftSize, static_cast<std::uint16_t>((inherited + own) * pointerSize_));
        if (!type.baseInterface.empty()) {
            // The tag tells an imported base from one in this library, which is named by its plain
            // typeinfo offset. Validate has already resolved the latter, so the dereference holds.
            const std::uint32_t parentHref = BaseIsImported(type) ? ImportedUnknown() | kHrefImportTag
                                                                  : TypeInfoOffset(*FindType(type.baseInterface));
            seg.PutU16(at + kTiImplTypeCount, 1);
            seg.PutU32(at + kTiDataType1, parentHref);
            // The number of inherited methods goes in the upper half: an interface directly on
            // IUnknown gets 0x00030001.
            seg.PutU32(at + kTiDataType2, inherited << 16 | 1);
        }
        // Without own methods the block stays empty, and Assemble then leaves the member offset at
        // kNone.
        if (own > 0) {
            BuildMemberBlock(index, inherited);
        }
    }

    // What a reader allocates to rebuild the function's description.
    static std::size_t FuncDescSize(const FunctionModel& f)
    {
        // Each pointer level adds one nested type description for the type pointed at. A function
        // returning HRESULT with parameters ULONG and BSTR* counts two element descriptions and
        // one nested one.
        std::size_t nested = f.returnType.pointerLevel;
        for (const ParameterModel& p : f.parameters) {
            nested += p.type.pointerLevel;
        }
        return kFuncDescSize32 + kElemDescSize32 * f.parameters.size() + kTypeDescSize32 * nested;
    }

    // Lays the block out as the byte length of the records, the records themselves, and then three
    // parallel arrays with one value per function: member ids, name offsets and record offsets.
    void BuildMemberBlock(std::size_t index, std::uint32_t inherited)
    {
        const TypeModel& type = model_.types[index];
        const std::uint32_t owner = TypeInfoOffset(index);
        ByteWriter records;
        std::vector<std::uint32_t> ids, nameOffsets, recordOffsets;
        for (std::size_t i = 0; i < type.functions.size(); ++i) {
            const FunctionModel& f = type.functions[i];
            const std::size_t start = records.size();
            const bool hasHelp = !f.helpString.empty();
            const std::size_t optionalInts = hasHelp ? 2 : 0;
            // Must agree with what is appended below: the fixed part, two words if there is help
            // text, and three words for each parameter.
            const std::size_t size = kFuncRecordFixedSize + 4 * optionalInts + kParameterInfoSize * f.parameters.size();
            // The description's size is an int16 and bounds the parameters.
            const std::size_t descSize = FuncDescSize(f);
            if (descSize > 0x7FFF) {
                throw ModelError("function \"" + f.name + "\" has too many parameters");
            }
            // One parameter marked retval is enough to set the flag on the whole function.
            bool retval = false;
            for (const ParameterModel& p : f.parameters) {
                retval = retval || (p.flags & kParamFlagRetval) != 0;
            }
            records.AppendU32(static_cast<std::uint32_t>(size) | static_cast<std::uint32_t>(i) << 16);
            records.AppendU32(EncodeType(f.returnType));
            records.AppendU32(0);
            // Own methods follow the inherited ones in the vtable. After IUnknown's three, the
            // first is at 3 * 4 = 12 with 4-byte pointers and at 24 with 8-byte ones.
            records.AppendU16(static_cast<std::uint16_t>((inherited + i) * pointerSize_));
            records.AppendU16(static_cast<std::uint16_t>(descSize));
            records.AppendU32(kFuncPureVirtual | static_cast<std::uint32_t>(f.invokeKind) << kFkccicInvokeKindShift |
                              kCallStd << kFkccicCallConvShift | (retval ? kFkccicHasRetval : 0));
            records.AppendU16(static_cast<std::uint16_t>(f.parameters.size()));
            records.AppendU16(0);
            if (hasHelp) {
                records.AppendU32(0); // help context
                records.AppendU32(AddString(f.helpString));
            }
            for (const ParameterModel& p : f.parameters) {
                records.AppendU32(EncodeType(p.type));
                records.AppendU32(AddName(p.name, kNone, 0));
                records.AppendU32(p.flags);
            }
            ids.push_back(static_cast<std::uint32_t>(f.memberId));
            // The owner is the interface's typeinfo offset. If two interfaces have a method of the
            // same name, they share the name entry and the first one filled keeps it.
            nameOffsets.push_back(AddName(f.name, owner, kNameFlagsMember));
            // Counted from the first record, not from the length word in front of it, so the first
            // function has offset 0.
            recordOffsets.push_back(static_cast<std::uint32_t>(start));
        }
        ByteWriter& block = memberBlocks_[index];
        block.AppendU32(static_cast<std::uint32_t>(records.size()));
        block.AppendWriter(records);
        // The loops keep function order in all three arrays, which is what ties the n-th id, name
        // and record together.
        for (const auto* list : {&ids, &nameOffsets, &recordOffsets}) {
            for (const std::uint32_t value : *list) {
                block.AppendU32(value);
            }
        }
    }

    // Turns the implemented interfaces into a linked list of 16-byte reference records and points
    // the typeinfo at the first. With two interfaces in the first coclass, the records lie at 0
    // and 16, the first links to 16 and the last keeps kNone.
    void FillCoClass(std::size_t index)
    {
        const TypeModel& type = model_.types[index];
        ByteWriter& refs = Seg(kSegRefTable);
        std::uint32_t first = kNone;
        std::size_t previous = 0;
        for (const ImplementedInterface& impl : type.interfaces) {
            const auto offset = static_cast<std::uint32_t>(refs.size());
            refs.AppendU32(TypeInfoOffset(*FindType(impl.interfaceName)));
            refs.AppendU32(impl.implTypeFlags);
            refs.AppendU32(kNone);
            refs.AppendU32(kNone);
            if (first == kNone) {
                first = offset;
            } else {
                // The link is the fourth word of a record. It can only be set once the next
                // record's offset is known.
                refs.PutU32(previous + 12, offset);
            }
            previous = offset;
        }
        // The count is stored in 16 bits.
        if (type.interfaces.size() > 0x7FFF) {
            throw ModelError("coclass \"" + type.name + "\" has too many interfaces");
        }
        ByteWriter& seg = Seg(kSegTypeInfo);
        const std::size_t at = TypeInfoOffset(index);
        seg.PutU16(at + kTiImplTypeCount, static_cast<std::uint16_t>(type.interfaces.size()));
        // Still kNone when the coclass implements nothing.
        seg.PutU32(at + kTiDataType1, first);
    }

    // Lays out the file: header, typeinfo offsets, directory, segments, member blocks. All
    // positions are worked out with `cursor` before any segment is copied.
    std::vector<std::uint8_t> Assemble()
    {
        // The heads change with each GUID or name added, so the two hash segments can only be
        // written once all types are filled.
        for (const std::uint32_t head : guidHash_) {
            Seg(kSegGuidHash).AppendU32(head);
        }
        for (const std::uint32_t head : nameHash_) {
            Seg(kSegNameHash).AppendU32(head);
        }
        const std::size_t typeCount = model_.types.size();
        const std::size_t directoryStart = kHeaderSize + 4 * typeCount;
        // File position of the first segment, just past the directory.
        std::size_t cursor = directoryStart + kSegmentCount * kSegmentEntrySize;

        ByteWriter out;
        for (std::size_t i = 0; i < kHeaderSize / 4; ++i) {
            out.AppendU32(0);
        }
        out.PutU32(kHdrMagic, kMagic);
        out.PutU32(kHdrVersionTag, kFormatVersion);
        out.PutU32(kHdrPosGuid, libGuid_);
        out.PutU32(kHdrLcid, model_.lcid);
        out.PutU32(kHdrLcid2, model_.lcid);
        out.PutU32(kHdrVarFlags, (model_.sysKind & kVarFlagsSysKindMask) | kVarFlagsAlways);
        out.PutU32(kHdrVersion, Version(model_.majorVersion, model_.minorVersion));
        out.PutU32(kHdrFlags, model_.libFlags);
        out.PutU32(kHdrTypeInfoCount, static_cast<std::uint32_t>(typeCount));
        out.PutU32(kHdrHelpString, libHelp_);
        out.PutU32(kHdrNameCount, nameCount_);
        out.PutU32(kHdrNameChars, nameChars_);
        out.PutU32(kHdrName, libName_);
        out.PutU32(kHdrHelpFile, kNone);
        out.PutU32(kHdrCustomData, kNone);
        out.PutU32(kHdrReserved44, 0x20);
        out.PutU32(kHdrReserved48, 0x80);
        out.PutU32(kHdrDispatchPos, kNone);
        out.PutU32(kHdrImportCount, importCount_);
        for (std::size_t i = 0; i < typeCount; ++i) {
            out.AppendU32(TypeInfoOffset(i));
        }
        for (std::size_t s = 0; s < kSegmentCount; ++s) {
            const std::size_t length = segments_[s].size();
            // An empty segment has no position and does not move the cursor, so its neighbours
            // stay adjacent.
            out.AppendU32(length > 0 ? static_cast<std::uint32_t>(cursor) : kNone);
            out.AppendU32(static_cast<std::uint32_t>(length));
            out.AppendU32(kNone);
            out.AppendU32(kSegmentReserved0C);
            cursor += length;
        }
        // Member blocks follow the segments; their file offsets go into the typeinfos.
        ByteWriter& typeInfos = Seg(kSegTypeInfo);
        // Has to run after the directory loop, when the cursor stands behind the last segment, and
        // before the segments are copied, or the patched offsets would miss the output.
        // Overwriting words does not change the segment length already recorded.
        for (std::size_t i = 0; i < typeCount; ++i) {
            if (memberBlocks_[i].size() > 0) {
                typeInfos.PutU32(TypeInfoOffset(i) + kTiMemOffset, static_cast<std::uint32_t>(cursor));
                cursor += memberBlocks_[i].size();
            }
        }
        // One check at the end covers every position, since the cursor only grows and a throw
        // discards the partial output.
        if (cursor > 0x7FFFFFFF) {
            throw ModelError("the library is too large");
        }
        // Both copy loops must use the same order as the loops that advanced the cursor, or the
        // recorded positions would point at the wrong data.
        for (const ByteWriter& segment : segments_) {
            out.AppendWriter(segment);
        }
        for (const ByteWriter& block : memberBlocks_) {
            out.AppendWriter(block);
        }
        return out.bytes();
    }

    const LibraryModel& model_;
    const std::uint32_t pointerSize_;
    std::array<ByteWriter, kSegmentCount> segments_;
    // Holds the offset of the newest entry in each bucket; older entries are reached through the
    // links inside the GUID segment. nameHash_ works the same way for names.
    std::vector<std::uint32_t> guidHash_;
    std::vector<std::uint32_t> nameHash_;
    // Indexed like model_.types.
    std::vector<ByteWriter> memberBlocks_;
    // Maps the folded name to its entry's offset in the name segment.
    std::map<std::string, std::uint32_t> names_;
    std::map<std::string, std::uint32_t> strings_;
    // Maps the two words of a pointer description to its offset in the typedesc segment.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> typeDescs_;
    // Optional rather than zero-initialised, because 0 is the offset the entry really gets.
    std::optional<std::uint32_t> importedUnknown_;
    std::uint32_t importCount_ = 0;
    std::uint32_t nameCount_ = 0;
    std::uint32_t nameChars_ = 0;
    std::uint32_t libGuid_ = 0;
    std::uint32_t libName_ = 0;
    std::uint32_t libHelp_ = kNone;
};

} // namespace

// Turns the writer's exceptions into an error text. The bytes are assigned only after Write has
// returned, so they stay empty on failure.
WriteResult WriteTypeLibrary(const LibraryModel& model)
{
    WriteResult result;
    try {
        result.bytes = Writer(model).Write();
    } catch (const ModelError& e) {
        result.error = e.what();
    } catch (const std::bad_alloc&) {
        result.error = "out of memory";
    }
    return result;
}

} // namespace corvane::tlb
