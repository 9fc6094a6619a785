#include "properties/timing/switch_classes.h"

namespace corvane::properties {

HRESULT CorvaneConfigurationOnlyProperty::QueryExtraF(LONG* answer) noexcept
{
    if (answer == nullptr) {
        return E_FAIL;
    }
    *answer = 0;
    return S_OK;
}

} // namespace corvane::properties
