// The installed version-2 module, used as a host uses it: one process
// registers it, another creates a property by ProgID through the platform's
// activation and round-trips an assignment text. The tree is installed into
// a prefix of the test's own by the fixture test "server_install".
#include "server/class_catalogue_v2.h"
#include "tests/server/loaded_module.h"
#include "tests/support/registry_values.h"
#include "tests/support/run_command.h"
#include "tests/support/text_conversions.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace corvane::server::testing {
namespace {

namespace fs = std::filesystem;
using corvane::test::CommandResult;
using corvane::test::GuidText;
using corvane::test::KeyExists;
using corvane::test::Quoted;
using corvane::test::RunCommand;
using corvane::test::StringValue;

const fs::path kInstalledPrefix = CORVANE_INSTALLED_PREFIX;
const fs::path kInstalledModule = kInstalledPrefix / "lib/corvane/v2/CorvaneProperties.dll";

// Runs the installed host demo with `arguments` in a process of its own,
// sharing this test's registry through the environment.
CommandResult RunHost(const std::string& arguments)
{
    return RunCommand(Quoted((kInstalledPrefix / "bin/corvane-host-demo").string()) + " " + arguments);
}

// The line of `output` that starts with `prefix`, or an empty text.
std::string LineWith(const std::string& output, const std::string& prefix)
{
    for (std::size_t at = 0; at < output.size();) {
        const std::size_t end = std::min(output.find('\n', at), output.size());
        if (output.compare(at, prefix.size(), prefix) == 0) {
            return output.substr(at, end - at);
        }
        at = end + 1;
    }
    return {};
}

class EndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registry_ = fs::current_path() / "end-to-end.reg";
        fs::remove(registry_);
        setenv("CORVANE_REGISTRY", registry_.c_str(), 1);
    }

    fs::path registry_;
};

TEST_F(EndToEndTest, RegisterInOneProcessCreateByProgIdInAnother)
{
    ASSERT_TRUE(fs::exists(kInstalledModule)) << kInstalledModule;
    const CommandResult registered = RunHost("register '" + kInstalledModule.string() + "'");
    ASSERT_EQ(registered.exitCode, 0) << registered.output;

    // What the first process left in the registry file.
    const std::u16string deadband = u"CLSID\\" + GuidText(v2::kDeadbandProperty.clsid);
    EXPECT_EQ(StringValue(deadband + u"\\InprocServer32"), u"CorvaneProperties.dll");
    EXPECT_EQ(StringValue(u"CorvaneProperties.DeadbandProperty\\CurVer"), u"CorvaneProperties.DeadbandProperty.2");

    const CommandResult used = RunHost("roundtrip CorvaneProperties.DeadbandProperty 42");
    EXPECT_EQ(used.exitCode, 0) << used.output;
    EXPECT_NE(used.output.find("assignment text: Deadband=\"42\""), std::string::npos) << used.output;
    EXPECT_TRUE(LineWith(used.output, "DllCanUnloadNow after the last Release").ends_with("(S_OK)")) << used.output;

    const CommandResult listed = RunHost("list");
    EXPECT_EQ(listed.exitCode, 0) << listed.output;
    EXPECT_NE(listed.output.find("CorvaneProperties.DeadbandProperty.2"), std::string::npos) << listed.output;

    const CommandResult unregistered = RunHost("unregister '" + kInstalledModule.string() + "'");
    EXPECT_EQ(unregistered.exitCode, 0) << unregistered.output;
    EXPECT_FALSE(KeyExists(deadband));
    const CommandResult gone = RunHost("roundtrip CorvaneProperties.DeadbandProperty 42");
    EXPECT_NE(gone.exitCode, 0) << gone.output;
}

// The communication classes that ask the host, the resolver or a component,
// created by ProgID in another process. Without a site the port name and
// the mode address cannot judge a value (their host alone knows the ports
// and the validator), and the protocol texts cannot define themselves.
TEST_F(EndToEndTest, CommunicationClassesByProgId)
{
    ASSERT_EQ(RunHost("register '" + kInstalledModule.string() + "'").exitCode, 0);
    struct Case {
        const char* progId;
        const char* text;
        const char* key;        // null: GetDefinition fails without a host
        const char* assignment; // null: PutValue fails without a host
    };
    const Case cases[] = {
        {"CorvaneProperties.CorvaneIpAddressProperty", "10.1.2.3", "IpAddress", "IpAddress=\"10.1.2.3\""},
        {"CorvaneProperties.MACAddressProperty", "00-1A", "MACAddress", "MACAddress=\"00-1A\""},
        {"CorvaneProperties.CorvaneNameProperty", "''", "MloName", "MloName=\"\""},
        {"CorvaneProperties.CorvanePortNameProperty", "COM1", "Port", nullptr},
        {"CorvaneProperties.CorvanePriorityProperty", "7", "Priority", "Priority=\"7\""},
        {"CorvaneProperties.NumberOfRegistersProperty", "3000000000", "NumberOfRegisters",
         "NumberOfRegisters=\"3000000000\""},
        {"CorvaneProperties.HmiPlatformProperty", "northglass", "HmiPlatform", "HmiPlatform=\"NORTHGLASS\""},
        // A class of this module offers no dispatch or sampling-plan interface.
        {"CorvaneProperties.CorvaneDispatchProperty", "CorvaneProperties.DeadbandProperty", "DispatchProgId",
         "DispatchProgId=\"\""},
        {"CorvaneProperties.CorvaneSamplingPlanProperty", "CorvaneProperties.DeadbandProperty", "SamplingPlanProgId",
         "SamplingPlanProgId=\"\""},
        {"CorvaneProperties.ModeAddress", "M1", "ModeAddress", nullptr},
        {"CorvaneProperties.DeviceProtocolProperty", "P", nullptr, nullptr},
        {"CorvaneDriverFramework.ProtocolName", "P", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progId);
        const CommandResult used = RunHost(std::string("roundtrip ") + c.progId + " " + c.text);
        EXPECT_TRUE(LineWith(used.output, "CoCreateInstance IHaxMloProperty").ends_with("(S_OK)")) << used.output;
        if (c.key == nullptr) {
            EXPECT_TRUE(LineWith(used.output, "GetDefinition").ends_with("(E_FAIL)")) << used.output;
            EXPECT_NE(used.exitCode, 0) << used.output;
            continue;
        }
        EXPECT_FALSE(LineWith(used.output, std::string("  key ") + c.key + ",").empty()) << used.output;
        if (c.assignment != nullptr) {
            EXPECT_EQ(used.exitCode, 0) << used.output;
            EXPECT_EQ(LineWith(used.output, "  assignment text: "), std::string("  assignment text: ") + c.assignment)
                << used.output;
        } else {
            EXPECT_NE(used.exitCode, 0) << used.output;
        }
    }
    EXPECT_EQ(RunHost("unregister '" + kInstalledModule.string() + "'").exitCode, 0);
}

// Every row the version-2 module serves registers with the bare file name;
// rows it does not serve yet stay out of the registry.
TEST_F(EndToEndTest, ServedRowsAreRegistered)
{
    LoadedModule module(kV2ModulePath);
    ASSERT_TRUE(module.ok());
    ASSERT_EQ(module.registerServer(), S_OK);
    for (const ClassIdentity* row : v2::kClasses) {
        SCOPED_TRACE(row->className);
        void* factory = nullptr;
        const HRESULT hr = module.getClassObject(row->clsid, IID_IClassFactory, &factory);
        const std::u16string key = u"CLSID\\" + GuidText(row->clsid);
        if (hr == CLASS_E_CLASSNOTAVAILABLE) {
            EXPECT_FALSE(KeyExists(key));
            continue;
        }
        ASSERT_EQ(hr, S_OK);
        static_cast<IUnknown*>(factory)->Release();
        EXPECT_EQ(StringValue(key + u"\\InprocServer32"), u"CorvaneProperties.dll");
        EXPECT_EQ(StringValue(key + u"\\ProgID"), Widen(row->progId) + u".2");
    }
    EXPECT_EQ(module.canUnloadNow(), S_OK);
    EXPECT_EQ(module.unregisterServer(), S_OK);
}

} // namespace
} // namespace corvane::server::testing
