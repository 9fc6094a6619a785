// "MasterAccessPath": the master that a following item follows, among the
// host's items. The value is the master's item identifier (0: no master);
// the stored text is the master's name, resolved to the identifier once the
// host's item list can answer. Nothing of the host's items is kept.
#pragma once

#include "properties/catalogue_class.h"
#include "properties/host_items.h"
#include "properties/timing/timing_catalogue.h"

#include <corvane/platform/bstr.h>

namespace corvane::properties {

class MasterAccessPath final : public CatalogueClass<core::PropertyObject, catalogue::kMasterAccessPath> {
public:
    // Both try a pending name first; its failure does not stop them.
    HRESULT GetDefinition(VARIANT* keyName, VARIANT* value, VARIANT* status) noexcept override;
    HRESULT GetValue(VARIANT* value) noexcept override;
    // Attribute 4: the items that may become the master, built afresh;
    // attribute 6: a redundant channel and an owning item that follows a
    // master. Every other code is the root's.
    HRESULT GetAttribute(LONG code, LONG reserved, VARIANT* first, VARIANT* second) noexcept override;
    // Every identifier while no name has been resolved; afterwards one whose
    // item the host names (129 for an empty name).
    HRESULT ValidateValue(const VARIANT* value, LONG* status) noexcept override;
    // Resolves a stored name; the output is the value held (VT_UI4).
    HRESULT ParseValueText(BSTR* text, VARIANT* out) noexcept override;
    // The name of the item that `Value` identifies (the argument is not read).
    HRESULT FormatValueText(VARIANT value, BSTR* out) noexcept override;
    // Stored only for a following item whose master the host can name.
    HRESULT ShouldPersist(LONG* persist) noexcept override;

private:
    // Turns `text` into the identifier of the listed item of that name, once;
    // while no item has it, the first such text is kept as the pending name.
    HRESULT ResolveMasterName(BSTR text) noexcept;
    HRESULT BuildMasterChoices(VARIANT* first, VARIANT* second) noexcept;
    HRESULT GetApplicability(VARIANT* first) noexcept;
    // Whether candidate `c` may become this item's master.
    HRESULT IsEligibleMaster(IUnknown* list, const OtherItems& candidates, ULONG c, bool* eligible) noexcept;

    bool NameUnresolved = true;
    Bstr PendingName;
};

} // namespace corvane::properties
