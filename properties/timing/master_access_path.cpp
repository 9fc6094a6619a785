/*
 * Keeps the id of the item this one follows in Value and translates between that id and the item's
 * name. A name that the host's list does not yet hold waits in PendingName while NameUnresolved
 * stays set, and GetDefinition, GetValue and ValidateValue try it again first. The choices are the
 * other items whose chain of masters ends without coming back here and that no other candidate
 * follows. Asking for the choices is not a pure read: it can set Value.
 */
#include "properties/timing/master_access_path.h"

#include "core/text/bstr_text.h"
#include "properties/timing/redundancy_settings.h"

#include <corvane/host/host_interfaces.h>
#include <corvane/platform/hresult.h>
#include <corvane/platform/safe_array.h>

namespace corvane::properties {
namespace {

// Where a chain of master links leads.
enum class ChainEnd {
    Ends,    // at an item that follows no master
    Reaches, // at the target
    Circle,  // nowhere: it is longer than the list and so runs in a circle
};

// Follows the master links from `start` until they end or reach `target`.
// A chain without a circle visits each of the `listed` items at most once,
// so after that many links the walk stops and calls it a circle.
HRESULT FollowMasterChain(IUnknown* list, ULONG start, ULONG target, std::size_t listed, ChainEnd* end) noexcept
{
    ULONG current = start;
    // With 3 listed items that link 5 to 7 and 7 to 5, a walk from 5 towards 9 takes 3 links and
    // is called a circle.
    for (std::size_t links = 0; links < listed; ++links) {
        bool follows = false;
        ULONG master = 0;
        CORVANE_RETURN_IF_FAILED(GetItemMaster(list, current, &follows, &master));
        // A master id of 0 names no item, so it ends the chain even when the item says it follows
        // one.
        if (!follows || master == 0) {
            *end = ChainEnd::Ends;
            return S_OK;
        }
        if (master == target) {
            *end = ChainEnd::Reaches;
            return S_OK;
        }
        current = master;
    }
    *end = ChainEnd::Circle;
    return S_OK;
}

} // namespace

HRESULT MasterAccessPath::GetDefinition(VARIANT* keyName, VARIANT* value, VARIANT* status) noexcept
{
    // The result is ignored: a name that still cannot be resolved does not stop the definition
    // from being answered with the value as it stands.
    ResolveMasterName(PendingName.get());
    return PropertyObject::GetDefinition(keyName, value, status);
}

HRESULT MasterAccessPath::GetValue(VARIANT* value) noexcept
{
    ResolveMasterName(PendingName.get());
    return PropertyObject::GetValue(value);
}

HRESULT MasterAccessPath::GetAttribute(LONG code, LONG reserved, VARIANT* first, VARIANT* second) noexcept
{
    switch (code) {
    case AttrChoices:
        return BuildMasterChoices(first, second);
    case AttrApplicable:
        return GetApplicability(first);
    default:
        return PropertyObject::GetAttribute(code, reserved, first, second);
    }
}

HRESULT MasterAccessPath::GetApplicability(VARIANT* first) noexcept
{
    if (first == nullptr) {
        return E_FAIL;
    }
    bool redundant = false;
    HRESULT hr = AskHostApplicability(Site.get(), HostApplicability::Cables, &redundant);
    if (Failed(hr)) {
        return hr;
    }
    VariantInit(first);
    first->vt = VT_BOOL;
    // False is written before the next question to the host, so a failure there returns its error
    // with a complete VT_BOOL in first.
    first->boolVal = VARIANT_FALSE;
    if (!redundant) {
        return hr;
    }
    bool follows = false;
    hr = OwnItemFollows(Site.get(), &follows);
    if (Succeeded(hr) && follows) {
        first->boolVal = VARIANT_TRUE;
    }
    return hr;
}

HRESULT MasterAccessPath::IsEligibleMaster(IUnknown* list, const OtherItems& candidates, ULONG c,
                                           bool* eligible) noexcept
{
    *eligible = false;
    ComPtr<IHaxMloHostItemList> items;
    if (Failed(host::QueryHostInterface(list, &items))) {
        return E_FAIL;
    }
    ComPtr<IHaxMloHostItemIdentity> identity;
    if (Failed(host::QueryHostInterface(Site, &identity))) {
        return E_FAIL;
    }
    ULONG self = 0;
    CORVANE_RETURN_IF_FAILED(identity->GetItemId(&self));
    // A chain back to this item would close a circle through it; a chain
    // that runs in a circle of its own has no master to offer either.
    ChainEnd end = ChainEnd::Ends;
    // Take this item as 1 among items 1 to 4. If 4 follows 1, the walk from 4 reaches this item
    // and 4 is refused. If 3 follows 2, both pass this test, but 2 is then refused as taken and 3
    // stays eligible.
    CORVANE_RETURN_IF_FAILED(FollowMasterChain(list, c, self, candidates.listed, &end));
    if (end != ChainEnd::Ends) {
        return S_OK;
    }
    // A master has one follower: an item that another one follows is taken.
    for (const ULONG x : candidates.view()) {
        bool follows = false;
        ULONG master = 0;
        CORVANE_RETURN_IF_FAILED(GetItemMaster(list, x, &follows, &master));
        // The owning item is not among the candidates, so its own link does not count and its
        // present master can stay on offer.
        if (follows && master == c) {
            return S_OK;
        }
    }
    *eligible = true;
    return S_OK;
}

HRESULT MasterAccessPath::BuildMasterChoices(VARIANT* first, VARIANT* second) noexcept
{
    if (first == nullptr || second == nullptr) {
        return E_FAIL;
    }
    ComPtr<IUnknown> list;
    CORVANE_RETURN_IF_FAILED(GetItemList(Site.get(), &list));
    OtherItems candidates;
    CORVANE_RETURN_IF_FAILED(ListOtherItems(Site.get(), list.get(), &candidates));
    SafeArrayPtr captions = SafeArrayPtr::Vector(VT_BSTR, 0);
    SafeArrayPtr values = SafeArrayPtr::Vector(VT_VARIANT, 0);
    if (!captions.ok() || !values.ok()) {
        return E_OUTOFMEMORY;
    }
    // From here on a failure leaves the caller's VARIANTs empty.
    VariantClear(first);
    VariantClear(second);
    // The number of items chosen so far is also the index of the next element, which keeps
    // captions and values in step.
    LONG chosen = 0;
    ULONG firstChoice = 0;
    for (const ULONG c : candidates.view()) {
        bool eligible = false;
        // One failing answer from the host ends the whole request; the candidate is not just
        // skipped.
        CORVANE_RETURN_IF_FAILED(IsEligibleMaster(list.get(), candidates, c, &eligible));
        if (!eligible) {
            continue;
        }
        Bstr name;
        CORVANE_RETURN_IF_FAILED(GetItemName(list.get(), c, &name));
        // With two items already chosen the bound becomes 3 elements from 0, and the new one goes
        // to index 2.
        SAFEARRAYBOUND grown{static_cast<ULONG>(chosen) + 1, 0};
        CORVANE_RETURN_IF_FAILED(SafeArrayRedim(captions.get(), &grown));
        CORVANE_RETURN_IF_FAILED(SafeArrayRedim(values.get(), &grown));
        Variant value;
        value.vt = VT_UI4;
        value.ulVal = c;
        // SafeArrayPutElement stores copies, so name and value can free their own content at the
        // end of the pass.
        CORVANE_RETURN_IF_FAILED(SafeArrayPutElement(captions.get(), &chosen, name.get()));
        CORVANE_RETURN_IF_FAILED(SafeArrayPutElement(values.get(), &chosen, value.ptr()));
        if (chosen == 0) {
            firstChoice = c;
        }
        ++chosen;
    }
    first->vt = static_cast<VARTYPE>(VT_ARRAY | VT_BSTR);
    first->parray = captions.Detach();
    second->vt = static_cast<VARTYPE>(VT_ARRAY | VT_VARIANT);
    second->parray = values.Detach();
    // Asking for the choices picks the first one when no master is set yet.
    if (Value.ulVal == 0 && chosen > 0) {
        Value.ulVal = firstChoice;
    }
    return S_OK;
}

HRESULT MasterAccessPath::ResolveMasterName(BSTR text) noexcept
{
    // Once a name has been resolved, the text is no longer read and the id in Value stands.
    if (!NameUnresolved) {
        return S_OK;
    }
    bool follows = false;
    // While the item follows no master, or the host cannot say, the text is neither looked up nor
    // kept, and the caller sees success.
    if (Failed(OwnItemFollows(Site.get(), &follows)) || !follows) {
        return S_OK;
    }
    if (core::IsEmptyText(text)) {
        return E_FAIL;
    }
    ComPtr<IUnknown> list;
    CORVANE_RETURN_IF_FAILED(GetItemList(Site.get(), &list));
    bool found = false;
    ULONG id = 0;
    CORVANE_RETURN_IF_FAILED(FindItemByName(list.get(), text, &found, &id));
    if (found) {
        Value.ulVal = id;
        NameUnresolved = false;
        return S_OK;
    }
    // The first name that could not be resolved waits for the next try.
    if (core::IsEmptyText(PendingName.get())) {
        // A call that passes PendingName itself as the text cannot get here, because an empty text
        // has already failed above.
        Bstr copy = core::CopyBstrText(text);
        if (!copy.ok()) {
            return E_OUTOFMEMORY;
        }
        PendingName = std::move(copy);
    }
    return S_OK;
}

HRESULT MasterAccessPath::ValidateValue(const VARIANT* value, LONG* status) noexcept
{
    if (value == nullptr || status == nullptr) {
        return E_FAIL;
    }
    ResolveMasterName(PendingName.get());
    *status = StatusAccepted;
    // Until the name is resolved there is no id to check against the list, so the value is
    // accepted as it is.
    if (NameUnresolved) {
        return S_OK;
    }
    ComPtr<IUnknown> list;
    CORVANE_RETURN_IF_FAILED(GetItemList(Site.get(), &list));
    Bstr name;
    CORVANE_RETURN_IF_FAILED(GetItemName(list.get(), value->ulVal, &name));
    if (core::IsEmptyText(name.get())) {
        *status = StatusRejected;
    }
    return S_OK;
}

HRESULT MasterAccessPath::ParseValueText(BSTR* text, VARIANT* out) noexcept
{
    if (text == nullptr || out == nullptr) {
        return E_FAIL;
    }
    // Success does not mean that the name was found: an unknown name is kept for later, and out
    // then receives the id Value already holds.
    CORVANE_RETURN_IF_FAILED(ResolveMasterName(*text));
    VariantClear(out);
    out->vt = VT_UI4;
    out->ulVal = Value.ulVal;
    return S_OK;
}

HRESULT MasterAccessPath::FormatValueText(VARIANT, BSTR* out) noexcept
{
    if (out == nullptr) {
        return E_FAIL;
    }
    ComPtr<IUnknown> list;
    CORVANE_RETURN_IF_FAILED(GetItemList(Site.get(), &list));
    Bstr name;
    // The VARIANT passed in is ignored; the name is looked up for the id in Value.
    CORVANE_RETURN_IF_FAILED(GetItemName(list.get(), Value.ulVal, &name));
    *out = name.Detach();
    return S_OK;
}

HRESULT MasterAccessPath::ShouldPersist(LONG* persist) noexcept
{
    if (persist == nullptr) {
        return E_FAIL;
    }
    *persist = 0;
    // An id of 0 means that no master is set, so there is no name to store and the host is not
    // asked.
    if (Value.ulVal == 0) {
        return S_OK;
    }
    bool follows = false;
    CORVANE_RETURN_IF_FAILED(OwnItemFollows(Site.get(), &follows));
    if (!follows) {
        return S_OK;
    }
    Bstr text;
    // The text itself is thrown away: formatting it only shows whether the host can still name the
    // master. If it cannot, the answer is 0 with S_OK, not an error.
    if (Succeeded(FormatValueText(Value, text.Out()))) {
        *persist = 1;
    }
    return S_OK;
}

} // namespace corvane::properties
