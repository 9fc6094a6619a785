// Operations on the record that both roots perform alike.
#pragma once

#include <corvane/platform/oleauto.h>

namespace corvane::core {

// Copies the three record fields for the host: every output initialised,
// all three copied or (E_FAIL) all three cleared; E_FAIL for a null output.
HRESULT CopyDefinition(const VARIANT& keyName, const VARIANT& value, const VARIANT& status, VARIANT* keyNameOut,
                       VARIANT* valueOut, VARIANT* statusOut) noexcept;

// The root's answer to the extra queries: the caller's value stands.
inline HRESULT LeaveAnswerStanding(const void* answer) noexcept
{
    return answer != nullptr ? S_OK : E_FAIL;
}

} // namespace corvane::core
