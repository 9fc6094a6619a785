// The module shows the four entry points and nothing else, under the name
// its export table gives it.
#include "tests/server/elf_reader.h"
#include "tests/server/loaded_module.h"

#include <gtest/gtest.h>

namespace corvane::server::testing {
namespace {

TEST(ModuleExports, ExactlyTheFourEntryPoints)
{
    const ElfFile module(kV2ModulePath);
    ASSERT_TRUE(module.ok());
    const std::set<std::string> expected = {"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer",
                                            "DllUnregisterServer"};
    EXPECT_EQ(module.DefinedDynamicSymbols(), expected);
}

TEST(ModuleExports, ListsItselfUnderItsExportName)
{
    const ElfFile module(kV2ModulePath);
    ASSERT_TRUE(module.ok());
    EXPECT_EQ(module.SoName(), std::optional<std::string>("CorvaneProperties.DLL"));
}

TEST(ModuleExports, FileNameAndPlace)
{
    const std::string path = kV2ModulePath;
    EXPECT_TRUE(path.ends_with("/lib/corvane/v2/CorvaneProperties.dll")) << path;
}

} // namespace
} // namespace corvane::server::testing
