#include "tests/platform/resources/test_files.h"
#include "tests/platform/typelib/typelib_fixture.h"
#include "tests/support/run_command.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

using corvane::test::CommandResult;
using corvane::test::Env;
using corvane::test::RunCommand;

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

const char* kPlainClsid = "{5C0B1E2A-7D41-4C35-9E8A-1F2B3C4D5E01}";

TEST(RegisterToolTest, RegistersListsAndUnregistersTheTestServer)
{
    const std::string tool = Env("TOOLS_TEST_REGSVR");
    const std::string server = Env("TOOLS_TEST_SERVER");
    CommandResult out = RunCommand(tool + " " + server);
    EXPECT_EQ(out.exitCode, 0) << out.output;
    EXPECT_TRUE(Contains(out.output, "DllRegisterServer")) << out.output;
    EXPECT_TRUE(Contains(out.output, "0x00000000 (S_OK)")) << out.output;

    out = RunCommand(tool + " --list");
    EXPECT_EQ(out.exitCode, 0);
    EXPECT_TRUE(Contains(out.output, kPlainClsid)) << out.output;
    EXPECT_TRUE(Contains(out.output, "Corvane.TestPlain")) << out.output;
    EXPECT_TRUE(Contains(out.output, server)) << out.output;

    out = RunCommand(tool + " -u " + server);
    EXPECT_EQ(out.exitCode, 0) << out.output;
    EXPECT_TRUE(Contains(out.output, "DllUnregisterServer")) << out.output;
    out = RunCommand(tool + " --list");
    EXPECT_FALSE(Contains(out.output, kPlainClsid)) << out.output;
}

TEST(RegisterToolTest, AMalformedRegistryIsReportedWithItsFileAndReason)
{
    const std::string registry = Env("CORVANE_REGISTRY");
    FILE* file = std::fopen(registry.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("Windows Registry Editor Version 5.00\n\n[HKEY_NOWHERE\\A]\n", file);
    std::fclose(file);
    const CommandResult out = RunCommand(Env("TOOLS_TEST_REGSVR") + " --list");
    std::remove(registry.c_str());
    EXPECT_EQ(out.exitCode, 1);
    EXPECT_TRUE(Contains(out.output, registry + ": line 3: unknown root key")) << out.output;
    EXPECT_FALSE(Contains(out.output, "no in-process classes")) << out.output;
}

TEST(DumpToolTest, PrintsTheLibraryOfAModule)
{
    const CommandResult out = RunCommand(Env("TOOLS_TEST_TLBDUMP") + " " + Env("TOOLS_TEST_TYPELIB_MODULE"));
    EXPECT_EQ(out.exitCode, 0) << out.output;
    for (const char* line :
         {"uuid(67AA8532-E791-4907-8A5F-B8FA18288872)", "version(2.0)",
          "helpstring(\"SampleProperties 2.0 Type Library\")", "library SAMPLEPROPERTIESLib",
          "coclass SampleIpAddressProperty", "[default] interface ISampleIpAddressProperty;", "cancreate",
          "interface ISampleIpAddressProperty", "[propget, id(0x60010000), helpstring(\"property IpAddress\")]",
          "HRESULT IpAddress([out, retval] ULONG* pVal);"}) {
        EXPECT_TRUE(Contains(out.output, line)) << line << "\n" << out.output;
    }
}

TEST(DumpToolTest, PrintsALibraryInACompilersLayoutAsItsOwn)
{
    const std::string tool = Env("TOOLS_TEST_TLBDUMP");
    const corvane::test::Bytes ours = corvane::test::ReadWholeFile(Env("TOOLS_TEST_TYPELIB"));
    ASSERT_FALSE(ours.empty());
    const CommandResult expected = RunCommand(tool + " " + Env("TOOLS_TEST_TYPELIB"));
    const CommandResult out =
        RunCommand(tool + " " + corvane::test::WriteTempFile("compiler.tlb", corvane::test::CompilerLayout(ours)));
    EXPECT_EQ(out.exitCode, 0) << out.output;
    EXPECT_TRUE(Contains(out.output, "HRESULT IpAddress([out, retval] ULONG* pVal);")) << out.output;
    // Past the first line, which names the file.
    EXPECT_EQ(out.output.substr(out.output.find('\n')), expected.output.substr(expected.output.find('\n')));
}

// Each tool run the wrong way: its exit status and the message that says why.
TEST(ToolsTest, ClearMessagesForWhatCannotBeDone)
{
    const std::string regsvr = Env("TOOLS_TEST_REGSVR");
    const std::string tlbdump = Env("TOOLS_TEST_TLBDUMP");
    const std::string tlbgen = Env("TOOLS_TEST_TLBGEN");
    const std::string data = Env("TOOLS_TEST_DATA");
    const std::string failing = Env("TOOLS_TEST_FAILING_SERVER");
    const std::string output = "/tmp/corvane-tools-" + std::to_string(::getpid()) + ".tlb";
    const struct {
        std::string command;
        int exitCode;
        std::string message;
    } cases[] = {
        {regsvr + " " + failing, 1, "failed 0x80004005 (E_FAIL)"},
        {regsvr + " -u " + failing, 1, "0x80070005 (E_ACCESSDENIED)"},
        {regsvr + " /nonexistent/module.so", 1, "/nonexistent/module.so: no such file"},
        {regsvr + " " + Env("TOOLS_TEST_TYPELIB_MODULE"), 1, "does not export DllRegisterServer"},
        {regsvr + " " + data + "/broken.tlbdesc", 1, "cannot be loaded as a module"},
        {regsvr, 2, "usage:"},
        {tlbdump + " /nonexistent/x.tlb", 1, "no such file"},
        {tlbdump + " " + data + "/broken.tlbdesc", 1, "TYPE_E_CANTLOADLIBRARY"},
        {tlbgen + " " + data + "/typo.tlbdesc " + output, 1, "typo.tlbdesc:2: unknown statement \"interfase\""},
        {tlbgen + " " + data + "/broken.tlbdesc " + output, 1, "unknown interface \"IMissing\""},
        {tlbgen + " /nonexistent.tlbdesc " + output, 1, "cannot open"},
    };
    for (const auto& c : cases) {
        const CommandResult out = RunCommand(c.command);
        EXPECT_EQ(out.exitCode, c.exitCode) << c.command;
        EXPECT_TRUE(Contains(out.output, c.message)) << c.command << "\n" << out.output;
    }
}

TEST(PackerToolTest, RefusesATypeGivenTwiceInAnyCase)
{
    const std::string dir = "/tmp/corvane-pack-" + std::to_string(::getpid());
    const std::string manifest = dir + ".manifest";
    const std::string data = Env("TOOLS_TEST_DATA") + "/typo.tlbdesc";
    FILE* file = std::fopen(manifest.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fprintf(file, "REGISTRY\t1\t0x0409\t%s\nregistry\t1\t0x0409\t%s\n", data.c_str(), data.c_str());
    std::fclose(file);
    const CommandResult out = RunCommand(Env("TOOLS_TEST_RSRCPACK") + " " + manifest + " " + dir + ".bin");
    EXPECT_EQ(out.exitCode, 1);
    EXPECT_TRUE(Contains(out.output, "duplicate resource registry 1 language 0x0409")) << out.output;
    std::remove(manifest.c_str());
}

} // namespace
