#include "core/bases/mode_address_base.h"

#include "core/bases/progid_property.h"
#include "core/text/bstr_text.h"

#include <corvane/host/host_interfaces.h>
#include <corvane/platform/hresult.h>

namespace corvane::core {

HRESULT ModeAddressBase::GetModeAddressValidator(IHaxMloModeAddressValidator** validator) noexcept
{
    if (validator == nullptr) {
        return E_FAIL;
    }
    *validator = nullptr;
    if (!ModeAddressValidator) {
        ComPtr<IHaxMloHostValidatorSource> source;
        if (Failed(host::QueryHostInterface(Site, &source))) {
            return E_FAIL;
        }
        // The text is freed on every path, also when the host wrote one and failed.
        Bstr progId;
        CORVANE_RETURN_IF_FAILED(source->GetValidatorProgId(0, progId.Out()));
        // Looked up as a registered ProgID only: the host's text never names a file.
        CORVANE_RETURN_IF_FAILED(ProgIdProperty::CreateFromProgId(progId.get(), ModeAddressValidator.Out()));
    }
    if (!ModeAddressValidator) {
        return E_FAIL;
    }
    // A refusal hands nothing out, whatever the component wrote.
    ComPtr<IHaxMloModeAddressValidator> checker;
    CORVANE_RETURN_IF_FAILED(ModeAddressValidator.Query(&checker));
    if (!checker) {
        return E_FAIL;
    }
    *validator = checker.Detach();
    return S_OK;
}

HRESULT ModeAddressBase::CheckModeAddress(IHaxMloModeAddressValidator* validator, const VARIANT* value,
                                          LONG* status) noexcept
{
    if (value == nullptr || status == nullptr) {
        return E_FAIL;
    }
    *status = StatusRejected;
    if (validator == nullptr || value->vt != VT_BSTR) {
        return E_FAIL;
    }
    if (IsEmptyText(value->bstrVal)) {
        return S_OK;
    }
    LONG valid = 0;
    CORVANE_RETURN_IF_FAILED(validator->CheckModeAddress(value->bstrVal, &valid));
    if (valid != 0) {
        *status = StatusAccepted;
    }
    return S_OK;
}

HRESULT ModeAddressBase::ValidateValue(const VARIANT* value, LONG* status) noexcept
{
    if (value == nullptr || status == nullptr) {
        return E_FAIL;
    }
    ComPtr<IHaxMloModeAddressValidator> validator;
    CORVANE_RETURN_IF_FAILED(GetModeAddressValidator(validator.Out()));
    return CheckModeAddress(validator.get(), value, status);
}

HRESULT ModeAddressBase::ShouldPersist(LONG* persist) noexcept
{
    if (persist == nullptr) {
        return E_FAIL;
    }
    *persist = Value.vt == VT_BSTR && !IsEmptyText(Value.bstrVal) ? 1 : 0;
    return S_OK;
}

} // namespace corvane::core
