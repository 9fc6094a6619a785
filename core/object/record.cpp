// Copies of the record for the host, the index and the extra queries.
#include "core/object/property_object.h"
#include "core/object/record_copies.h"

#include <iterator>

namespace corvane::core {

HRESULT CopyDefinition(const VARIANT& keyNameField, const VARIANT& valueField, const VARIANT& statusField,
                       VARIANT* keyName, VARIANT* value, VARIANT* status) noexcept
{
    if (keyName == nullptr || value == nullptr || status == nullptr) {
        return E_FAIL;
    }
    VARIANT* const outputs[] = {keyName, value, status};
    const VARIANT* const sources[] = {&keyNameField, &valueField, &statusField};
    for (VARIANT* output : outputs) {
        VariantInit(output);
    }
    for (std::size_t i = 0; i < std::size(outputs); ++i) {
        if (Failed(VariantCopy(outputs[i], sources[i]))) {
            for (VARIANT* output : outputs) {
                VariantClear(output);
            }
            return E_FAIL;
        }
    }
    return S_OK;
}

HRESULT PropertyObject::GetDefinition(VARIANT* keyName, VARIANT* value, VARIANT* status) noexcept
{
    return CopyDefinition(KeyName, Value, Status, keyName, value, status);
}

HRESULT PropertyObject::GetValue(VARIANT* value) noexcept
{
    if (value == nullptr) {
        return E_FAIL;
    }
    VariantInit(value);
    if (Failed(VariantCopy(value, &Value))) {
        VariantClear(value);
        return E_FAIL;
    }
    return S_OK;
}

HRESULT PropertyObject::SetIndex(ULONG index) noexcept
{
    Index = index;
    return S_OK;
}

} // namespace corvane::core
