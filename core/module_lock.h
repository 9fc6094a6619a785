// The module's lock count: live objects plus client locks. The module may
// be unloaded only while it is 0. Each module build has its own count.
#pragma once

#include <corvane/platform/types.h>

namespace corvane::core {

void LockModule() noexcept;
void UnlockModule() noexcept;
LONG ModuleLockCount() noexcept;

} // namespace corvane::core
