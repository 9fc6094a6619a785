// A test module of the frame: every version-2 catalogue row served by the
// tiny test class, plus two exports that only test modules have.
#include "core/object/module_lock.h"
#include "server/class_catalogue_v2.h"
#include "server/class_table.h"
#include "server/module_state.h"
#include "tests/server/frame_test_property.h"

#include <array>

namespace corvane::server {
namespace {

constexpr auto kRows = [] {
    std::array<ClassRow, std::size(v2::kClasses)> rows{};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i] = RowFor<testing::FrameTestProperty>(*v2::kClasses[i]);
    }
    return rows;
}();

constexpr ModuleDefinition kModule = DefineModule<kRows>(v2::kLibrary, /*rewriteServerPath=*/true);

} // namespace

const ModuleDefinition& ThisModule() noexcept
{
    return kModule;
}

} // namespace corvane::server

// The module's lock count, so a test can follow every change of it.
CORVANE_API LONG CorvaneTestModuleLockCount()
{
    return corvane::core::ModuleLockCount();
}

// The path the module reports for itself instead of the loader's (null: the loader's).
CORVANE_API void CorvaneTestOverrideModulePath(const OLECHAR* path)
{
    corvane::server::OverrideModulePath(path);
}
