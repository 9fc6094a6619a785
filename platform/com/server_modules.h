// The server modules activation loaded: each is loaded once, stays loaded
// while in use, and is unloaded only after its DllCanUnloadNow has agreed on
// two checks a delay apart, so that a thread still returning through the
// module's code after its last unlock is not left in unmapped code.
#pragma once

#include <corvane/platform/types.h>
#include <corvane/platform/unknown.h>

#include <string>

namespace corvane::detail {

// Writes the path of the module file registered for a class (or answers why there is none).
using ModulePathFn = HRESULT (*)(REFCLSID clsid, std::string* path);

// The class object of `clsid` from the module that `modulePath` names,
// loading the module unless it is loaded already.
HRESULT ServerClassObject(REFCLSID clsid, REFIID iid, void** out, ModulePathFn modulePath) noexcept;

// The class object of an in-process class, for CoCreateInstance: the
// general path of activation, for the platform's own classes too.
using ClassObjectFn = HRESULT (*)(REFCLSID clsid, REFIID iid, void** out) noexcept;

// CoCreateInstance of an in-process class, with `*out` checked and cleared:
// through the module that this thread's memo of lately activated classes
// names (it never names one of the platform's own), marked busy from
// before its class object is asked for until after it is released; else
// through `classObject`.
HRESULT CreateServerInstance(REFCLSID clsid, IUnknown* outer, REFIID iid, void** out,
                             ClassObjectFn classObject) noexcept;

// Asks every idle module whether it can be unloaded. A module that agrees
// is unloaded once it agreed at a check at least `delayMs` earlier and at
// every check since, with no activation through it in between.
void FreeUnusedServers(DWORD delayMs) noexcept;

} // namespace corvane::detail
