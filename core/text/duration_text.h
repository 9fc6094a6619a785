// Duration texts ("5:00", "01:30:00.5"): milliseconds to text and back, with
// the time and decimal separators of the system default locale.
#pragma once

#include <corvane/platform/oleauto.h>

namespace corvane::core {

// Reads a duration text (not null) into `milliseconds` (set to 0 first):
// S, M:S, H:M:S or D:H:M:S with at most one digit of tenths after the
// decimal separator, within 6:23:59:59, or a plain 1 to 604799 seconds.
// E_FAIL for a text that is no duration.
HRESULT ParseDurationText(const OLECHAR* text, ULONG* milliseconds) noexcept;
// ParseDurationText without its shortcut for a text of digits only: the
// reading the shortcut must agree with, for the tests that hold it to that.
HRESULT ParseDurationTextByScan(const OLECHAR* text, ULONG* milliseconds) noexcept;

// Renders `milliseconds` as a duration text into a new BSTR; E_OUTOFMEMORY.
HRESULT FormatDurationText(ULONG milliseconds, BSTR* text) noexcept;

} // namespace corvane::core
