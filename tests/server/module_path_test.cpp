// The texts registration derives from the module path.
#include "server/module_path.h"

#include <gtest/gtest.h>

namespace corvane::server {
namespace {

TEST(ModulePath, ApostrophesAreDoubled)
{
    EXPECT_EQ(DoubleApostrophes(u"/opt/it's/a'b.dll").view(), u"/opt/it''s/a''b.dll");
    EXPECT_EQ(DoubleApostrophes(u"/plain.dll").view(), u"/plain.dll");
    // A path of nothing but apostrophes still fits.
    const std::u16string quotes(kModulePathCapacity - 1, u'\'');
    EXPECT_EQ(DoubleApostrophes(quotes).size(), 2 * quotes.size());
}

struct PathCase {
    std::u16string_view path;
    std::u16string_view fileName;
    std::u16string_view directory;
    std::u16string_view typeLibrary;
};

class ModulePathCases : public ::testing::TestWithParam<PathCase> {};

TEST_P(ModulePathCases, Parts)
{
    const PathCase& c = GetParam();
    EXPECT_EQ(FileNamePart(c.path), c.fileName);
    EXPECT_EQ(DirectoryPart(c.path), c.directory);
    EXPECT_EQ(TypeLibraryFilePath(c.path).view(), c.typeLibrary);
}

INSTANTIATE_TEST_SUITE_P(Paths, ModulePathCases,
                         ::testing::Values(PathCase{u"/usr/lib/corvane/v2/CorvaneProperties.dll",
                                                    u"CorvaneProperties.dll", u"/usr/lib/corvane/v2/",
                                                    u"/usr/lib/corvane/v2/CorvaneProperties.tlb"},
                                           PathCase{u"/opt/x.d/CorvaneProperties", u"CorvaneProperties", u"/opt/x.d/",
                                                    u"/opt/x.d/CorvaneProperties.tlb"},
                                           PathCase{u"/opt/a.b.c", u"a.b.c", u"/opt/", u"/opt/a.b.tlb"},
                                           // A backslash is part of a file name here.
                                           PathCase{u"/opt/C:\\dir\\Module.dll", u"C:\\dir\\Module.dll", u"/opt/",
                                                    u"/opt/C:\\dir\\Module.tlb"},
                                           PathCase{u"CorvaneProperties.dll", u"", u"", u"CorvaneProperties.tlb"},
                                           PathCase{u"/opt/dir/", u"", u"/opt/dir/", u"/opt/dir/.tlb"}));

} // namespace
} // namespace corvane::server
