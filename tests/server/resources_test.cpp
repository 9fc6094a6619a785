// The resources embedded in the version-2 module: one registry script per
// catalogue row, the string table and the version record.
#include "server/class_catalogue_v2.h"
#include "tests/server/loaded_module.h"
#include "typelib_writer/typelib_model.h"

#include <corvane/platform/alloc.h>
#include <corvane/platform/resource.h>

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace corvane::server::testing {
namespace {

constexpr INT kUsEnglish = 0x0409;

// The bytes of a resource of the built module, or nothing.
std::optional<std::string> ReadResource(LPCSTR type, UINT id, INT language = kUsEnglish)
{
    const std::u16string path = Widen(kV2ModulePath);
    BYTE* data = nullptr;
    DWORD size = 0;
    if (Failed(CorvaneReadResource(path.c_str(), type, id, language, &data, &size))) {
        return std::nullopt;
    }
    std::string bytes(reinterpret_cast<const char*>(data), size);
    CorvaneFree(data);
    return bytes;
}

// The script of the first class, line by line as it is registered.
const std::string kFirstScript =
    "HKCR\r\n"
    "{\r\n"
    "\tCorvaneProperties.CorvaneNameProperty.2 = s 'CorvaneNameProperty Class'\r\n"
    "\t{\r\n"
    "\t\tCLSID = s '{6ED32452-7160-4448-B1FB-10F12841C105}'\r\n"
    "\t}\r\n"
    "\tCorvaneProperties.CorvaneNameProperty = s 'CorvaneNameProperty Class'\r\n"
    "\t{\r\n"
    "\t\tCLSID = s '{6ED32452-7160-4448-B1FB-10F12841C105}'\r\n"
    "\t\tCurVer = s 'CorvaneProperties.CorvaneNameProperty.2'\r\n"
    "\t}\r\n"
    "\tNoRemove CLSID\r\n"
    "\t{\r\n"
    "\t\tForceRemove {6ED32452-7160-4448-B1FB-10F12841C105} = s 'CorvaneNameProperty Class'\r\n"
    "\t\t{\r\n"
    "\t\t\tProgID = s 'CorvaneProperties.CorvaneNameProperty.2'\r\n"
    "\t\t\tVersionIndependentProgID = s 'CorvaneProperties.CorvaneNameProperty'\r\n"
    "\t\t\tInprocServer32 = s '%MODULE%'\r\n"
    "\t\t\t{\r\n"
    "\t\t\t\tval ThreadingModel = s 'Both'\r\n"
    "\t\t\t}\r\n"
    "\t\t\t'TypeLib' = s '{67AA8532-E791-4907-8A5F-B8FA18288872}'\r\n"
    "\t\t}\r\n"
    "\t}\r\n"
    "}\r\n";

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// Every other script is the first with its ProgID, class name and CLSID.
std::string ExpectedScript(const std::string& progId, const std::string& className, const std::string& clsid)
{
    std::string script = kFirstScript;
    ReplaceAll(script, "{6ED32452-7160-4448-B1FB-10F12841C105}", clsid);
    ReplaceAll(script, "CorvaneNameProperty Class", className + " Class");
    ReplaceAll(script, "CorvaneProperties.CorvaneNameProperty", progId);
    return script;
}

TEST(ModuleResources, FirstScriptIsTheTemplateInFull)
{
    EXPECT_EQ(ReadResource("REGISTRY", 102), kFirstScript);
}

// A few rows written out, the irregular ones among them.
TEST(ModuleResources, ScriptsOfRowsAsWritten)
{
    const struct {
        UINT id;
        const char* progId;
        const char* className;
        const char* clsid;
    } rows[] = {
        {107, "CorvaneProperties.CorvaneIpAddressProperty", "CorvaneIpAddressProperty",
         "{09DD9260-DE87-4F98-BBC3-DFF42F612698}"},
        {139, "CorvaneDriverFramework.ProtocolName", "ProtocolName", "{F5DFAC08-49D5-4A95-AA47-0448FF7CAA7E}"},
        {143, "CorvaneProperties.CorvaneConnectTimeout", "CorvaneConnectTimeoutProperty",
         "{5B8BC4DA-D49F-41FE-A3F9-E8F1701416DB}"},
        {151, "CorvaneDriverFramework.WriteTypePropert", "WriteTypeProperty", "{71FA820F-894C-4573-A92F-013E39F2CB11}"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ReadResource("REGISTRY", row.id), ExpectedScript(row.progId, row.className, row.clsid)) << row.id;
    }
}

TEST(ModuleResources, EveryRowHasItsScript)
{
    for (const ClassIdentity* row : v2::kClasses) {
        SCOPED_TRACE(row->className);
        EXPECT_EQ(ReadResource("REGISTRY", row->scriptId),
                  ExpectedScript(std::string(row->progId), std::string(row->className),
                                 corvane::test::Narrow(corvane::test::GuidText(row->clsid))));
    }
}

TEST(ModuleResources, ScriptIdsWithGaps)
{
    std::set<UINT> ids;
    for (const ClassIdentity* row : v2::kClasses) {
        ids.insert(row->scriptId);
    }
    EXPECT_EQ(ids.size(), 44u);
    for (UINT id = 102; id <= 151; ++id) {
        const bool gap = id == 108 || id == 118 || (id >= 132 && id <= 134) || id == 137;
        EXPECT_EQ(ids.count(id) == 0, gap) << id;
        EXPECT_EQ(ReadResource("REGISTRY", id).has_value(), !gap) << id;
    }
}

// The rows that break the pattern of the others, as the catalogue must hold them.
TEST(ModuleResources, IrregularProgIds)
{
    const std::string connect = *ReadResource("REGISTRY", 143);
    EXPECT_NE(connect.find("\tCorvaneProperties.CorvaneConnectTimeout = s 'CorvaneConnectTimeoutProperty Class'\r\n"),
              std::string::npos);
    const std::string writeType = *ReadResource("REGISTRY", 151);
    EXPECT_NE(writeType.find("\tCorvaneDriverFramework.WriteTypePropert.2 = s 'WriteTypeProperty Class'\r\n"),
              std::string::npos);
    const std::string protocol = *ReadResource("REGISTRY", 139);
    EXPECT_NE(protocol.find("CurVer = s 'CorvaneDriverFramework.ProtocolName.2'\r\n"), std::string::npos);
}

std::u16string Utf16At(const std::string& bytes, std::size_t at, std::size_t count)
{
    std::u16string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += static_cast<char16_t>(static_cast<std::uint8_t>(bytes[at + 2 * i]) |
                                      static_cast<std::uint8_t>(bytes[at + 2 * i + 1]) << 8);
    }
    return text;
}

std::uint16_t U16At(const std::string& bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1])
                                                                                 << 8);
}

std::uint32_t U32At(const std::string& bytes, std::size_t at)
{
    return U16At(bytes, at) | std::uint32_t{U16At(bytes, at + 2)} << 16;
}

TEST(ModuleResources, StringTableHoldsTheProjectName)
{
    // String 100 is entry 4 of block 7.
    const auto block = ReadResource("#6", 7);
    ASSERT_TRUE(block.has_value());
    std::size_t at = 0;
    for (int entry = 0; entry < 16; ++entry) {
        ASSERT_LE(at + 2, block->size());
        const std::uint16_t length = U16At(*block, at);
        at += 2;
        if (entry == 4) {
            EXPECT_EQ(Utf16At(*block, at, length), u"CorvaneProperties");
        } else {
            EXPECT_EQ(length, 0) << entry;
        }
        at += 2 * std::size_t{length};
    }
    EXPECT_EQ(at, block->size());
}

// The value of a string in the version record's string block.
std::u16string VersionString(const std::string& record, std::u16string_view key)
{
    const std::u16string pattern = std::u16string(key) + u'\0';
    for (std::size_t at = 0; at + 2 * pattern.size() <= record.size(); at += 2) {
        if (Utf16At(record, at, pattern.size()) != pattern) {
            continue;
        }
        // The node header is 6 bytes before the key; the value follows the
        // key on a 4-byte boundary and is valueLength characters long.
        const std::uint16_t valueLength = U16At(record, at - 4);
        std::size_t value = at + 2 * pattern.size();
        value = (value + 3) & ~std::size_t{3};
        return Utf16At(record, value, valueLength > 0 ? valueLength - 1u : 0u);
    }
    return u"<missing>";
}

TEST(ModuleResources, VersionRecord)
{
    const auto record = ReadResource("#16", 1);
    ASSERT_TRUE(record.has_value());
    ASSERT_GE(record->size(), 92u);
    EXPECT_EQ(U16At(*record, 0), record->size());
    EXPECT_EQ(Utf16At(*record, 6, 16), std::u16string(u"VS_VERSION_INFO\0", 16));
    // The fixed information: signature, then file and product versions 2.0.0.1409.
    const std::size_t fixed = 40;
    EXPECT_EQ(U32At(*record, fixed), 0xFEEF04BDu);
    EXPECT_EQ(U32At(*record, fixed + 8), 0x00020000u);
    EXPECT_EQ(U32At(*record, fixed + 12), 1409u);
    EXPECT_EQ(U32At(*record, fixed + 16), 0x00020000u);
    EXPECT_EQ(U32At(*record, fixed + 20), 1409u);
    EXPECT_EQ(VersionString(*record, u"040904b0").size(), 0u);
    EXPECT_EQ(VersionString(*record, u"FileVersion"), u"02.00.0000.01409");
    EXPECT_EQ(VersionString(*record, u"ProductVersion"), u"02.00.0000.01409");
    EXPECT_EQ(VersionString(*record, u"OriginalFilename"), u"CorvaneProperties.dll");
}

TEST(ModuleResources, TypeLibraryResource)
{
    const auto library = ReadResource("TYPELIB", 1);
    ASSERT_TRUE(library.has_value());
    EXPECT_EQ(library->substr(0, 4), "MSFT");
}

} // namespace
} // namespace corvane::server::testing
