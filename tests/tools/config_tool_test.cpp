// corvane-config as a user runs it: the installed tool, the installed
// version-2 module registered into the test's own registry, the fixtures of
// data/config.
#include "tests/support/run_command.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace corvane::test {
namespace {

namespace fs = std::filesystem;

const fs::path kPrefix = CORVANE_INSTALLED_PREFIX;
const fs::path kData = CONFIG_TEST_DATA;

std::string Quoted(const fs::path& path)
{
    return "'" + path.string() + "'";
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteAll(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

class ConfigToolTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        registry_ = fs::current_path() / "config-tool.reg";
        fs::remove(registry_);
        setenv("CORVANE_REGISTRY", registry_.c_str(), 1);
        const CommandResult registered = RunCommand(Quoted(kPrefix / "bin/corvane-regsvr") + " " +
                                                    Quoted(kPrefix / "lib/corvane/v2/CorvaneProperties.dll"));
        ASSERT_EQ(registered.exitCode, 0) << registered.output;
    }

    void SetUp() override { setenv("CORVANE_REGISTRY", registry_.c_str(), 1); }

    static CommandResult Tool(const std::string& arguments)
    {
        return RunCommand(Quoted(kPrefix / "bin/corvane-config") + " " + arguments);
    }
    // stdout alone, for the texts format writes.
    static CommandResult ToolOutput(const std::string& arguments)
    {
        return RunCommand("{ " + Quoted(kPrefix / "bin/corvane-config") + " " + arguments + " 2>/dev/null; }");
    }

    fs::path Scratch(const std::string& name) const
    {
        const fs::path directory = fs::current_path() / "config-tool-scratch";
        fs::create_directories(directory);
        return directory / name;
    }

    static inline fs::path registry_;
};

struct CheckCase {
    const char* fixture;
    int exitCode;
    const char* expected; // a line (or part of one) of the report
};

TEST_F(ConfigToolTest, CheckReportsEveryLineNotAcceptedWithItsPlace)
{
    const CheckCase cases[] = {
        {"good.toml", 0, "2 items, 7 assignment texts, 7 accepted, 0 not"},
        {"good.toml", 0, "good.toml:19: Line/Drive: LatchData: note: does not apply to the configured platform 2"},
        {"milliseconds.toml", 0, "3 accepted, 0 not"},
        {"rejected.toml", 1,
         "rejected.toml:8: Line: Deadband: rejected (status 129, PutValue answered 0x00000000 (S_OK))"},
        {"rejected.toml", 1, "rejected.toml:9: Line: Colour: names no known property"},
        {"rejected.toml", 1, "rejected.toml:11: Line: Retries: named a second time (first on line 10)"},
        {"rejected.toml", 1,
         "rejected.toml:12: Line: Time\"out: not an assignment text: the key holds a quotation mark"},
        {"rejected.toml", 1,
         "rejected.toml:13: Line: PrimaryPollRate: no verdict: PutValue failed with 0x80004005 (E_FAIL)"},
        // A ProgID is looked up in the registry, never taken as a path.
        {"rejected.toml", 1,
         "rejected.toml:14: Line: DispatchProgramId: rejected (status 129, PutValue answered 0x00000000 (S_OK)): the "
         "ProgID names no registered class"},
        {"rejected.toml", 1, "rejected.toml:19: Paths: DispatchProgramId: rejected (status 129"},
        {"siblings.toml", 1,
         "siblings.toml:11: Line/PUMP: MloName: the host refused the name (status 129): a sibling holds it"},
        {"siblings.toml", 1, "siblings.toml:13: Line/system: MloName: the host refused the name"},
        {"siblings.toml", 1, "siblings.toml:18: Other: MloName: the item's name is given by its name field"},
        {"bad_toml.toml", 1, "bad_toml.toml:3: error:"},
        {"no_name.toml", 1, "no_name.toml:5: error: an item without a name"},
        {"no_fact.toml", 1, "no_fact.toml:1: error: the host fact \"platform\" (host setting 5) is missing"},
    };
    for (const CheckCase& c : cases) {
        const CommandResult result = Tool("check " + Quoted(kData / c.fixture));
        EXPECT_EQ(result.exitCode, c.exitCode) << c.fixture << "\n" << result.output;
        EXPECT_NE(result.output.find(c.expected), std::string::npos) << c.fixture << "\n" << result.output;
    }
}

TEST_F(ConfigToolTest, CheckJsonCarriesStatusAndHresult)
{
    const CommandResult result = ToolOutput("--json check " + Quoted(kData / "rejected.toml"));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.output.find("\"kind\": \"rejected\""), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("\"status\": 129"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("\"hresult\": \"0x80004005 (E_FAIL)\""), std::string::npos) << result.output;
}

TEST_F(ConfigToolTest, FormatNormalisesAndKeepsCommentsOrderAndRejectedLines)
{
    const CommandResult good = ToolOutput("format " + Quoted(kData / "good.toml"));
    EXPECT_EQ(good.exitCode, 0);
    EXPECT_NE(good.output.find("'Enabled=\"True\"',    # a switch word other than the canonical one"),
              std::string::npos)
        << good.output;
    EXPECT_NE(good.output.find("'DispatchProgramId=\"CorvaneProperties.DeadbandProperty.2\"'"), std::string::npos);
    EXPECT_NE(good.output.find("['Deadband=\"7\"', 'Retries=\"3\"'"), std::string::npos);
    // Hidden by its platform mask: kept, so that its value is not lost.
    EXPECT_NE(good.output.find("'LatchData=\"1\"'"), std::string::npos);
    EXPECT_EQ(good.output.rfind("# Every line is accepted.", 0), 0U);

    const CommandResult rejected = ToolOutput("format " + Quoted(kData / "rejected.toml"));
    EXPECT_EQ(rejected.exitCode, 1);
    EXPECT_EQ(rejected.output, ReadAll(kData / "rejected.toml")) << "nothing there is accepted but Retries=\"1\"";
}

TEST_F(ConfigToolTest, FormattingAFormattedFileChangesNothing)
{
    for (const char* fixture : {"good.toml", "milliseconds.toml", "rejected.toml"}) {
        const CommandResult once = ToolOutput("format " + Quoted(kData / fixture));
        const fs::path formatted = Scratch(std::string("formatted-") + fixture);
        WriteAll(formatted, once.output);
        const CommandResult twice = ToolOutput("format " + Quoted(formatted));
        EXPECT_EQ(twice.output, once.output) << fixture;
        EXPECT_EQ(twice.exitCode, once.exitCode) << fixture;
    }
}

TEST_F(ConfigToolTest, MillisecondCountsAreWrittenSoThatTheyReadBackTheSame)
{
    const CommandResult result = ToolOutput("format " + Quoted(kData / "milliseconds.toml"));
    EXPECT_EQ(result.exitCode, 0);
    // 1500 reads as 01.5, which this host would read as 1 millisecond: the
    // count stays. 250 reads as 0.2 (tenths are kept), written back as 200.
    EXPECT_NE(result.output.find("['Timeout=\"1500\"', 'ConnectTimeout=\"200\"', 'PrimaryPollRate=\"5\"']"),
              std::string::npos)
        << result.output;
}

TEST_F(ConfigToolTest, FormatInPlaceReplacesTheFileWhole)
{
    const fs::path file = Scratch("in-place.toml");
    fs::copy_file(kData / "good.toml", file, fs::copy_options::overwrite_existing);
    const std::string expected = ToolOutput("format " + Quoted(file)).output;
    const CommandResult result = Tool("format --in-place " + Quoted(file));
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(ReadAll(file), expected);
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
        EXPECT_EQ(entry.path().string().find("in-place.toml."), std::string::npos) << "left behind: " << entry.path();
    }
}

TEST_F(ConfigToolTest, DescribeReadsTheLiveObjects)
{
    const CommandResult one = ToolOutput("--json describe Deadband");
    EXPECT_EQ(one.exitCode, 0);
    EXPECT_NE(one.output.find("\"progid\": \"CorvaneProperties.DeadbandProperty.2\""), std::string::npos) << one.output;
    EXPECT_NE(one.output.find("\"max\": \"100\""), std::string::npos) << one.output;
    EXPECT_NE(one.output.find("\"help-context\": 1180"), std::string::npos) << one.output;

    const CommandResult byProgId = ToolOutput("describe CorvaneProperties.DeadbandProperty");
    EXPECT_EQ(byProgId.exitCode, 0);
    EXPECT_EQ(byProgId.output.rfind("Deadband  CorvaneProperties.DeadbandProperty.2", 0), 0U) << byProgId.output;

    const CommandResult all = ToolOutput("describe");
    EXPECT_EQ(all.exitCode, 0);
    EXPECT_NE(all.output.find("Timeout  CorvaneProperties.CorvaneTimeoutProperty.2"), std::string::npos);
    EXPECT_NE(all.output.find("choices True False"), std::string::npos);
}

TEST_F(ConfigToolTest, ManyItemsShowProgressOnATerminalOnly)
{
    const fs::path file = Scratch("many-items.toml");
    std::string text = "[host]\nplatform = 1\nmillisecond-form = 250\n[[channel]]\nname = \"L\"\n";
    for (int i = 0; i < 6000; ++i) {
        text += "[[channel.device]]\nname = \"D" + std::to_string(i) + "\"\n";
    }
    WriteAll(file, text);
    const std::string command = Quoted(kPrefix / "bin/corvane-config") + " check " + Quoted(file);
    const CommandResult piped = RunCommand(command);
    EXPECT_EQ(piped.exitCode, 0) << piped.output;
    EXPECT_EQ(piped.output.find("items\r"), std::string::npos) << "no progress into a pipe";
    // `script` gives the tool a terminal.
    const CommandResult terminal = RunCommand("script -qec \"" + command + "\" /dev/null");
    EXPECT_EQ(terminal.exitCode, 0) << terminal.output;
    EXPECT_NE(terminal.output.find("] 6001/6001 items"), std::string::npos) << terminal.output.substr(0, 400);
}

TEST_F(ConfigToolTest, BadInputEndsInAClearMessageAndItsStatus)
{
    const fs::path notUtf8 = Scratch("not-utf8.toml");
    WriteAll(notUtf8, "[host]\nplatform = 1\nmillisecond-form = 250\n[[channel]]\nname = \"\xff\xfe\"\n");
    const fs::path hugeLine = Scratch("huge-line.toml");
    WriteAll(hugeLine, "[host]\nplatform = 1\nmillisecond-form = 250\n[[channel]]\nname = \"L\"\nproperties = ['"
                       "Description=\"" +
                           std::string(1 << 20, 'x') + "\"']\n");
    const fs::path empty = Scratch("empty.reg");
    WriteAll(empty, "Windows Registry Editor Version 5.00\n\n");

    struct BadCase {
        std::string arguments;
        std::string environment;
        int exitCode;
        const char* expected;
    };
    const BadCase cases[] = {
        {"check " + Quoted(notUtf8), "", 1, "not-utf8.toml:5: error:"},
        {"check " + Quoted(hugeLine), "", 0, "1 accepted, 0 not"},
        // The long text cannot be rendered: format keeps it as written.
        {"format " + Quoted(hugeLine), "", 1, "GetAssignmentText failed"},
        {"check " + Quoted(kData / "absent.toml"), "", 2, "cannot read"},
        {"--module /no/such/module.dll check " + Quoted(kData / "good.toml"), "", 2, "does not exist"},
        {"check " + Quoted(kData / "good.toml"), "CORVANE_REGISTRY=" + Quoted(empty) + " ", 2, "is registered"},
        {"", "", 2, "subcommand"},
        {"describe NoSuchKey", "", 2, "names no class"},
    };
    for (const BadCase& c : cases) {
        const CommandResult result =
            RunCommand(c.environment + Quoted(kPrefix / "bin/corvane-config") + " " + c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments << "\n" << result.output.substr(0, 2000);
        EXPECT_NE(result.output.find(c.expected), std::string::npos) << c.arguments << "\n"
                                                                     << result.output.substr(0, 2000);
    }
}

} // namespace
} // namespace corvane::test
