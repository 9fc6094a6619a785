// The class object of the platform's registry-script registrar, served by
// activation without the registry.
#pragma once

#include <corvane/platform/unknown.h>

namespace corvane::detail {

HRESULT GetRegistrarClassObject(REFIID iid, void** out) noexcept;

} // namespace corvane::detail
