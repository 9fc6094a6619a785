// The registry file: its text, what is refused, batches and the read cache.
#include "tests/platform/registry/registry_fixture.h"

namespace corvane::testing {
namespace {

using RegistryFile = RegistryTest;

std::string Problem()
{
    char buffer[512];
    CorvaneRegistryProblem(buffer, sizeof buffer);
    return buffer;
}

// Makes the store read the file again: a copy under a new inode replaces it.
void ReplaceWithCopy(const std::string& path)
{
    const std::string copy = path + ".copy";
    std::filesystem::copy_file(path, copy);
    std::filesystem::rename(copy, path);
}

TEST_F(RegistryFile, IsTheEditorsExportFormat)
{
    ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"CLSID\\{1}", nullptr, u"Say \"hi\" C:\\x"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"CLSID\\{1}", u"ThreadingModel", u"Both"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"CLSID\\{1}\\Empty\\Leaf", u"Ünï", u"čšž"), ERROR_SUCCESS);
    RegKey key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"CLSID\\{1}", 0, KEY_ALL_ACCESS, key.Out()), ERROR_SUCCESS);
    const DWORD number = 10;
    const BYTE bytes[] = {0x01, 0xAB};
    ASSERT_EQ(RegSetValueExW(key.get(), u"N", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key.get(), u"B", 0, REG_BINARY, bytes, 2), ERROR_SUCCESS);

    EXPECT_EQ(FileText(), "Windows Registry Editor Version 5.00\n"
                          "\n"
                          "[HKEY_CLASSES_ROOT\\CLSID]\n"
                          "\n"
                          "[HKEY_CLASSES_ROOT\\CLSID\\{1}]\n"
                          "@=\"Say \\\"hi\\\" C:\\\\x\"\n"
                          "\"ThreadingModel\"=\"Both\"\n"
                          "\"N\"=dword:0000000a\n"
                          "\"B\"=hex:01,ab\n"
                          "\n"
                          "[HKEY_CLASSES_ROOT\\CLSID\\{1}\\Empty]\n"
                          "\n"
                          "[HKEY_CLASSES_ROOT\\CLSID\\{1}\\Empty\\Leaf]\n"
                          "\"Ünï\"=\"čšž\"\n"
                          "\n");
}

TEST_F(RegistryFile, HandWrittenFilesAreRead)
{
    WriteFile("\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
              "\r\n"
              "; a comment\r\n"
              "[HKEY_CLASSES_ROOT\\Vendor.Class]\r\n"
              "@=\"Vendor Class\"\r\n"
              "[HKEY_CLASSES_ROOT\\Vendor.Class\\CLSID]\r\n"
              "@ = \"{2}\"\r\n"
              "\"Long\"=hex:01,02,\\\r\n"
              "  03\r\n"
              "\"Multi\"=hex(7):41,00,00,00,00,00\r\n");
    EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, u"vendor.class"), u"Vendor Class");
    EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, u"Vendor.Class\\CLSID"), u"{2}");
    const auto longValue = ReadValue(HKEY_CLASSES_ROOT, u"Vendor.Class\\CLSID", u"Long");
    ASSERT_TRUE(longValue);
    ASSERT_EQ(longValue->bytes.size(), 3u);
    EXPECT_EQ(longValue->bytes[2], 3);
    const auto multi = ReadValue(HKEY_CLASSES_ROOT, u"Vendor.Class\\CLSID", u"Multi");
    ASSERT_TRUE(multi);
    EXPECT_EQ(multi->type, REG_MULTI_SZ);
    EXPECT_EQ(multi->bytes.size(), 6u);
}

TEST_F(RegistryFile, SectionsFindTheirKeysInAnyOrder)
{
    WriteFile("Windows Registry Editor Version 5.00\n"
              "[HKEY_CLASSES_ROOT\\A\\B\\C]\n@=\"c\"\n"
              "[HKEY_CLASSES_ROOT\\A]\n@=\"a\"\n"
              "[HKEY_CLASSES_ROOT\\AB]\n@=\"ab\"\n"
              "[HKEY_CLASSES_ROOT\\a\\b]\n@=\"b\"\n"
              "[HKEY_CLASSES_ROOT\\A\\B\\D]\n@=\"d\"\n"
              "[HKEY_CURRENT_USER\\A\\B]\n@=\"user\"\n"
              "[HKEY_CLASSES_ROOT\\A\\B\\C]\n\"More\"=\"m\"\n");
    EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, u"A"), u"a");
    EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, u"AB"), u"ab");
    EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, u"A\\B"), u"b");
    EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, u"A\\B\\C"), u"c");
    EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, u"A\\B\\C", u"More"), u"m");
    EXPECT_EQ(StringValue(HKEY_CURRENT_USER, u"A\\B"), u"user");
    EXPECT_EQ(test::SubKeys(u"A\\B"), (std::set<std::u16string>{u"C", u"D"}));
    EXPECT_EQ(test::SubKeys(u""), (std::set<std::u16string>{u"A", u"AB"}));
}

TEST_F(RegistryFile, LongBinaryValuesWrapAndReadBack)
{
    RegKey key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u"Bin", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Out(), nullptr),
              ERROR_SUCCESS);
    std::vector<BYTE> bytes(200);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<BYTE>(i * 7);
    }
    ASSERT_EQ(RegSetValueExW(key.get(), u"Blob", 0, REG_BINARY, bytes.data(), 200), ERROR_SUCCESS);
    const std::string text = FileText();
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        EXPECT_LE(end - start, 80u);
    }
    // As an export wraps: a line ends in ",\\" once it passes 76 columns
    // (22 bytes after the name here), continuation lines start with two
    // blanks and hold 25 bytes.
    const std::size_t first = text.find("\"Blob\"=hex:00,07,");
    ASSERT_NE(first, std::string::npos);
    const std::size_t firstEnd = text.find('\n', first);
    EXPECT_EQ(text.substr(first, firstEnd - first).size(), 78u);
    EXPECT_EQ(text.substr(firstEnd - 2, 2), ",\\");
    const std::size_t secondEnd = text.find('\n', firstEnd + 1);
    EXPECT_EQ(text.substr(firstEnd + 1, 2), "  ");
    EXPECT_EQ(secondEnd - firstEnd - 1, 2u + 25 * 3 + 1);
    ReplaceWithCopy(RegistryPath());
    const auto loads = CorvaneRegistryFileLoads();
    std::vector<BYTE> out(256);
    DWORD size = 256;
    ASSERT_EQ(RegQueryValueExW(key.get(), u"Blob", nullptr, nullptr, out.data(), &size), ERROR_SUCCESS);
    EXPECT_EQ(CorvaneRegistryFileLoads(), loads + 1);
    out.resize(size);
    EXPECT_EQ(out, bytes);
}

TEST_F(RegistryFile, OddNamesSurviveTheFile)
{
    const std::vector<std::u16string> names = {u"a]b", u" lead", u"trail ",  u"quote\"",         u";semi",
                                               u"[x",  u"@",     u"tab\tin", u"\u00e9\U0001F600"};
    for (const auto& name : names) {
        const std::u16string path = u"Odd\\" + name;
        ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, path.c_str(), name.c_str(), u"v\\\"" + name), ERROR_SUCCESS);
    }
    ReplaceWithCopy(RegistryPath());
    const auto loads = CorvaneRegistryFileLoads();
    for (const auto& name : names) {
        const std::u16string path = u"Odd\\" + name;
        EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, path, name.c_str()), u"v\\\"" + name);
    }
    EXPECT_EQ(CorvaneRegistryFileLoads(), loads + 1);
}

// Names and texts are scanned many bytes at a time: an escape, a character
// beyond ASCII or a tab is found wherever it stands.
TEST_F(RegistryFile, ACharacterThatNeedsASecondLookIsFoundAtAnyPosition)
{
    const std::vector<std::pair<std::string, std::u16string>> marks = {
        {"\\\"", u"\""}, {"\\\\", u"\\"}, {"\xC3\xA9", u"\u00e9"}, {"\t", u"\t"}};
    constexpr std::size_t kLength = 40;
    std::string file = "Windows Registry Editor Version 5.00\n";
    for (std::size_t at = 0; at < kLength; ++at) {
        for (std::size_t m = 0; m < marks.size(); ++m) {
            const std::string wide = m == 2 ? marks[m].first : "";
            file += "[HKEY_CLASSES_ROOT\\P\\" + std::string(at, 'k') + wide + "-" + std::to_string(m) + "]\n@=\"" +
                    std::string(at, 'a') + marks[m].first + std::string(kLength - at, 'b') + "\"\n";
        }
    }
    WriteFile(file);
    for (std::size_t at = 0; at < kLength; ++at) {
        for (std::size_t m = 0; m < marks.size(); ++m) {
            const std::u16string key = u"P\\" + std::u16string(at, u'k') + (m == 2 ? marks[m].second : u"") + u"-" +
                                       static_cast<char16_t>(u'0' + m);
            EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, key),
                      std::u16string(at, u'a') + marks[m].second + std::u16string(kLength - at, u'b'))
                << at << " " << m;
        }
    }
}

class MalformedRegistryFile : public RegistryTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(MalformedRegistryFile, IsRefusedAndNeverOverwritten)
{
    const std::string& text = GetParam();
    WriteFile(text);
    RegKey key;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"A", 0, KEY_READ, key.Out()), ERROR_BADDB);
    EXPECT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u"New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Out(), nullptr),
              ERROR_BADDB);
    EXPECT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, u"A"), ERROR_BADDB);
    EXPECT_EQ(CorvaneRegistryBeginBatch(), ERROR_BADDB);
    EXPECT_EQ(FileText(), text);
    const std::string problem = Problem();
    EXPECT_NE(problem.find(RegistryPath()), std::string::npos) << problem;
    EXPECT_NE(problem.find("line "), std::string::npos) << problem;
}

const std::string kHeader = "Windows Registry Editor Version 5.00\n";

// A section `levels` keys below HKEY_CLASSES_ROOT.
std::string DeepSection(std::size_t levels)
{
    std::string section = "[HKEY_CLASSES_ROOT";
    for (std::size_t i = 0; i < levels; ++i) {
        section += "\\k";
    }
    return section + "]\n";
}

INSTANTIATE_TEST_SUITE_P(Limits, MalformedRegistryFile,
                         ::testing::Values(kHeader + DeepSection(513), kHeader + DeepSection(512) + DeepSection(513),
                                           kHeader + "[HKEY_CLASSES_ROOT\\A]\n[HKEY_CLASSES_ROOT\\A\\\x01]\n",
                                           kHeader + "[HKEY_CLASSES_ROOT\\" + std::string(256, 'x') + "]\n",
                                           kHeader + "[HKEY_CLASSES_ROOT\\" + std::string(100000, 'x') + "]\n",
                                           kHeader + "[HKEY_CLASSES_ROOT\\A]\n\"" + std::string(16384, 'v') +
                                               "\"=\"\"\n"));

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedRegistryFile,
    ::testing::Values("REGEDIT4\n[HKEY_CLASSES_ROOT\\A]\n",
                      "Windows Registry Editor Version 5.00\n\"Orphan\"=\"value before any section\"\n",
                      "Windows Registry Editor Version 5.00\n[HKEY_CLASSES_ROOT\\A\n",
                      "Windows Registry Editor Version 5.00\n[HKEY_NOWHERE\\A]\n",
                      "Windows Registry Editor Version 5.00\n[HKEY_CLASSES_ROOT\\A\\\\B]\n",
                      "Windows Registry Editor Version 5.00\n[-HKEY_CLASSES_ROOT\\A]\n",
                      "Windows Registry Editor Version 5.00\n[HKEY_CLASSES_ROOT\\A]\n@=\"unterminated\n",
                      "Windows Registry Editor Version 5.00\n[HKEY_CLASSES_ROOT\\A]\n@=\"bad \\n escape\"\n",
                      "Windows Registry Editor Version 5.00\n[HKEY_CLASSES_ROOT\\A]\n\"N\"=dword:123456789\n",
                      "Windows Registry Editor Version 5.00\n[HKEY_CLASSES_ROOT\\A]\n\"B\"=hex:0g\n",
                      "Windows Registry Editor Version 5.00\n[HKEY_CLASSES_ROOT\\A]\n\"B\"=hex:01,\\\n",
                      "Windows Registry Editor Version 5.00\n[HKEY_CLASSES_ROOT\\A]\nnot a value\n",
                      "Windows Registry Editor Version 5.00\n[HKEY_CLASSES_ROOT\\\xC3\x28]\n",
                      kHeader + "[HKEY_CLASSES_ROOT\\" + std::string(20, 'x') + "\x01]\n",
                      kHeader + "[HKEY_CLASSES_ROOT\\A]\n@=\"" + std::string(17, 'a') + "\xC3\x28\"\n",
                      kHeader + "[HKEY_CLASSES_ROOT\\A]\n@=\"" + std::string(30, 'a') + "\\n\"\n",
                      kHeader + "[HKEY_CLASSES_ROOT\\A]\n\"" + std::string(25, 'n') + "\x02\"=\"\"\n"));

// A file of some megabytes is read and checked in parts on several threads:
// it answers as a small one does, a fault near its end counted on the right
// line, and so does the child of a fork made once those threads ran.
TEST_F(RegistryFile, ALargeFileAnswersAsASmallOneDoes)
{
    constexpr int kKeys = 80000;
    std::string text = kHeader + "\n";
    for (int i = 0; i < kKeys; ++i) {
        const std::string n = std::to_string(i);
        text.append("[HKEY_CLASSES_ROOT\\Large\\K").append(n).append("]\n@=\"value ").append(n).append("\"\n\n");
    }
    WriteFile(text);
    EXPECT_EQ(StringValue(u"Large\\K0"), u"value 0");
    EXPECT_EQ(StringValue(u"Large\\K31415"), u"value 31415");
    EXPECT_EQ(StringValue(u"Large\\K79999"), u"value 79999");

    WriteFile(text + "[HKEY_CLASSES_ROOT\\Large\\Bad]\n@=bad\n");
    RegKey key;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"Large", 0, KEY_READ, key.Out()), ERROR_BADDB);
    // The header line, a blank one, three lines a key, the bad key's header.
    const std::string line = ": line " + std::to_string(2 + 3 * kKeys + 2) + ": ";
    EXPECT_NE(Problem().find(line), std::string::npos) << Problem();

    WriteFile(text + "[HKEY_CLASSES_ROOT\\Large\\Last]\n@=\"last\"\n");
    const pid_t child = Spawn([] { return StringValue(u"Large\\Last") == u"last" ? 0 : 1; });
    EXPECT_EQ(ExitCode(child), 0);
}

TEST_F(RegistryFile, KeysAtTheLimitsSurviveTheFile)
{
    const std::u16string deepest = NestedPath(511) + u"\\" + std::u16string(255, u'n');
    const std::u16string valueName(16383, u'v');
    ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, deepest.c_str(), valueName.c_str(), u"deep"), ERROR_SUCCESS);
    ReplaceWithCopy(RegistryPath());
    EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, deepest, valueName.c_str()), u"deep");
    EXPECT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, u"k"), ERROR_SUCCESS);
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, u"k"));
}

TEST_F(RegistryFile, TheDeepestTreeIsWrittenReadAndDeletedOnASmallStack)
{
    LONG created = -1;
    LONG deleted = -1;
    bool readBack = false;
    const std::string path = RegistryPath();
    OnSmallStack([&] {
        created = SetString(HKEY_CLASSES_ROOT, NestedPath(512).c_str(), nullptr, u"deep");
        ReplaceWithCopy(path);
        readBack = StringValue(HKEY_CLASSES_ROOT, NestedPath(512)) == u"deep";
        deleted = RegDeleteTreeW(HKEY_CLASSES_ROOT, u"k");
    });
    EXPECT_EQ(created, ERROR_SUCCESS);
    EXPECT_TRUE(readBack);
    EXPECT_EQ(deleted, ERROR_SUCCESS);
}

TEST_F(RegistryFile, AWriterRemovesStaleTemporaryCopiesOfItsFileOnly)
{
    const std::filesystem::path file(RegistryPath());
    const std::string name = file.filename().string();
    const std::vector<std::string> stale = {name + ".tmp-a1B2c3", name + ".tmp-ZZZZZZ"};
    const std::vector<std::string> others = {name + ".tmp-a1B2c", name + ".tmp-a1B2c34", name + ".tmp-a1B2c_",
                                             name + ".bak",       name + ".XXXXXX",      "other.reg.tmp-a1B2c3"};
    for (const auto& entry : stale) {
        std::ofstream(file.parent_path() / entry) << "left by a writer that died";
    }
    for (const auto& entry : others) {
        std::ofstream(file.parent_path() / entry) << "not the registry's";
    }
    std::filesystem::create_directory(file.parent_path() / (name + ".tmp-subdir"));
    ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"A", nullptr, u"v"), ERROR_SUCCESS);
    for (const auto& entry : stale) {
        EXPECT_FALSE(std::filesystem::exists(file.parent_path() / entry)) << entry;
    }
    for (const auto& entry : others) {
        EXPECT_TRUE(std::filesystem::exists(file.parent_path() / entry)) << entry;
        std::filesystem::remove(file.parent_path() / entry);
    }
    EXPECT_TRUE(std::filesystem::is_directory(file.parent_path() / (name + ".tmp-subdir")));
    std::filesystem::remove(file.parent_path() / (name + ".tmp-subdir"));
}

TEST_F(RegistryFile, AMissingOrEmptyFileIsAnEmptyRegistry)
{
    RegKey key;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"A", 0, KEY_READ, key.Out()), ERROR_FILE_NOT_FOUND);
    WriteFile("\n  \n");
    EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"A", 0, KEY_READ, key.Out()), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Problem(), "");
}

TEST_F(RegistryFile, WithoutTheVariableTheFileIsInTheUsersConfigFolder)
{
    const std::string home = RegistryPath() + ".home";
    const std::string config = RegistryPath() + ".config";
    const char* savedHome = std::getenv("HOME");
    const std::string oldHome = savedHome ? savedHome : "";
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    const std::optional<std::string> oldConfig = savedConfig ? std::optional<std::string>(savedConfig) : std::nullopt;
    ::unsetenv("CORVANE_REGISTRY");
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", "", 1);
    EXPECT_EQ(SetString(HKEY_CLASSES_ROOT, u"InHome", nullptr, u"h"), ERROR_SUCCESS);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    EXPECT_EQ(SetString(HKEY_CLASSES_ROOT, u"InConfig", nullptr, u"c"), ERROR_SUCCESS);
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, u"InHome"));
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, u"InHome"));
    ::setenv("HOME", oldHome.c_str(), 1);
    if (oldConfig) {
        ::setenv("XDG_CONFIG_HOME", oldConfig->c_str(), 1);
    }
    ::setenv("CORVANE_REGISTRY", RegistryPath().c_str(), 1);
    EXPECT_TRUE(std::filesystem::exists(home + "/.config/corvane/registry.reg"));
    EXPECT_TRUE(std::filesystem::exists(config + "/corvane/registry.reg"));
    std::filesystem::remove_all(home);
    std::filesystem::remove_all(config);
}

TEST_F(RegistryFile, MissingFoldersAreCreatedAndNoTemporaryFileStays)
{
    const std::string nested = RegistryPath() + ".d/deeper/registry.reg";
    ::setenv("CORVANE_REGISTRY", nested.c_str(), 1);
    ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"A", nullptr, u"v"), ERROR_SUCCESS);
    EXPECT_TRUE(std::filesystem::exists(nested));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(nested).parent_path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"registry.reg", "registry.reg.lock"}));
    std::filesystem::remove_all(RegistryPath() + ".d");
}

TEST_F(RegistryFile, ABatchWritesTheFileOnceAndARollbackUndoesIt)
{
    const auto writes = CorvaneRegistryFileWrites();
    {
        RegistryBatch batch;
        ASSERT_EQ(batch.status(), ERROR_SUCCESS);
        for (int i = 0; i < 40; ++i) {
            const std::u16string path = u"CLSID\\{" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                                        std::u16string(1, static_cast<char16_t>(u'a' + i / 26)) + u"}\\InprocServer32";
            ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, path.c_str(), nullptr, u"module.so"), ERROR_SUCCESS);
            ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, path.c_str(), u"ThreadingModel", u"Both"), ERROR_SUCCESS);
        }
        EXPECT_EQ(CorvaneRegistryFileWrites(), writes);
        EXPECT_EQ(batch.Commit(), ERROR_SUCCESS);
    }
    EXPECT_EQ(CorvaneRegistryFileWrites(), writes + 1);
    EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, u"CLSID\\{Bb}\\InprocServer32"), u"module.so");

    {
        RegistryBatch outer;
        ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"Kept", nullptr, u"k"), ERROR_SUCCESS);
        {
            RegistryBatch inner;
            ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"Undone", nullptr, u"u"), ERROR_SUCCESS);
            ASSERT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, u"CLSID"), ERROR_SUCCESS);
            // Leaving the scope rolls the inner batch back.
        }
        EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, u"CLSID\\{Aa}"));
        EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, u"Undone"));
        EXPECT_EQ(outer.Commit(), ERROR_SUCCESS);
    }
    EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, u"Kept"), u"k");
    EXPECT_EQ(CorvaneRegistryFileWrites(), writes + 2);

    {
        RegistryBatch dropped;
        ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"Dropped", nullptr, u"d"), ERROR_SUCCESS);
        EXPECT_EQ(dropped.Rollback(), ERROR_SUCCESS);
    }
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, u"Dropped"));
    EXPECT_EQ(CorvaneRegistryFileWrites(), writes + 2);
    EXPECT_EQ(CorvaneRegistryEndBatch(TRUE), ERROR_INVALID_PARAMETER) << "no batch is open";
}

// Every kind of change, undone by the nested batch that made it, leaves the
// tree exactly as it was: the file written after it has only the later change.
TEST_F(RegistryFile, ANestedRollbackUndoesEveryKindOfChange)
{
    ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"A", u"First", u"1"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"A", u"Second", u"2"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"A", u"Third", u"3"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"B\\Deep\\Deeper", nullptr, u"d"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"C\\Sub", u"V", u"c"), ERROR_SUCCESS);
    const std::string before = FileText();
    {
        RegistryBatch outer;
        {
            RegistryBatch inner;
            ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"A", u"Second", u"changed"), ERROR_SUCCESS);
            ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"A", u"Fourth", u"new"), ERROR_SUCCESS);
            RegKey a;
            ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"A", 0, KEY_ALL_ACCESS, a.Out()), ERROR_SUCCESS);
            ASSERT_EQ(RegDeleteValueW(a.get(), u"First"), ERROR_SUCCESS);
            {
                RegistryBatch committedInside;
                ASSERT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, u"B"), ERROR_SUCCESS);
                ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"B\\Deep", nullptr, u"recreated"), ERROR_SUCCESS);
                ASSERT_EQ(committedInside.Commit(), ERROR_SUCCESS);
            }
            RegKey c;
            ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"C", 0, KEY_ALL_ACCESS, c.Out()), ERROR_SUCCESS);
            ASSERT_EQ(RegDeleteTreeW(c.get(), nullptr), ERROR_SUCCESS);
            ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"New\\Key", nullptr, u"n"), ERROR_SUCCESS);
            EXPECT_EQ(inner.Rollback(), ERROR_SUCCESS);
        }
        EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, u"B\\Deep\\Deeper"), u"d");
        ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"Zz", nullptr, u"later"), ERROR_SUCCESS);
        ASSERT_EQ(outer.Commit(), ERROR_SUCCESS);
    }
    EXPECT_EQ(FileText(), before + "[HKEY_CLASSES_ROOT\\Zz]\n@=\"later\"\n\n");
}

// Keys are read from the file when first used, a lookup may take one child
// out of a key's sections before the rest; whatever the order of use, every
// answer is that of the whole file.
TEST_F(RegistryFile, KeysReadOnFirstUseAnswerAsTheWholeFile)
{
    WriteFile("Windows Registry Editor Version 5.00\n"
              "[HKEY_CLASSES_ROOT\\CLSID\\{B}\\InprocServer32]\n@=\"b.so\"\n"
              "[HKEY_CLASSES_ROOT\\CLSID\\{A}]\n@=\"a\"\n"
              "[HKEY_CLASSES_ROOT\\Clsid\\{b}]\n@=\"class b\"\n"
              "[HKEY_CLASSES_ROOT\\CLSID\\\xC3\x9Cn\xC3\xAF]\n@=\"u\"\n"
              "[HKEY_CLASSES_ROOT\\CLSID\\{A}]\n\"Second\"=\"2\"\n@=\"a again\"\n"
              "[HKEY_CLASSES_ROOT\\CLSID\\{C}\\X\\Y]\n"
              "[HKEY_CLASSES_ROOT\\CLSID\\{D}]\n[HKEY_CLASSES_ROOT\\CLSID\\{E}]\n"
              "[HKEY_CLASSES_ROOT\\CLSID\\{AB}]\n@=\"ab\"\n");
    const std::set<std::u16string> children = {u"{A}", u"{AB}", u"{B}", u"{C}", u"{D}", u"{E}", u"\u00DCn\u00EF"};
    const auto lookups = [] {
        EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, u"clsid\\{b}\\inprocserver32"), u"b.so");
        EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, u"CLSID\\{B}"), u"class b");
        EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, u"CLSID\\{Z}"));
        EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, u"CLSID\\\u00FCn\u00EF")); // only A-Z fold
        EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, u"CLSID\\\u00DCN\u00EF"), u"u");
        EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, u"CLSID\\{a}"), u"a again");
        EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, u"CLSID\\{A}", u"Second"), u"2");
        EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, u"CLSID\\{C}\\X\\Y"));
        EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, u"CLSID\\{AB}"), u"ab");
    };
    // Lookups before the enumeration, then after it.
    lookups();
    EXPECT_EQ(test::SubKeys(u"CLSID"), children);
    EXPECT_EQ(test::SubKeys(u""), (std::set<std::u16string>{u"CLSID"}));
    ReplaceWithCopy(RegistryPath());
    EXPECT_EQ(test::SubKeys(u"CLSID"), children);
    lookups();
    // The values of a key set in two sections keep the order they were first set in.
    ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"Z", nullptr, u"z"), ERROR_SUCCESS);
    EXPECT_NE(FileText().find("[HKEY_CLASSES_ROOT\\CLSID\\{A}]\n@=\"a again\"\n\"Second\"=\"2\"\n\n"),
              std::string::npos);
}

TEST_F(RegistryFile, ReadsDoNotParseAnUnchangedFileAgain)
{
    ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"A", nullptr, u"v"), ERROR_SUCCESS);
    const auto loads = CorvaneRegistryFileLoads();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, u"A"), u"v");
    }
    EXPECT_EQ(CorvaneRegistryFileLoads(), loads);
}

} // namespace
} // namespace corvane::testing
