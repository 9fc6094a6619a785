// The host's items as property objects see them: the owning item (the
// site), the channel's item list, and the numbered property objects of an
// item. Nothing is cached: every answer is asked afresh, and every interface
// obtained is released before the function returns. A host interface that is
// not answered gives E_FAIL; a failing host call is returned unchanged, and
// whatever it wrote into an out argument is released.
#pragma once

#include <corvane/platform/bstr.h>
#include <corvane/platform/com_ptr.h>
#include <corvane/platform/variant.h>

#include <cstddef>
#include <span>

namespace corvane::properties {

// The value of property object `number` of `item` (anything answering the
// item-properties interface: the site for the owning item, or a listed item).
// The data of `value` is zeroed first, so a host that writes nothing reads as 0.
HRESULT ReadItemProperty(IUnknown* item, LONG number, Variant* value) noexcept;

// Whether the owning item follows a master (its property 8).
HRESULT OwnItemFollows(IUnknown* site, bool* follows) noexcept;

// The channel's item list (may be null: the next question to it fails).
HRESULT GetItemList(IUnknown* site, ComPtr<IUnknown>* list) noexcept;

// At most this many listed items, the owning item included, are looked at.
inline constexpr std::size_t kMaxListedItems = 10;

// The listed items other than the owning one, in list order.
struct OtherItems {
    ULONG ids[kMaxListedItems - 1] = {};
    std::size_t count = 0;
    // How many items the host listed, the owning item included.
    std::size_t listed = 0;
    std::span<const ULONG> view() const noexcept { return {ids, count}; }
};

// The owning item is one of the listed items, so of n listed items the first
// n - 1 that are not the owning item are the others. E_FAIL for a list of
// more than kMaxListedItems or an answer that is no array of identifiers.
HRESULT ListOtherItems(IUnknown* site, IUnknown* list, OtherItems* others) noexcept;

// The name of listed item `id` (property 1); E_FAIL when it is not a text.
HRESULT GetItemName(IUnknown* list, ULONG id, Bstr* name) noexcept;

// Whether listed item `id` follows a master (property 8) and, if so, its
// master's identifier (property 16); `master` is 0 otherwise.
HRESULT GetItemMaster(IUnknown* list, ULONG id, bool* follows, ULONG* master) noexcept;

// The identifier of the last listed item named `name` (compared without
// regard to case; items without a name never match). `found` tells whether
// there is one. E_FAIL when the names and identifiers are no arrays of their
// kind or differ in length.
HRESULT FindItemByName(IUnknown* list, BSTR name, bool* found, ULONG* id) noexcept;

} // namespace corvane::properties
