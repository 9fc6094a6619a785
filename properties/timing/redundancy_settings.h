// The host's redundancy settings as the redundancy classes read them:
// whether each class applies (attribute 6, decided by the host alone, the
// platform mask and the record's default playing no part) and the status 2
// with which a new redundancy value is reported.
#pragma once

#include "core/object/property_object.h"

namespace corvane::properties {

// The status byte of an accepted redundancy value that is new or has changed.
inline constexpr BYTE StatusChanged = 2;

// Which host answer decides that a class applies.
enum class HostApplicability {
    RedundantDevices, // the redundant group counts 2 or more devices
    Cables,           // the channel counts 2 or more cables
    MasterOptions,    // the host says the master-less settings apply
};

// Asks the host the question of `rule` through `site`: E_FAIL without a
// site or without the interface; the host's failure unchanged; else the
// host's success code, with the answer in `applies`.
HRESULT AskHostApplicability(IUnknown* site, HostApplicability rule, bool* applies) noexcept;

// Attribute 6 by `rule`: `first` becomes VT_BOOL (not cleared first); on a
// failure it is not touched.
HRESULT AnswerHostApplicability(IUnknown* site, HostApplicability rule, VARIANT* first) noexcept;

// Turns the status output of an accepted value into StatusChanged.
void ReportChangedValue(HRESULT hr, VARIANT* status) noexcept;

// A class whose attribute 6 the host decides by `Rule`.
template <typename Base, HostApplicability Rule> class HostDecidesApplicability : public Base {
public:
    HRESULT GetAttribute(LONG code, LONG reserved, VARIANT* first, VARIANT* second) noexcept override
    {
        if (code != AttrApplicable) {
            return Base::GetAttribute(code, reserved, first, second);
        }
        return AnswerHostApplicability(this->Site.get(), Rule, first);
    }

protected:
    HostDecidesApplicability() noexcept = default;
};

} // namespace corvane::properties
