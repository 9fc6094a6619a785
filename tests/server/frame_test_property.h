// The tiny property class of the frame's test modules: the root with a key
// name and a validator that accepts everything.
#pragma once

#include "core/object/property_object.h"

namespace corvane::server::testing {

class FrameTestProperty final : public core::PropertyObject {
public:
    FrameTestProperty() noexcept { SetKeyName(u"FrameTest"); }

    HRESULT ValidateValue(const VARIANT*, LONG* status) noexcept override
    {
        *status = 0;
        return S_OK;
    }
};

} // namespace corvane::server::testing
