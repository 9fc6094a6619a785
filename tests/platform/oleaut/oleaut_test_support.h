// Shared pieces of the OLE Automation tests: a VARIANT that holds its own
// reference to an interface, beside the counted object, the text VARIANT
// and the leak check of tests/support.
#pragma once

#include "tests/support/allocation_checked_test.h"
#include "tests/support/counted_unknown.h"
#include "tests/support/text_variant.h"

#include <corvane/platform/bstr.h>
#include <corvane/platform/oleauto.h>
#include <corvane/platform/variant.h>

namespace corvane::test {

// A VT_UNKNOWN VARIANT holding a reference of its own to `object`.
inline Variant UnknownVariant(IUnknown* object, VARTYPE vt = VT_UNKNOWN)
{
    Variant value;
    value.vt = vt;
    value.punkVal = object;
    object->AddRef();
    return value;
}

} // namespace corvane::test
