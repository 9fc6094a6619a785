/*
 * Asks the host about items and turns the answers into plain ids, flags and names.
 * ReadItemProperty is the common path, from an item to a numbered property object and on to its
 * value; the functions for names and masters build on it. Functions that take a list expect the
 * one GetItemList gave. Arrays of ids and names are read through HostArrayView, which checks their
 * types first.
 */
#include "properties/host_items.h"

#include "core/text/bstr_text.h"
#include "properties/host_array.h"

#include <corvane/core/property_interfaces.h>
#include <corvane/host/host_interfaces.h>
#include <corvane/platform/hresult.h>
#include <corvane/platform/nls.h>

namespace corvane::properties {
namespace {

using host::QueryHostInterface;

// A failed call leaves nothing behind in its VARIANTs, whatever it wrote.
HRESULT ClearOnFailure(HRESULT hr, Variant& first, Variant* second = nullptr) noexcept
{
    if (Failed(hr)) {
        first.Clear();
        if (second != nullptr) {
            second->Clear();
        }
    }
    return hr;
}

HRESULT GetListedItem(IUnknown* list, ULONG id, ComPtr<IUnknown>* item) noexcept
{
    ComPtr<IHaxMloHostItemList> items;
    if (Failed(QueryHostInterface(list, &items))) {
        return E_FAIL;
    }
    // Whatever a failing call wrote is released with `item`.
    return items->GetItem(id, item->Out());
}

bool ReadsAsTrue(const VARIANT& value) noexcept
{
    // The type tag is not looked at: VARIANT_TRUE is -1 and reads as 65535 here, and zeroed data
    // reads as false.
    return value.uiVal != 0;
}

} // namespace

HRESULT ReadItemProperty(IUnknown* item, LONG number, Variant* value) noexcept
{
    ComPtr<IHaxMloHostItemProperties> properties;
    if (Failed(QueryHostInterface(item, &properties))) {
        return E_FAIL;
    }
    ComPtr<IUnknown> object;
    CORVANE_RETURN_IF_FAILED(properties->GetPropertyObject(number, object.Out()));
    ComPtr<IHaxMloProperty> property;
    if (Failed(QueryHostInterface(object.get(), IID_IHaxMloProperty, &property))) {
        return E_FAIL;
    }
    // Clearing frees what an earlier read left in the Variant, as when GetItemMaster reads two
    // properties into the same one.
    value->Clear();
    value->llVal = 0;
    return ClearOnFailure(property->GetValue(value), *value);
}

HRESULT OwnItemFollows(IUnknown* site, bool* follows) noexcept
{
    *follows = false;
    Variant value;
    const HRESULT hr = ReadItemProperty(site, IHaxMloHostItemProperties::FollowsMaster, &value);
    if (Succeeded(hr)) {
        *follows = ReadsAsTrue(value);
    }
    return hr;
}

HRESULT GetItemList(IUnknown* site, ComPtr<IUnknown>* list) noexcept
{
    ComPtr<IHaxMloHostChannel> channel;
    if (Failed(QueryHostInterface(site, &channel))) {
        return E_FAIL;
    }
    return channel->GetItemList(list->Out());
}

HRESULT ListOtherItems(IUnknown* site, IUnknown* list, OtherItems* others) noexcept
{
    *others = OtherItems{};
    ComPtr<IHaxMloHostItem> owner;
    if (Failed(QueryHostInterface(site, &owner))) {
        return E_FAIL;
    }
    ULONG own = 0;
    CORVANE_RETURN_IF_FAILED(owner->GetItemId(&own));
    ComPtr<IHaxMloHostItemList> items;
    if (Failed(QueryHostInterface(list, &items))) {
        return E_FAIL;
    }
    Variant ids;
    CORVANE_RETURN_IF_FAILED(ClearOnFailure(items->GetItemIds(&ids), ids));
    HostArrayView listed;
    CORVANE_RETURN_IF_FAILED(listed.OpenIds(ids));
    // The ids array has room for kMaxListedItems - 1 entries, so a longer list is refused before
    // anything is stored.
    if (listed.size() > kMaxListedItems) {
        return E_FAIL;
    }
    // The full count is kept because FollowMasterChain uses it as the limit of its walk.
    others->listed = listed.size();
    // Stopping at n - 1 keeps the writes inside ids even when the owning item is not listed: from
    // 7, 8, 9 an own id of 8 leaves 7 and 9, and an own id of 5 leaves 7 and 8.
    for (std::size_t i = 0; i < listed.size() && others->count + 1 < listed.size(); ++i) {
        if (listed.IdAt(i) != own) {
            others->ids[others->count++] = listed.IdAt(i);
        }
    }
    return S_OK;
}

HRESULT GetItemName(IUnknown* list, ULONG id, Bstr* name) noexcept
{
    ComPtr<IUnknown> item;
    CORVANE_RETURN_IF_FAILED(GetListedItem(list, id, &item));
    Variant value;
    CORVANE_RETURN_IF_FAILED(ReadItemProperty(item.get(), IHaxMloHostItemProperties::ItemName, &value));
    if (value.vt != VT_BSTR) {
        return E_FAIL;
    }
    // The copy the host handed out becomes the caller's.
    name->Reset(value.bstrVal);
    // VariantInit marks the VARIANT empty without freeing anything, so the string is not freed a
    // second time when value goes out of scope.
    VariantInit(&value);
    return S_OK;
}

HRESULT GetItemMaster(IUnknown* list, ULONG id, bool* follows, ULONG* master) noexcept
{
    *follows = false;
    *master = 0;
    ComPtr<IUnknown> item;
    CORVANE_RETURN_IF_FAILED(GetListedItem(list, id, &item));
    Variant value;
    CORVANE_RETURN_IF_FAILED(ReadItemProperty(item.get(), IHaxMloHostItemProperties::FollowsMaster, &value));
    // An item that follows no master is not asked for one; the answer is success with master 0.
    if (!ReadsAsTrue(value)) {
        return S_OK;
    }
    CORVANE_RETURN_IF_FAILED(ReadItemProperty(item.get(), IHaxMloHostItemProperties::MasterId, &value));
    *follows = true;
    *master = value.ulVal;
    return S_OK;
}

HRESULT FindItemByName(IUnknown* list, BSTR name, bool* found, ULONG* id) noexcept
{
    *found = false;
    ComPtr<IHaxMloHostItemList> items;
    if (Failed(QueryHostInterface(list, &items))) {
        return E_FAIL;
    }
    Variant names;
    Variant ids;
    // Either VARIANT may hold something after a failed call, so both are cleared.
    CORVANE_RETURN_IF_FAILED(ClearOnFailure(items->GetItemNamesAndIds(&names, &ids), names, &ids));
    HostArrayView nameView;
    HostArrayView idView;
    CORVANE_RETURN_IF_FAILED(nameView.OpenTexts(names));
    CORVANE_RETURN_IF_FAILED(idView.OpenIds(ids));
    // A name and its id are paired by position from the start of each array, whatever the lower
    // bounds, so the lengths must agree.
    if (nameView.size() != idView.size()) {
        return E_FAIL;
    }
    // Every item is looked at: of several with the name, the last one counts.
    for (std::size_t i = 0; i < nameView.size(); ++i) {
        const BSTR listedName = nameView.TextAt(i);
        // Looking for "A" in "A", "b", "a" with ids 4, 5, 6 gives 6.
        if (!core::IsEmptyText(listedName) && CorvaneCompareNoCaseW(listedName, name) == 0) {
            *found = true;
            *id = idView.IdAt(i);
        }
    }
    return S_OK;
}

} // namespace corvane::properties
