// Reading configuration files, and the text work of format.
#include <corvane/host/reference/configuration.h>
#include <corvane/host/reference/configuration_run.h>

#include <gtest/gtest.h>
#include <string>

namespace corvane::host::reference {
namespace {

constexpr const char* kHost = "[host]\nplatform = 2\nmillisecond-form = 250\n";

TEST(ConfigurationFileTest, ReadsFactsItemsAndExactTexts)
{
    const std::string text = std::string(kHost) + R"(register-count = 16
taken-names = ["System"]
[[host.ports]]
name = "COM1"
[[host.ports]]
name = "COM2"
usable = false
[host.redundancy]
devices = 2
master-following = true
[host.platform-masks]
LatchData = 4
[host.names]
"plc.plant" = "10.0.0.1"

[[channel]]
name = "Ünder"
properties = ["Timeout=\"5\"", 'Port="COM1"']
  [[channel.device]]
  name = "D"
  follows-master = true
  register-count = 8
  properties = ['Description="a ""quoted"" é text"']
)";
    Configuration configuration;
    std::vector<FileError> errors;
    ASSERT_TRUE(ParseConfiguration("f.toml", text, &configuration, &errors)) << errors.front().message;
    const HostFacts& facts = configuration.facts;
    EXPECT_EQ(facts.platform, 2);
    EXPECT_EQ(facts.millisecondForm, 250U);
    EXPECT_EQ(facts.registerCount, 16U);
    ASSERT_EQ(facts.ports.size(), 2U);
    EXPECT_FALSE(facts.ports[1].usable);
    EXPECT_TRUE(facts.redundancy.masterFollowing);
    EXPECT_EQ(facts.platformMasks.at("LatchData").mask, 4);
    EXPECT_TRUE(facts.hasNameTable);
    EXPECT_EQ(configuration.itemCount, 2U);

    ASSERT_EQ(configuration.channels.size(), 1U);
    const ItemConfig& channel = configuration.channels[0];
    ASSERT_EQ(channel.properties.size(), 2U);
    EXPECT_EQ(channel.properties[0].text, "Timeout=\"5\"");
    const ItemConfig& device = channel.children.at(0);
    EXPECT_TRUE(device.followsMaster);
    EXPECT_EQ(device.registerCount, 8U);
    // Each text's span covers its token in the file, non-ASCII before it included.
    for (const PropertyLine* line : {&channel.properties[0], &channel.properties[1], &device.properties[0]}) {
        const std::string token = text.substr(line->span.begin, line->span.end - line->span.begin);
        EXPECT_TRUE(token.front() == '\'' || token.front() == '"') << token;
        EXPECT_EQ(token.substr(1, token.size() - 2).find(line->text.substr(0, 7)), 0U) << token;
    }
    EXPECT_EQ(device.properties[0].text, "Description=\"a \"\"quoted\"\" é text\"");
}

TEST(ConfigurationFileTest, MistakesAreReportedWithTheirLine)
{
    struct Case {
        std::string text;
        std::size_t line;
        const char* message;
    };
    const Case cases[] = {
        {"[host]\nplatform = = 1\n", 2, ""},
        {"[host]\nmillisecond-form = 1\n", 1, "\"platform\" (host setting 5) is missing"},
        {"[host]\nplatform = 1\n", 1, "\"millisecond-form\" (host setting 4) is missing"},
        {"[[channel]]\nname = \"x\"\n", 1, "the [host] table of host facts is missing"},
        {std::string(kHost) + "[[channel]]\nproperties = []\n", 4, "an item without a name"},
        {std::string(kHost) + "[[channel]]\nname = \"\"\n", 5, "must not be empty"},
        {std::string(kHost) + "[[channel]]\nname = \"x\"\nproperties = [5]\n", 6, "must be an assignment text"},
        {std::string(kHost) + "[[channel]]\nname = \"x\"\ncolour = 1\n", 6, "unknown item field \"colour\""},
        {std::string(kHost) + "speed = 3\n", 4, "unknown host fact \"speed\""},
        {std::string(kHost) + "register-count = -1\n", 4, "whole number from 0 to 4294967295"},
        {std::string("[host]\nplatform = 256\nmillisecond-form = 1\n"), 2, "from 0 to 255"},
        {std::string(kHost) + "[host.names]\n\"a\" = \"not-an-address\"\n", 5, "no IPv4 address"},
        {std::string(kHost) + "[host.ports]\nname = 1\n", 4, "[[host.ports]] tables"},
        {std::string(kHost) + "[[device]]\nname = \"x\"\n", 4, "unknown section \"device\""},
        {std::string(kHost) + "[[channel]]\nname = \"\xC3\x28\"\n", 5, ""},
    };
    for (const Case& c : cases) {
        Configuration configuration;
        std::vector<FileError> errors;
        EXPECT_FALSE(ParseConfiguration("f.toml", c.text, &configuration, &errors)) << c.text;
        ASSERT_FALSE(errors.empty()) << c.text;
        EXPECT_EQ(errors.front().line, c.line) << c.text << "\n" << errors.front().message;
        EXPECT_NE(errors.front().message.find(c.message), std::string::npos) << errors.front().message;
    }
}

TEST(AssignmentTextTest, SplitsAsTheHostDoes)
{
    struct Case {
        const char* text;
        bool ok;
        const char* key;
        const char* value;
        const char* reason;
    };
    const Case cases[] = {
        {"Timeout=\"5:00\"", true, "Timeout", "5:00", ""},
        {"Description=\"\"", true, "Description", "", ""},
        {"Description=\"say \"hi\"\"", true, "Description", "say \"hi\"", ""},
        {"Timeout 5", false, "", "", "no equals sign"},
        {"=\"5\"", false, "", "", "no key"},
        {"Time\"out=\"5\"", false, "Time\"out", "", "quotation mark"},
        {"Time out=\"5\"", false, "Time out", "", "only letters"},
        {"Timeout=5", false, "Timeout", "", "double quotation marks"},
        {"Timeout=\"5", false, "Timeout", "", "double quotation marks"},
        {"Timeout=\"", false, "Timeout", "", "double quotation marks"},
    };
    for (const Case& c : cases) {
        std::string key;
        std::string value;
        std::string reason;
        EXPECT_EQ(SplitAssignment(c.text, &key, &value, &reason), c.ok) << c.text;
        EXPECT_EQ(key, c.key) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.text << ": " << reason;
    }
}

TEST(AssignmentTextTest, TomlStringIsLiteralWhereItCanBe)
{
    EXPECT_EQ(TomlString("Timeout=\"5\""), "'Timeout=\"5\"'");
    EXPECT_EQ(TomlString("Description=\"it's\""), "\"Description=\\\"it's\\\"\"");
    EXPECT_EQ(TomlString("A=\"\x01\""), "\"A=\\\"\\u0001\\\"\"");
}

TEST(AssignmentTextTest, RewritesReplaceTokensAndLeaveOutWholeElements)
{
    const std::string text = "p = [\n    'A=\"1\"',  # one\n    'B=\"2\"',\n    'C=\"3\"', 'D=\"4\"'\n]\n";
    auto span = [&](const char* token) {
        const std::size_t at = text.find(token);
        return SourceSpan{0, at, at + std::string(token).size()};
    };
    const std::vector<Rewrite> rewrites = {
        {span("'A=\"1\"'"), std::string("A=\"one\"")},
        {span("'B=\"2\"'"), std::nullopt},
        {span("'C=\"3\"'"), std::nullopt},
    };
    EXPECT_EQ(ApplyRewrites(text, rewrites), "p = [\n    'A=\"one\"',  # one\n    'D=\"4\"'\n]\n");
}

} // namespace
} // namespace corvane::host::reference
