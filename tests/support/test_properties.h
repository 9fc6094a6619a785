// Small concrete property classes for the core tests.
#pragma once

#include "core/object/property_object.h"
#include "tests/support/text_variant.h"

#include <corvane/platform/com_ptr.h>
#include <corvane/platform/variant.h>

#include <functional>
#include <new>

namespace corvane::test {

// A new object of class T held by one reference (null when out of memory).
template <typename T, typename... Args> ComPtr<T> NewProperty(Args&&... args)
{
    return ComPtr<T>(new (std::nothrow) T(std::forward<Args>(args)...));
}

// Opens the record and the support operations of a property class to tests.
template <typename Base> class Exposed : public Base {
public:
    using Base::Base;

    using Base::AddChoiceById;
    using Base::ApplicableDefault;
    using Base::CategoryId;
    using Base::ChoiceCaptions;
    using Base::ChoiceCaptionsWrapper;
    using Base::ChoiceValues;
    using Base::ChoiceValuesWrapper;
    using Base::ClassFlag;
    using Base::ClearChoices;
    using Base::DescriptionId;
    using Base::DisplayNameId;
    using Base::HelpContext;
    using Base::HelpFile;
    using Base::HostFlag;
    using Base::HostNoteFlag;
    using Base::HostNoteText;
    using Base::HostObject;
    using Base::Index;
    using Base::KeyName;
    using Base::LoadText;
    using Base::NoteConstructionFailure;
    using Base::PlatformMask;
    using Base::SetKeyName;
    using Base::Site;
    using Base::Status;
    using Base::Value;
};

// What the validator of TestProperty decides.
enum class Verdict {
    Accept, // writes `acceptedStatus` (0 unless the test sets another byte below 128)
    Reject, // writes 129
    Fail,   // returns `failure` (after writing `failureStatus` when that is not -1)
};

// A property of type `type` (VT_I4 unless given) named "TestValue", default
// 0 of that type, whose validator does what the test sets.
class TestProperty : public Exposed<core::PropertyObject> {
public:
    explicit TestProperty(VARTYPE type = VT_I4) noexcept
    {
        SetKeyName(u"TestValue");
        Value.vt = type;
        Value.llVal = 0;
    }

    HRESULT ValidateValue(const VARIANT* value, LONG* status) noexcept override
    {
        ++validations;
        if (duringValidation) {
            duringValidation();
        }
        if (value == nullptr || status == nullptr) {
            return E_FAIL;
        }
        presetSeen = *status;
        lastValidated = *value;
        switch (verdict) {
        case Verdict::Accept:
            *status = acceptedStatus;
            return S_OK;
        case Verdict::Reject:
            *status = StatusRejected;
            return S_OK;
        case Verdict::Fail:
            if (failureStatus != -1) {
                *status = failureStatus;
            }
            return failure;
        }
        return E_FAIL;
    }

    Verdict verdict = Verdict::Accept;
    LONG acceptedStatus = StatusAccepted;
    HRESULT failure = E_FAIL;
    LONG failureStatus = -1;
    // Run at the start of every validation when set.
    std::function<void()> duringValidation;
    // What the validator saw.
    int validations = 0;
    LONG presetSeen = 0;
    // A shallow copy (allocating here would disturb fault-injection tests):
    // read its scalar data only.
    VARIANT lastValidated{};
};

// A VARIANT of type `vt` whose union member `member` holds `value`.
template <typename T, typename U> VARIANT MakeScalar(VARTYPE vt, T VARIANT::*member, U value) noexcept
{
    VARIANT v;
    VariantInit(&v);
    v.llVal = 0;
    v.vt = vt;
    v.*member = static_cast<T>(value);
    return v;
}

// The usual scalar types, for tables of cases.
inline VARIANT MakeI4(LONG value) noexcept
{
    return MakeScalar(VT_I4, &VARIANT::lVal, value);
}
inline VARIANT MakeUi1(BYTE value) noexcept
{
    return MakeScalar(VT_UI1, &VARIANT::bVal, value);
}
inline VARIANT MakeUi2(USHORT value) noexcept
{
    return MakeScalar(VT_UI2, &VARIANT::uiVal, value);
}
inline VARIANT MakeBool(bool value) noexcept
{
    return MakeScalar(VT_BOOL, &VARIANT::boolVal, value ? VARIANT_TRUE : VARIANT_FALSE);
}

// Takes ownership of `value`.
inline Variant Own(VARIANT value) noexcept
{
    return Variant::Attach(value);
}

} // namespace corvane::test
