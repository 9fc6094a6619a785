// Applies a parsed registry script to the registry, in one batch that is
// committed only when the whole script succeeded.
#pragma once

#include "script_syntax.h"

namespace corvane::registrar {

enum class Mode { Register, Unregister };

HRESULT RunScript(const std::vector<RootBlock>& blocks, Mode mode) noexcept;

} // namespace corvane::registrar
