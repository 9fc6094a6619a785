#include "tests/platform/resources/elf_image.h"
#include "tests/support/text_conversions.h"

#include <corvane/platform/alloc.h>
#include <corvane/platform/resource.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace corvane::test {
namespace {

struct ReadResult {
    HRESULT hr;
    Bytes data;
};

ReadResult Read(const std::string& path, const char* type, UINT id, INT language = CORVANE_ANY_LANGUAGE)
{
    BYTE* data = nullptr;
    DWORD size = 0;
    const std::u16string wide = Widen(path);
    const HRESULT hr = CorvaneReadResource(wide.c_str(), type, id, language, &data, &size);
    ReadResult result{hr, data != nullptr ? Bytes(data, data + size) : Bytes()};
    CorvaneFree(data);
    if (Failed(hr)) {
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(size, 0u);
    }
    return result;
}

// Test names from the cases' descriptions.
template <class Case> std::string CaseName(const testing::TestParamInfo<Case>& param)
{
    std::string name = param.param.what;
    for (char& c : name) {
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

constexpr HRESULT kMalformedSection = HresultFromWin32(ERROR_INVALID_DATA);
constexpr HRESULT kBadModule = HresultFromWin32(ERROR_BAD_EXE_FORMAT);

struct EmbeddedCase {
    const char* type;
    UINT id;
    INT language;
    const char* file; // below the data folder, or "generated"
};

class EmbeddedResourceTest : public testing::TestWithParam<EmbeddedCase> {};

TEST_P(EmbeddedResourceTest, ReadsBackTheFileItWasBuiltFrom)
{
    const EmbeddedCase& c = GetParam();
    const std::string expectedPath =
        std::string(c.file) == "generated" ? Env("RESOURCE_TEST_GENERATED") : Env("RESOURCE_TEST_DATA") + "/" + c.file;
    const ReadResult result = Read(Env("RESOURCE_TEST_MODULE"), c.type, c.id, c.language);
    ASSERT_EQ(result.hr, S_OK);
    EXPECT_EQ(result.data, ReadWholeFile(expectedPath));
}

INSTANTIATE_TEST_SUITE_P(EveryKind, EmbeddedResourceTest,
                         testing::Values(EmbeddedCase{"REGISTRY", 102, 0x0409, "sample.rgs"},
                                         EmbeddedCase{"REGISTRY", 103, 0x0409, "sample.rgs"},
                                         EmbeddedCase{"REGISTRY", 103, 0x0407, "version.bin"},
                                         EmbeddedCase{"registry", 102, 0x0409, "sample.rgs"},
                                         EmbeddedCase{"TYPELIB", 1, 0x0409, "library.bin"},
                                         EmbeddedCase{"#16", 1, 0x0409, "version.bin"},
                                         EmbeddedCase{"#6", 7, 0x0409, "empty.bin"},
                                         EmbeddedCase{"GENERATED", 1, 0, "generated"},
                                         EmbeddedCase{"TYPELIB", 1, CORVANE_ANY_LANGUAGE, "library.bin"},
                                         // Any language: the lowest-numbered one.
                                         EmbeddedCase{"REGISTRY", 103, CORVANE_ANY_LANGUAGE, "version.bin"}));

TEST(ResourceLookupTest, NamesWhatIsMissing)
{
    const std::string module = Env("RESOURCE_TEST_MODULE");
    EXPECT_EQ(Read(module, "MISSING", 1).hr, HresultFromWin32(ERROR_RESOURCE_TYPE_NOT_FOUND));
    EXPECT_EQ(Read(module, "REGISTRY", 999).hr, HresultFromWin32(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(Read(module, "REGISTRY", 102, 0x0407).hr, HresultFromWin32(ERROR_RESOURCE_LANG_NOT_FOUND));
    EXPECT_EQ(Read(module, "REGISTRY", 103, 0x0408).hr, HresultFromWin32(ERROR_RESOURCE_LANG_NOT_FOUND));
    EXPECT_EQ(Read(module + ".absent", "REGISTRY", 102).hr, HresultFromWin32(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(Read(WriteTempFile("plain.txt", Bytes{'h', 'e', 'l', 'l', 'o'}), "REGISTRY", 102).hr, kBadModule);
    EXPECT_EQ(Read(WriteTempFile("no-rsrc.so", BuildElf({{".text", Bytes(16, 0x90)}})), "REGISTRY", 102).hr,
              HresultFromWin32(ERROR_RESOURCE_DATA_NOT_FOUND));
}

TEST(ResourceLookupTest, RejectsBadArguments)
{
    BYTE* data = nullptr;
    DWORD size = 0;
    EXPECT_EQ(CorvaneReadResource(u"x", "REGISTRY", 1, 0, nullptr, &size), E_POINTER);
    EXPECT_EQ(CorvaneReadResource(u"x", "REGISTRY", 1, 0, &data, nullptr), E_POINTER);
    EXPECT_EQ(CorvaneReadResource(nullptr, "REGISTRY", 1, 0, &data, &size), E_INVALIDARG);
    EXPECT_EQ(CorvaneReadResource(u"x", nullptr, 1, 0, &data, &size), E_INVALIDARG);
    EXPECT_EQ(CorvaneReadResource(u"x", "REGISTRY", 1, 0x10000, &data, &size), E_INVALIDARG);
}

TEST(ResourceLookupTest, OutOfMemoryFailsWithoutLeaking)
{
    const std::string module = Env("RESOURCE_TEST_MODULE");
    for (std::uint32_t n = 1;; ++n) {
        const std::int64_t live = CorvaneLiveAllocations();
        CorvaneFailAllocationAfter(n, TRUE);
        const ReadResult result = Read(module, "REGISTRY", 102, 0x0409);
        CorvaneFailAllocationAfter(0, FALSE);
        EXPECT_EQ(CorvaneLiveAllocations(), live);
        if (result.hr == S_OK) {
            break;
        }
        ASSERT_EQ(result.hr, E_OUTOFMEMORY) << "allocation " << n;
    }
}

const std::vector<RawResource> kSampleResources = {
    {"REGISTRY", 102, 0x0409, Bytes{'a', 'b', 'c'}},
    {"TYPELIB", 1, 0x0409, Bytes{1, 2, 3, 4, 5}},
    {"#16", 1, 0x0409, Bytes{9}},
};

TEST(ResourceFileTest, ReadsBothElfClasses)
{
    for (const bool wide : {true, false}) {
        const Bytes elf = BuildElf({{".text", Bytes(8, 0)}, {".rsrc", BuildResourceImage(kSampleResources)}}, wide);
        const ReadResult result = Read(WriteTempFile("classes.so", elf), "TYPELIB", 1, 0x0409);
        ASSERT_EQ(result.hr, S_OK) << "64-bit: " << wide;
        EXPECT_EQ(result.data, (Bytes{1, 2, 3, 4, 5}));
    }
}

TEST(ResourceFileTest, EveryTruncationFailsCleanly)
{
    for (const bool wide : {true, false}) {
        const Bytes elf = BuildElf({{".rsrc", BuildResourceImage(kSampleResources)}}, wide);
        for (std::size_t length = 0; length < elf.size(); ++length) {
            const Bytes cut(elf.begin(), elf.begin() + static_cast<std::ptrdiff_t>(length));
            EXPECT_TRUE(Failed(Read(WriteTempFile("cut.so", cut), "TYPELIB", 1).hr)) << "length " << length;
        }
    }
}

TEST(ResourceFileTest, EveryCorruptedWordFailsCleanlyOrReadsInsideTheFile)
{
    for (const bool wide : {true, false}) {
        const Bytes elf = BuildElf({{".rsrc", BuildResourceImage(kSampleResources)}}, wide);
        const auto size = static_cast<std::uint32_t>(elf.size());
        for (std::size_t at = 0; at + 4 <= elf.size(); at += 2) {
            for (const std::uint32_t value : {0u, 1u, 0xFFFFu, size - 1, size, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
                Bytes damaged = elf;
                PutU32(damaged, at, value);
                const ReadResult result = Read(WriteTempFile("corrupt.so", damaged), "TYPELIB", 1);
                EXPECT_LE(result.data.size(), elf.size()) << "offset " << at << " value " << value;
            }
        }
    }
}

struct SectionDamage {
    const char* what;
    std::function<void(Bytes&)> damage;
};

class DamagedSectionTest : public testing::TestWithParam<SectionDamage> {};

TEST_P(DamagedSectionTest, FailsAsMalformed)
{
    Bytes image = BuildResourceImage(kSampleResources);
    GetParam().damage(image);
    const Bytes elf = BuildElf({{".rsrc", image}});
    EXPECT_EQ(Read(WriteTempFile("damaged.so", elf), "TYPELIB", 1).hr, kMalformedSection);
}

std::uint32_t U32At(const Bytes& b, std::size_t at)
{
    return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DamagedSectionTest,
    testing::Values(
        SectionDamage{"magic", [](Bytes& b) { b[0] = 'X'; }},
        SectionDamage{"version", [](Bytes& b) { PutU32(b, 4, 2); }},
        SectionDamage{"count beyond the section", [](Bytes& b) { PutU32(b, 8, 0x10000000); }},
        SectionDamage{"type name outside", [](Bytes& b) { PutU32(b, 12, static_cast<std::uint32_t>(b.size())); }},
        SectionDamage{"type name unterminated",
                      [](Bytes& b) {
                          b.back() = 'X';
                          PutU32(b, 12, static_cast<std::uint32_t>(b.size() - 1));
                      }},
        SectionDamage{"reserved word set", [](Bytes& b) { PutU16(b, 12 + 10, 1); }},
        SectionDamage{"data offset outside", [](Bytes& b) { PutU32(b, 12 + 12, 0xFFFFFFF0u); }},
        SectionDamage{"data size outside", [](Bytes& b) { PutU32(b, 12 + 16, static_cast<std::uint32_t>(b.size())); }},
        SectionDamage{"duplicate entry",
                      [](Bytes& b) {
                          // The third entry becomes a second TYPELIB 1 (type name of entry 2).
                          PutU32(b, 12 + 40, U32At(b, 12 + 20));
                      }}),
    CaseName<SectionDamage>);

TEST(ResourceFileTest, DuplicateThatDiffersOnlyInCaseIsMalformed)
{
    const Bytes image = BuildResourceImage({{"TYPELIB", 1, 0x0409, {1}}, {"typelib", 1, 0x0409, {2}}});
    EXPECT_EQ(Read(WriteTempFile("case.so", BuildElf({{".rsrc", image}})), "TYPELIB", 1).hr, kMalformedSection);
}

struct ElfDamage {
    const char* what;
    std::function<void(Bytes&, const ElfLayoutInfo&)> damage;
};

class DamagedElfTest : public testing::TestWithParam<ElfDamage> {};

TEST_P(DamagedElfTest, FailsAsBadModule)
{
    Bytes elf = BuildElf({{".rsrc", BuildResourceImage(kSampleResources)}});
    GetParam().damage(elf, DescribeElf(elf));
    EXPECT_EQ(Read(WriteTempFile("damaged-elf.so", elf), "TYPELIB", 1).hr, kBadModule);
}

// Section 1 is .rsrc, the last one the name table.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedElfTest,
    testing::Values(ElfDamage{"big endian", [](Bytes& b, const ElfLayoutInfo&) { b[5] = 2; }},
                    ElfDamage{"unknown class", [](Bytes& b, const ElfLayoutInfo&) { b[4] = 3; }},
                    ElfDamage{"section table outside",
                              [](Bytes& b, const ElfLayoutInfo&) { PutU64(b, 0x28, b.size()); }},
                    ElfDamage{"no section table", [](Bytes& b, const ElfLayoutInfo&) { PutU64(b, 0x28, 0); }},
                    ElfDamage{"short section entries", [](Bytes& b, const ElfLayoutInfo&) { PutU16(b, 0x3A, 8); }},
                    ElfDamage{"too many sections", [](Bytes& b, const ElfLayoutInfo&) { PutU16(b, 0x3C, 0x7FFF); }},
                    ElfDamage{"name table index", [](Bytes& b, const ElfLayoutInfo&) { PutU16(b, 0x3E, 9); }},
                    ElfDamage{"section offset outside",
                              [](Bytes& b, const ElfLayoutInfo& l) {
                                  PutU64(b, l.sectionHeaderOffset + l.sectionHeaderSize + 0x18, 0xFFFFFFFFFFFFull);
                              }},
                    ElfDamage{"section size outside",
                              [](Bytes& b, const ElfLayoutInfo& l) {
                                  PutU64(b, l.sectionHeaderOffset + l.sectionHeaderSize + 0x20, b.size());
                              }},
                    ElfDamage{"section without file bytes",
                              [](Bytes& b, const ElfLayoutInfo& l) {
                                  PutU32(b, l.sectionHeaderOffset + l.sectionHeaderSize + 4, 8);
                              }},
                    ElfDamage{"name table outside",
                              [](Bytes& b, const ElfLayoutInfo& l) {
                                  PutU64(b, l.sectionHeaderOffset + 2 * l.sectionHeaderSize + 0x20, 0xFFFFFFFFull);
                              }}),
    CaseName<ElfDamage>);

TEST(ResourceFileTest, TwoResourceSectionsAreRejected)
{
    const Bytes image = BuildResourceImage(kSampleResources);
    const Bytes elf = BuildElf({{".rsrc", image}, {".rsrc", image}});
    EXPECT_EQ(Read(WriteTempFile("two.so", elf), "TYPELIB", 1).hr, kBadModule);
}

// The directory is kept per version of a file: a file changed in place or
// replaced, even with the same size, is read again.
TEST(ResourceFileTest, AChangedModuleFileIsReadAgain)
{
    const auto module = [](BYTE value) {
        return BuildElf({{".rsrc", BuildResourceImage({{"REGISTRY", 102, 0x0409, Bytes{value, value}}})}});
    };
    const std::string path = WriteTempFile("changing.so", module(1));
    // Past the clock tick of the write, so that the directory is kept.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(Read(path, "REGISTRY", 102).data, (Bytes{1, 1}));
    EXPECT_EQ(Read(path, "REGISTRY", 102).data, (Bytes{1, 1}));
    {
        const Bytes changed = module(2);
        std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
        file.write(reinterpret_cast<const char*>(changed.data()), static_cast<std::streamsize>(changed.size()));
    }
    EXPECT_EQ(Read(path, "REGISTRY", 102).data, (Bytes{2, 2})) << "changed in place";
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(Read(WriteTempFile("changing.so", module(3)), "REGISTRY", 102).data, (Bytes{3, 3})) << "replaced";
    // Changed twice within one clock tick (most likely): the first version
    // read must not have been kept.
    for (const BYTE value : {BYTE{4}, BYTE{5}}) {
        const Bytes changed = module(value);
        {
            std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
            file.write(reinterpret_cast<const char*>(changed.data()), static_cast<std::streamsize>(changed.size()));
        }
        EXPECT_EQ(Read(path, "REGISTRY", 102).data, (Bytes{value, value}));
    }
}

// The descriptors of the process open on `path`, as the system names them
// (a file replaced on disk gets " (deleted)" appended).
std::vector<int> DescriptorsOn(const std::string& path)
{
    std::vector<int> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error).string() == path) {
            found.push_back(std::stoi(entry.path().filename().string()));
        }
    }
    return found;
}

// A kept module file stays open between lookups, closed on exec; once the
// file is replaced, the old one is closed rather than held on to.
TEST(ResourceFileTest, AKeptModuleFileIsClosedOnceReplaced)
{
    const auto module = [](BYTE value) {
        return BuildElf({{".rsrc", BuildResourceImage({{"REGISTRY", 102, 0x0409, Bytes{value}}})}});
    };
    const std::string path = WriteTempFile("replaced.so", module(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(Read(path, "REGISTRY", 102).data, Bytes{1});
    const std::vector<int> kept = DescriptorsOn(path);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NE(fcntl(kept[0], F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_EQ(Read(path, "REGISTRY", 102).data, Bytes{1});
    EXPECT_EQ(DescriptorsOn(path), kept) << "reused, not opened again";

    const std::string next = WriteTempFile("replaced.so.next", module(2));
    ASSERT_EQ(std::rename(next.c_str(), path.c_str()), 0);
    EXPECT_EQ(Read(path, "REGISTRY", 102).data, Bytes{2});
    EXPECT_TRUE(DescriptorsOn(path + " (deleted)").empty());
    std::remove(path.c_str());
    EXPECT_EQ(Read(path, "REGISTRY", 102).hr, HresultFromWin32(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(DescriptorsOn(path + " (deleted)").empty()) << "a removed file is let go";
}

} // namespace
} // namespace corvane::test
