// The bytes the writer produces: the records the format fixes, the name and
// GUID hashes, and a reader that refuses every damaged or cut image.
#include "tests/platform/typelib/typelib_fixture.h"
#include "typelib_writer/description.h"
#include "typelib_writer/number_text.h"

#include <corvane/platform/bstr.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <thread>

namespace corvane::test {
namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFFu;
constexpr std::size_t kSegTypeInfo = 0, kSegImpInfo = 1, kSegImpFiles = 2, kSegRefTable = 3, kSegGuidHash = 4,
                      kSegGuid = 5, kSegNameHash = 6, kSegName = 7, kSegTypeDesc = 9;

std::size_t TypeInfoAt(const Bytes& b, std::size_t index)
{
    return SegmentStart(b, kSegTypeInfo) + 0x64 * index;
}

TEST(TypeLibFormatTest, HeaderAndDirectory)
{
    const Bytes b = SampleBytes();
    EXPECT_EQ(U32(b, 0x00), 0x5446534Du);
    EXPECT_EQ(U32(b, 0x04), 0x00010002u);
    EXPECT_EQ(U32(b, 0x0C), 0u);    // no locale
    EXPECT_EQ(U32(b, 0x14), 0x41u); // SYS_WIN32, no help file
    EXPECT_EQ(U32(b, 0x18), 2u);    // 2.0
    EXPECT_EQ(U32(b, 0x20), 7u);    // typeinfos
    EXPECT_EQ(U32(b, 0x3C), kNone); // help file
    EXPECT_EQ(U32(b, 0x40), kNone); // custom data
    EXPECT_EQ(U32(b, 0x44), 0x20u);
    EXPECT_EQ(U32(b, 0x48), 0x80u);
    EXPECT_EQ(U32(b, 0x4C), kNone); // no IDispatch imported
    EXPECT_EQ(U32(b, 0x50), 1u);    // one impinfo
    for (std::uint32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(U32(b, 0x54 + 4 * i), 0x64 * i);
    }
    for (std::size_t s = 0; s < 15; ++s) {
        const std::size_t at = SegmentEntry(b, s);
        EXPECT_EQ(U32(b, at + 8), kNone);
        EXPECT_EQ(U32(b, at + 12), 0x0Fu);
        if (U32(b, at) == kNone) {
            EXPECT_EQ(U32(b, at + 4), 0u);
        } else {
            EXPECT_LE(U32(b, at) + U32(b, at + 4), b.size());
        }
    }
    EXPECT_EQ(SegmentLength(b, kSegGuidHash), 0x80u);
    EXPECT_EQ(SegmentLength(b, kSegNameHash), 0x200u);
    EXPECT_EQ(SegmentLength(b, kSegTypeInfo), 7u * 0x64);
    EXPECT_EQ(U32(b, SegmentEntry(b, 10)), kNone); // no array descriptions
}

TEST(TypeLibFormatTest, ImportOfTheStandardLibrary)
{
    const Bytes b = SampleBytes();
    const std::size_t file = SegmentStart(b, kSegImpFiles);
    const std::size_t guids = SegmentStart(b, kSegGuid);
    const GUID stdole = {0x00020430, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    EXPECT_EQ(std::memcmp(&b[guids + U32(b, file)], &stdole, 16), 0);
    EXPECT_EQ(U32(b, guids + U32(b, file) + 16), 2u); // hreftype of an imported library
    EXPECT_EQ(U32(b, file + 8), 0x00000002u);         // 2.0
    EXPECT_EQ(U16(b, file + 12), (11 << 2) | 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[file + 14]), 11), "stdole2.tlb");
    EXPECT_EQ(SegmentLength(b, kSegImpFiles), 28u);

    const std::size_t info = SegmentStart(b, kSegImpInfo);
    EXPECT_EQ(U32(b, info), 0x03010000u);
    EXPECT_EQ(U32(b, info + 4), 0u);
    const std::size_t unknown = guids + U32(b, info + 8);
    EXPECT_EQ(std::memcmp(&b[unknown], &IID_IUnknown, 16), 0);
    EXPECT_EQ(U32(b, unknown + 16), 1u); // impinfo 0, plus one

    const std::size_t iface = TypeInfoAt(b, 1);
    EXPECT_EQ(U32(b, iface + 0x54), 1u);          // impinfo 0 | 1
    EXPECT_EQ(U32(b, iface + 0x58), 0x00030001u); // 3 inherited methods, 1 parent
    EXPECT_EQ(U16(b, iface + 0x4C), 1);
    EXPECT_EQ(U16(b, iface + 0x4E), 12);
    EXPECT_EQ(U32(b, iface + 0x04), kNone); // no members
    EXPECT_EQ(U32(b, iface + 0x00), 3u | 4u << 11 | 1u << 16);
}

TEST(TypeLibFormatTest, CoclassReferenceRecords)
{
    const Bytes b = SampleBytes();
    const std::size_t coclass = TypeInfoAt(b, 2);
    EXPECT_EQ(U32(b, coclass + 0x30), 2u); // TYPEFLAG_FCANCREATE
    EXPECT_EQ(U16(b, coclass + 0x4C), 2);
    const std::size_t refs = SegmentStart(b, kSegRefTable);
    const std::size_t first = refs + U32(b, coclass + 0x54);
    EXPECT_EQ(U32(b, first), 3u * 0x64);
    EXPECT_EQ(U32(b, first + 4), 1u);
    EXPECT_EQ(U32(b, first + 8), kNone);
    const std::size_t second = refs + U32(b, first + 12);
    EXPECT_EQ(U32(b, second), 4u * 0x64);
    EXPECT_EQ(U32(b, second + 4), 2u);
    EXPECT_EQ(U32(b, second + 12), kNone);
}

TEST(TypeLibFormatTest, PropertyGetRecordAsTheFormatFixesIt)
{
    const Bytes b = SampleBytes();
    const std::size_t iface = TypeInfoAt(b, 3);
    EXPECT_EQ(U32(b, iface + 0x18), 1u); // one function
    EXPECT_EQ(U16(b, iface + 0x4E), 16);
    const std::size_t block = U32(b, iface + 0x04);
    ASSERT_NE(block, kNone);
    EXPECT_EQ(U32(b, block), 0x2Cu);
    const std::size_t record = block + 4;
    EXPECT_EQ(U32(b, record), 0x2Cu); // size, index 0
    EXPECT_EQ(U32(b, record + 4), 0x80190019u);
    EXPECT_EQ(U32(b, record + 8), 0u); // no function flags
    EXPECT_EQ(U16(b, record + 12), 0x0C);
    EXPECT_EQ(U16(b, record + 14), 76); // the description, one parameter and the ULONG it points to
    EXPECT_EQ(U32(b, record + 16), 0x4411u);
    EXPECT_EQ(U16(b, record + 20), 1);
    EXPECT_EQ(U16(b, record + 22), 0);
    EXPECT_EQ(U32(b, record + 24), 0u); // help context
    const std::size_t help = SegmentStart(b, 8) + U32(b, record + 28);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[help + 2]), U16(b, help)), "property IpAddress");
    const std::size_t param = record + 0x2C - 12;
    const std::size_t paramName = SegmentStart(b, kSegName) + U32(b, param + 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[paramName + 12]), b[paramName + 8]), "pVal");
    EXPECT_EQ(U32(b, paramName), kNone); // parameter names belong to no type
    EXPECT_EQ(U32(b, param + 8), 0x0Au);
    const std::size_t typeDesc = SegmentStart(b, kSegTypeDesc) + U32(b, param);
    EXPECT_EQ(U32(b, typeDesc), 0x4013001Au);
    EXPECT_EQ(U32(b, typeDesc + 4), 0x80130013u);
    // The side tables: member id, name offset, record offset.
    const std::size_t tables = record + 0x2C;
    EXPECT_EQ(U32(b, tables), 0x60010000u);
    const std::size_t name = SegmentStart(b, kSegName) + U32(b, tables + 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[name + 12]), b[name + 8]), "IpAddress");
    EXPECT_EQ(U32(b, name), 3u * 0x64); // owned by its interface
    EXPECT_EQ(U32(b, tables + 8), 0u);
}

TEST(TypeLibFormatTest, FunctionRecordsStateTheMemoryOfTheirDescription)
{
    const Bytes b = SampleBytes();
    // 52 for the description, 16 per parameter, 8 per type behind a pointer.
    const struct {
        std::size_t type;
        std::uint32_t function;
        std::uint16_t size;
    } cases[] = {{3, 0, 76}, {4, 0, 52 + 2 * 16 + 2 * 8}, {4, 1, 52 + 16}, {5, 0, 52}};
    for (const auto& c : cases) {
        const std::size_t block = U32(b, TypeInfoAt(b, c.type) + 0x04);
        const std::uint32_t functions = U32(b, TypeInfoAt(b, c.type) + 0x18);
        const std::size_t recordOffsets = block + 4 + U32(b, block) + 8 * functions;
        const std::size_t record = block + 4 + U32(b, recordOffsets + 4 * c.function);
        EXPECT_EQ(U16(b, record + 14), c.size) << "type " << c.type << " function " << c.function;
    }
}

struct HashCase {
    const char* name;
    ULONG hash;
};

TEST(TypeLibFormatTest, NameHashOfTheSystem)
{
    const HashCase cases[] = {{"IUnknown", 0x10885B},
                              {"IpAddress", 0x102582},
                              {"pVal", 0x10ECC4},
                              {"CORVANEPROPERTIESLib", 0x1081BA},
                              {"IHaxMloCorvaneIpAddressProperty", 0x100975},
                              {"WY/wy", 0x10277F},
                              {"a", 0x101058},
                              {"", 0x107015}};
    for (const HashCase& c : cases) {
        EXPECT_EQ(LHashValOfNameSysA(SYS_WIN32, 0, c.name), c.hash) << c.name;
        EXPECT_EQ(LHashValOfNameSys(SYS_WIN32, 0x0409, Widen(c.name).c_str()), c.hash) << c.name;
    }
    EXPECT_EQ(LHashValOfNameSysA(SYS_WIN32, 0, "ipaddress"), LHashValOfNameSysA(SYS_WIN32, 0, "IPADDRESS"));
    EXPECT_EQ(LHashValOfNameSysA(SYS_WIN32, 0, "W"), LHashValOfNameSysA(SYS_WIN32, 0, "V"));
    EXPECT_EQ(LHashValOfNameSysA(SYS_WIN32, 0, "y"), LHashValOfNameSysA(SYS_WIN32, 0, "U"));
    EXPECT_EQ(LHashValOfNameSysA(SYS_WIN32, 0, nullptr), 0u);
    // Wide text hashes as its bytes in the ANSI code page.
    EXPECT_EQ(LHashValOfNameSys(SYS_WIN32, 0, u"\u20AC"), LHashValOfNameSysA(SYS_WIN32, 0, "\x80"));
    EXPECT_EQ(LHashValOfNameSys(SYS_WIN32, 0, u"\u0100"), LHashValOfNameSysA(SYS_WIN32, 0, "?"));
}

TEST(TypeLibFormatTest, EveryNameSitsInItsHashChain)
{
    const Bytes b = SampleBytes();
    const std::size_t names = SegmentStart(b, kSegName);
    const std::size_t hash = SegmentStart(b, kSegNameHash);
    std::set<std::uint32_t> chained;
    for (std::size_t bucket = 0; bucket < 128; ++bucket) {
        std::uint32_t previous = kNone;
        for (std::uint32_t at = U32(b, hash + 4 * bucket); at != kNone; at = U32(b, names + at + 4)) {
            const std::uint32_t word = U32(b, names + at + 8);
            const std::string text(reinterpret_cast<const char*>(&b[names + at + 12]), word & 0xFF);
            EXPECT_EQ(word >> 16, LHashValOfNameSysA(SYS_WIN32, 0, text.c_str()) & 0xFFFF) << text;
            EXPECT_EQ((word >> 16) & 0x7F, bucket) << text;
            EXPECT_LT(at, previous) << "newest first";
            previous = at;
            EXPECT_TRUE(chained.insert(at).second);
        }
    }
    EXPECT_EQ(chained.size(), U32(b, 0x30)); // every name, once
    std::uint32_t chars = 0;
    for (const std::uint32_t at : chained) {
        chars += b[names + at + 8];
    }
    EXPECT_EQ(chars, U32(b, 0x34));
}

TEST(TypeLibFormatTest, EveryGuidSitsInItsHashChainWithItsOwner)
{
    const Bytes b = SampleBytes();
    const std::size_t guids = SegmentStart(b, kSegGuid);
    const std::size_t hash = SegmentStart(b, kSegGuidHash);
    std::set<std::uint32_t> chained;
    for (std::size_t bucket = 0; bucket < 32; ++bucket) {
        for (std::uint32_t at = U32(b, hash + 4 * bucket); at != kNone; at = U32(b, guids + at + 20)) {
            std::uint32_t x = 0;
            for (std::size_t w = 0; w < 8; ++w) {
                x ^= U16(b, guids + at + 2 * w);
            }
            EXPECT_EQ(x & 0x1F, bucket);
            chained.insert(at);
        }
    }
    EXPECT_EQ(chained.size(), SegmentLength(b, kSegGuid) / 24);
    EXPECT_EQ(U32(b, guids + U32(b, 0x08) + 16), static_cast<std::uint32_t>(-2)); // the LIBID
    for (std::uint32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(U32(b, guids + U32(b, TypeInfoAt(b, i) + 0x2C) + 16), 0x64 * i);
    }
}

TEST(TypeLibFormatTest, EveryTruncationFailsCleanly)
{
    const Bytes full = SampleBytes();
    ComPtr<ITypeLib> lib;
    ASSERT_EQ(LoadFrom(WriteTempFile("full.tlb", full), lib), S_OK);
    for (std::size_t length = 0; length < full.size(); ++length) {
        const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_EQ(LoadFrom(WriteTempFile("cut.tlb", cut), lib), TYPE_E_CANTLOADLIBRARY) << "length " << length;
    }
}

// Calls every served method on every type and function of `lib`, following
// the references it finds; a damaged image that still loads must answer
// them all from inside the file.
void ReadEverything(ITypeLib* lib)
{
    TLIBATTR* libAttr = nullptr;
    if (Succeeded(lib->GetLibAttr(&libAttr))) {
        lib->ReleaseTLibAttr(libAttr);
    }
    Bstr name, doc;
    lib->GetDocumentation(-1, name.Out(), doc.Out(), nullptr, nullptr);
    for (UINT t = 0; t < lib->GetTypeInfoCount(); ++t) {
        TYPEKIND kind{};
        lib->GetTypeInfoType(t, &kind);
        lib->GetDocumentation(static_cast<INT>(t), name.Out(), doc.Out(), nullptr, nullptr);
        ComPtr<ITypeInfo> info;
        ASSERT_EQ(lib->GetTypeInfo(t, info.Out()), S_OK);
        TYPEATTR* attr = nullptr;
        ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
        const UINT functions = attr->cFuncs;
        const UINT implTypes = attr->cImplTypes;
        info->ReleaseTypeAttr(attr);
        for (UINT i = 0; i < implTypes; ++i) {
            HREFTYPE href = 0;
            INT flags = 0;
            info->GetImplTypeFlags(i, &flags);
            ComPtr<ITypeInfo> target;
            if (Succeeded(info->GetRefTypeOfImplType(i, &href))) {
                info->GetRefTypeInfo(href, target.Out());
            }
        }
        for (UINT f = 0; f < functions; ++f) {
            FUNCDESC* desc = nullptr;
            if (Failed(info->GetFuncDesc(f, &desc))) {
                continue;
            }
            BSTR names[8] = {};
            UINT count = 0;
            if (Succeeded(info->GetNames(desc->memid, names, 8, &count))) {
                for (UINT n = 0; n < count; ++n) {
                    SysFreeString(names[n]);
                }
            }
            info->GetDocumentation(desc->memid, name.Out(), doc.Out(), nullptr, nullptr);
            info->ReleaseFuncDesc(desc);
        }
    }
}

TEST(TypeLibFormatTest, EveryCorruptedWordIsRefusedOrReadInsideTheFile)
{
    const Bytes full = SampleBytes();
    const auto size = static_cast<std::uint32_t>(full.size());
    // Values a damaged offset or length typically takes: none, huge, negative,
    // just past the end, odd, and a typeinfo offset.
    const std::uint32_t values[] = {0,      1,        3,    0x64,       0x7FFF,     0x8000,
                                    0xFFFF, size - 1, size, 0x7FFFFFFF, 0x80000000, kNone};
    std::size_t loaded = 0;
    for (std::size_t at = 0; at + 4 <= full.size(); at += 2) {
        for (const std::uint32_t value : values) {
            Bytes b = full;
            PutU32(b, at, value);
            ComPtr<ITypeLib> lib;
            const HRESULT hr = LoadFrom(WriteTempFile("corrupt.tlb", b), lib);
            if (Failed(hr)) {
                ASSERT_EQ(hr, TYPE_E_CANTLOADLIBRARY) << "offset " << at << " value " << value;
                continue;
            }
            ++loaded;
            ReadEverything(lib.get());
        }
    }
    EXPECT_GT(loaded, 0u); // the sweep also reaches fields the checks let through
}

// A library is checked whole once per version of its file; a file changed
// since, in place or replaced, even to the same size, is checked again.
TEST(TypeLibFormatTest, ALibraryIsCheckedAgainOnceItsFileChanged)
{
    const Bytes good = SampleBytes();
    Bytes damaged = good;
    PutU32(damaged, TypeInfoAt(damaged, 1) + 0x34, 0xFFFFFF0); // a type's name outside the file
    const auto module = [](const Bytes& library) {
        return BuildElf({{".rsrc", BuildResourceImage({{"TYPELIB", 1, 0, library}})}});
    };
    const auto overwrite = [](const std::string& path, const Bytes& bytes) {
        std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    // Each load past the clock tick of the write before it, so that the
    // file's version counts as settled and its check is remembered.
    const auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(30)); };
    for (const bool inModule : {false, true}) {
        SCOPED_TRACE(inModule ? "module" : "library file");
        const Bytes goodFile = inModule ? module(good) : good;
        const Bytes damagedFile = inModule ? module(damaged) : damaged;
        const std::string name = inModule ? "checked.so" : "checked.tlb";
        const std::string path = WriteTempFile(name, goodFile);
        settle();
        ComPtr<ITypeLib> lib;
        ASSERT_EQ(LoadFrom(path, lib), S_OK);
        ASSERT_EQ(LoadFrom(path, lib), S_OK);
        EXPECT_EQ(lib->GetTypeInfoCount(), 7u);
        overwrite(path, damagedFile);
        settle();
        EXPECT_EQ(LoadFrom(path, lib), TYPE_E_CANTLOADLIBRARY) << "changed in place";
        overwrite(path, goodFile);
        settle();
        ASSERT_EQ(LoadFrom(path, lib), S_OK);
        WriteTempFile(name, damagedFile);
        settle();
        EXPECT_EQ(LoadFrom(path, lib), TYPE_E_CANTLOADLIBRARY) << "replaced";
    }
}

struct Damage {
    const char* what;
    std::function<void(Bytes&)> apply;
};

class DamagedLibraryTest : public testing::TestWithParam<Damage> {};

TEST_P(DamagedLibraryTest, IsRefused)
{
    Bytes b = SampleBytes();
    GetParam().apply(b);
    ComPtr<ITypeLib> lib;
    EXPECT_EQ(LoadFrom(WriteTempFile("damaged.tlb", b), lib), TYPE_E_CANTLOADLIBRARY);
}

std::size_t IpAddressRecord(const Bytes& b)
{
    return U32(b, TypeInfoAt(b, 3) + 0x04) + 4;
}

INSTANTIATE_TEST_SUITE_P(
    Table, DamagedLibraryTest,
    testing::Values(Damage{"magic", [](Bytes& b) { b[0] = 'X'; }},
                    Damage{"version tag", [](Bytes& b) { PutU32(b, 4, 0x00010003); }},
                    Damage{"typeinfo count", [](Bytes& b) { PutU32(b, 0x20, 0x40000000); }},
                    Damage{"system kind past the last", [](Bytes& b) { PutU32(b, 0x14, (U32(b, 0x14) & ~0xFu) | 4); }},
                    Damage{"system kind 15", [](Bytes& b) { PutU32(b, 0x14, U32(b, 0x14) | 0xFu); }},
                    Damage{"typeinfo offset", [](Bytes& b) { PutU32(b, 0x58, 0x65); }},
                    Damage{"segment outside", [](Bytes& b) { PutU32(b, SegmentEntry(b, kSegName) + 4, 0x7FFFFFFF); }},
                    Damage{"typeinfo segment short",
                           [](Bytes& b) { PutU32(b, SegmentEntry(b, kSegTypeInfo) + 4, 0x64); }},
                    Damage{"library name", [](Bytes& b) { PutU32(b, 0x38, 0x100000); }},
                    Damage{"library GUID", [](Bytes& b) { PutU32(b, 0x08, 0x100000); }},
                    Damage{"type name", [](Bytes& b) { PutU32(b, TypeInfoAt(b, 1) + 0x34, 0xFFFFFF0); }},
                    Damage{"doc string", [](Bytes& b) { PutU32(b, TypeInfoAt(b, 1) + 0x3C, 0xFFFFFF0); }},
                    Damage{"type kind", [](Bytes& b) { PutU32(b, TypeInfoAt(b, 1), 0x0F); }},
                    Damage{"member block", [](Bytes& b) { PutU32(b, TypeInfoAt(b, 3) + 0x04, 0x7FFFFFF0); }},
                    Damage{"members at the end with functions",
                           [](Bytes& b) { PutU32(b, TypeInfoAt(b, 3) + 0x04, static_cast<std::uint32_t>(b.size())); }},
                    Damage{"function count", [](Bytes& b) { PutU32(b, TypeInfoAt(b, 3) + 0x18, 0xFFFF); }},
                    Damage{"record size", [](Bytes& b) { PutU32(b, IpAddressRecord(b), 0x7FFF); }},
                    Damage{"argument count", [](Bytes& b) { b[IpAddressRecord(b) + 20] = 0x40; }},
                    Damage{"return type", [](Bytes& b) { PutU32(b, IpAddressRecord(b) + 4, 0x7FFF0000); }},
                    Damage{"looping pointer",
                           [](Bytes& b) {
                               const std::size_t desc = SegmentStart(b, kSegTypeDesc);
                               PutU32(b, desc + 4, 0); // VT_PTR to itself
                           }},
                    Damage{"base reference", [](Bytes& b) { PutU32(b, TypeInfoAt(b, 1) + 0x54, 0x65); }},
                    Damage{"impinfo reference", [](Bytes& b) { PutU32(b, TypeInfoAt(b, 1) + 0x54, 0x1001); }},
                    Damage{"coclass chain", [](Bytes& b) { PutU32(b, TypeInfoAt(b, 2) + 0x54, 0x1000); }},
                    Damage{"coclass count", [](Bytes& b) { b[TypeInfoAt(b, 2) + 0x4C] = 3; }}),
    [](const testing::TestParamInfo<Damage>& param) {
        std::string name = param.param.what;
        for (char& c : name) {
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

struct BadModel {
    const char* what;
    std::function<void(tlb::LibraryModel&)> apply;
    const char* message;
};

TEST(TypeLibWriterTest, RefusesModelsItCannotExpress)
{
    const BadModel cases[] = {
        {"unknown interface", [](tlb::LibraryModel& m) { m.types[0].interfaces[0].interfaceName = "INope"; },
         "unknown interface"},
        {"duplicate", [](tlb::LibraryModel& m) { m.types[1].name = "samplenameproperty"; }, "defined twice"},
        {"cycle", [](tlb::LibraryModel& m) { m.types[4].baseInterface = "ISampleDerived"; }, "inherits from itself"},
        {"unknown base", [](tlb::LibraryModel& m) { m.types[4].baseInterface = "IBase"; }, "unknown base"},
        {"long name", [](tlb::LibraryModel& m) { m.types[1].name = std::string(256, 'x'); }, "1 to 255"},
        {"empty parameter name", [](tlb::LibraryModel& m) { m.types[3].functions[0].parameters[0].name.clear(); },
         "1 to 255"},
        {"coclass with functions", [](tlb::LibraryModel& m) { m.types[0].functions = m.types[3].functions; },
         "cannot have functions"},
        {"non-ASCII name", [](tlb::LibraryModel& m) { m.types[1].name = "Caf\xC3\xA9"; }, "must be ASCII"},
        {"non-ASCII help string", [](tlb::LibraryModel& m) { m.helpString = "\xE2\x82\xAC 2.0"; }, "must be ASCII"},
    };
    for (const BadModel& c : cases) {
        tlb::LibraryModel model = SampleModel();
        c.apply(model);
        const tlb::WriteResult result = tlb::WriteTypeLibrary(model);
        EXPECT_FALSE(result.ok()) << c.what;
        EXPECT_NE(result.error.find(c.message), std::string::npos) << c.what << ": " << result.error;
    }
}

TEST(TypeLibWriterTest, GuidTextBothWays)
{
    GUID guid{};
    ASSERT_TRUE(tlb::ParseGuid("{d472e2cc-f476-4cfb-8180-b6093e41ccc9}", guid));
    EXPECT_EQ(tlb::FormatGuid(guid), "{D472E2CC-F476-4CFB-8180-B6093E41CCC9}");
    EXPECT_TRUE(tlb::ParseGuid("D472E2CC-F476-4CFB-8180-B6093E41CCC9", guid));
    EXPECT_FALSE(tlb::ParseGuid("{D472E2CC-F476-4CFB-8180-B6093E41CCC}", guid));
    EXPECT_FALSE(tlb::ParseGuid("{D472E2CC+F476-4CFB-8180-B6093E41CCC9}", guid));
    EXPECT_FALSE(tlb::ParseGuid("{D472E2CC-F476-4CFB-8180-B6093E41CCCG}", guid));
}

TEST(TypeLibDescriptionTest, TheSampleDescriptionGivesTheModelItStates)
{
    std::ifstream file(Env("TYPELIB_TEST_SAMPLE_SOURCE"));
    const std::string text(std::istreambuf_iterator<char>(file), {});
    tlb::LibraryModel model;
    std::string error;
    ASSERT_TRUE(tlb::ParseDescription(text, model, error)) << error;
    EXPECT_EQ(model.name, "SAMPLEPROPERTIESLib");
    EXPECT_EQ(model.libid, kSampleLibId);
    EXPECT_EQ(model.helpString, "SampleProperties 2.0 Type Library");
    EXPECT_EQ(model.importFile, "stdole2.tlb");
    ASSERT_EQ(model.types.size(), 4u);
    EXPECT_EQ(model.types[0].typeFlags, tlb::kTypeFlagCanCreate);
    EXPECT_EQ(model.types[0].interfaces[0].interfaceName, "ISampleNameProperty");
    EXPECT_EQ(model.types[0].interfaces[0].implTypeFlags, tlb::kImplTypeFlagDefault);
    const tlb::FunctionModel& f = model.types[3].functions.at(0);
    EXPECT_EQ(f.name, "IpAddress");
    EXPECT_EQ(f.memberId, 0x60010000);
    EXPECT_EQ(f.invokeKind, tlb::InvokeKind::PropertyGet);
    EXPECT_EQ(f.helpString, "property IpAddress");
    EXPECT_EQ(f.returnType.vt, 25);
    ASSERT_EQ(f.parameters.size(), 1u);
    EXPECT_EQ(f.parameters[0].type.vt, 19);
    EXPECT_EQ(f.parameters[0].type.pointerLevel, 1u);
    EXPECT_EQ(f.parameters[0].flags, tlb::kParamFlagOut | tlb::kParamFlagRetval);
}

TEST(TypeLibDescriptionTest, NumbersAreDecimalOrHex)
{
    EXPECT_EQ(tlb::ParseNumber("010"), 10u); // no octal
    EXPECT_EQ(tlb::ParseNumber("0x0409"), 0x409u);
    EXPECT_EQ(tlb::ParseNumber("4294967295"), 0xFFFFFFFFu);
    for (const char* bad : {"", "0x", "12a", "-1", "4294967296"}) {
        EXPECT_FALSE(tlb::ParseNumber(bad).has_value()) << bad;
    }
}

TEST(TypeLibDescriptionTest, ErrorsNameTheLine)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"coclass A {6ED32452-7160-4448-B1FB-10F12841C105}", "line 1: the description must start with"},
        {"library L {6ED32452-7160-4448-B1FB-10F12841C105} 1.0\nfrobnicate", "line 2: unknown statement"},
        {"library L {nope} 1.0", "line 1: \"{nope}\" is not a GUID"},
        {"library L {6ED32452-7160-4448-B1FB-10F12841C105} 1", "line 1: \"1\" is not a version"},
        {"library L {6ED32452-7160-4448-B1FB-10F12841C105} 1.0\n  helpstring \"open", "line 2: unterminated"},
        {"library L {6ED32452-7160-4448-B1FB-10F12841C105} 1.0\ninterface I {6ED32452-7160-4448-B1FB-10F12841C105}\n"
         "method M 1 propget WORDY",
         "line 3: unknown type"},
        {"library L {6ED32452-7160-4448-B1FB-10F12841C105} 1.0\nparam p LONG", "line 2: \"param\" belongs"},
        {"", "line 1: no library statement"},
    };
    for (const auto& c : cases) {
        tlb::LibraryModel model;
        std::string error;
        EXPECT_FALSE(tlb::ParseDescription(c.text, model, error)) << c.text;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

} // namespace
} // namespace corvane::test
