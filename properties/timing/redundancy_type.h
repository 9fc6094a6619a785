// "RedundancyType": the redundancy scheme of a device pair. The host decides
// whether the property applies and whether the master/following scheme may
// be chosen; a stored scheme the host no longer allows falls back to
// primary/backup when it is next read.
#pragma once

#include "properties/catalogue_class.h"
#include "properties/timing/timing_catalogue.h"

namespace corvane::properties {

// The values of RedundancyType.
enum RedundancyScheme : ULONG {
    SchemePrimaryBackup = 0,
    SchemeActiveInactive = 1,
    SchemeMasterFollowing = 2,
};

class RedundancyType final : public CatalogueClass<core::PropertyObject, catalogue::kRedundancyType> {
public:
    // The root's definition, after a disallowed scheme fell back; the call
    // that made it fall back reports status 2.
    HRESULT GetDefinition(VARIANT* keyName, VARIANT* value, VARIANT* status) noexcept override;
    // An accepted value is reported with status 2, a rejected one with 129.
    HRESULT SetValueAndNotify(VARIANT* newValue, VARIANT* status) noexcept override;
    // Attribute 4: the schemes the host allows, built afresh; attribute 6:
    // the host's redundant device count. Every other code is the root's.
    HRESULT GetAttribute(LONG code, LONG reserved, VARIANT* first, VARIANT* second) noexcept override;
    HRESULT GetValue(VARIANT* value) noexcept override;
    // Schemes 0 and 1 are accepted; 2 only while the host allows it (its
    // failure to say is returned: no verdict); anything else is rejected.
    HRESULT ValidateValue(const VARIANT* value, LONG* status) noexcept override;
    // A scheme text, compared without regard to case, to VT_UI4 whatever the
    // type asked for; an unknown or empty text reads as primary/backup.
    HRESULT TextToVariant(BSTR* text, VARIANT* out, VARTYPE type) noexcept override;
    // The scheme's text; any other number as the root writes it.
    HRESULT FormatValueText(VARIANT value, BSTR* out) noexcept override;

private:
    // The host's answer to whether the master/following scheme may be chosen.
    HRESULT MasterFollowingAllowed(LONG* allowed) noexcept;
    // True when it has just set a disallowed master/following value back to
    // primary/backup (a failed answer counts as a refusal).
    bool ResetDisallowedScheme() noexcept;
    HRESULT GetSchemeChoices(VARIANT* first, VARIANT* second) noexcept;
};

} // namespace corvane::properties
