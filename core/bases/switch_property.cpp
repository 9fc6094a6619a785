#include "core/bases/switch_property.h"

namespace corvane::core {
namespace {

// The built-in choices, in this order, captioned by these text ids.
struct BuiltInChoice {
    LONG captionId;
    VARIANT_BOOL value;
};
constexpr BuiltInChoice kBuiltInChoices[] = {{8, VARIANT_TRUE}, {9, VARIANT_FALSE}};

} // namespace

SwitchProperty::SwitchProperty() noexcept : SwitchProperty(true) {}

SwitchProperty::SwitchProperty(bool addChoices) noexcept
{
    Value.vt = VT_BOOL;
    Value.boolVal = VARIANT_FALSE;
    if (!addChoices) {
        return;
    }
    VARIANT choice{};
    choice.vt = VT_BOOL;
    for (const BuiltInChoice& builtIn : kBuiltInChoices) {
        choice.boolVal = builtIn.value;
        const HRESULT hr = AddChoiceById(builtIn.captionId, choice);
        if (Failed(hr)) {
            NoteConstructionFailure(hr);
            return;
        }
    }
}

HRESULT SwitchProperty::ValidateValue(const VARIANT* value, LONG* status) noexcept
{
    return AcceptEveryValue(value, status);
}

} // namespace corvane::core
