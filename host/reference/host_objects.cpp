/*
 * Plays the host towards the property objects: answers their questions from the configured facts,
 * looks up siblings and other properties for them, and records their notifications. A HostItem is
 * the site of one channel or device; it belongs to an ItemList, which owns the items of one level
 * and keeps their names unique. Two properties are held by the item itself, its name and its
 * follow switch. Interface pointers are handed out with a reference added, and strings and arrays
 * are newly allocated for the caller. Reference counts are summed down the tree so that a run can
 * tell what is still held.
 */
#include "host/reference/host_objects.h"

#include "tools/common/tool_text.h"

#include <corvane/platform/bstr.h>
#include <corvane/platform/com.h>
#include <corvane/platform/safe_array.h>
#include <corvane/platform/variant.h>

#include <string>

namespace corvane::host::reference {
namespace {

using tools::Utf16;

// The caller frees the string. An empty text still gives an allocated string, so a null result
// means only that memory ran out.
HRESULT NewText(std::u16string_view text, BSTR* out) noexcept
{
    if (!out) {
        return E_POINTER;
    }
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT SetBool(VARIANT* out, bool on) noexcept
{
    if (!out) {
        return E_POINTER;
    }
    // Initialises without clearing, so a value already in the variant would not be freed; callers
    // pass an empty one.
    VariantInit(out);
    out->vt = VT_BOOL;
    out->boolVal = on ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// The position of the port named `name` among `ports`, or ports.size().
std::size_t FindPort(const std::vector<PortFact>& ports, std::u16string_view name)
{
    // The match is exact, including case, and the first of several equal names wins.
    std::size_t i = 0;
    while (i < ports.size() && Utf16(ports[i].name) != name) {
        ++i;
    }
    return i;
}

// Two arrays: the names and the identifiers of `items`.
HRESULT NamesAndIds(const std::vector<std::pair<std::u16string, LONG>>& items, VARIANT* names, VARIANT* ids) noexcept
{
    if (!names || !ids) {
        return E_POINTER;
    }
    const auto count = static_cast<ULONG>(items.size());
    // Both arrays stay owned here until they are completely filled, so a failure half way frees
    // them and leaves the outputs untouched.
    SafeArrayPtr nameArray = SafeArrayPtr::Vector(VT_BSTR, count);
    SafeArrayPtr idArray = SafeArrayPtr::Vector(VT_I4, count);
    if (!nameArray.ok() || !idArray.ok()) {
        return E_OUTOFMEMORY;
    }
    for (ULONG i = 0; i < count; ++i) {
        LONG index = static_cast<LONG>(i);
        Bstr name = Bstr::Copy(items[i].first);
        LONG id = items[i].second;
        // SafeArrayPutElement stores its own copy of the string, so name can free its own at the
        // end of each round.
        if (!name.ok() || Failed(SafeArrayPutElement(nameArray.get(), &index, name.get())) ||
            Failed(SafeArrayPutElement(idArray.get(), &index, &id))) {
            return E_OUTOFMEMORY;
        }
    }
    VariantInit(names);
    names->vt = VT_ARRAY | VT_BSTR;
    // Detach passes the array to the variant, and from here the caller frees it.
    names->parray = nameArray.Detach();
    VariantInit(ids);
    ids->vt = VT_ARRAY | VT_I4;
    ids->parray = idArray.Detach();
    return S_OK;
}

} // namespace

// Folds only A to Z, so "Pump_A" becomes "pump_a" while letters outside ASCII keep their case.
// Names that differ only in the case of such a letter count as different.
std::u16string FoldName(std::u16string_view name)
{
    std::u16string folded(name);
    for (char16_t& c : folded) {
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
    }
    return folded;
}

// ---- host object 22

HRESULT HostRegistry::RegisterProperty()
{
    // Together with UnregisterProperty this keeps a balance, which is back at zero once each
    // registration has been undone.
    ++registered_;
    return S_OK;
}

HRESULT HostRegistry::UnregisterProperty()
{
    --registered_;
    return S_OK;
}

// ---- the follow-a-master switch

HRESULT HostHeldProperty::GetDefinition(VARIANT* keyName, VARIANT* value, VARIANT* status)
{
    // The pointers are tested first, so GetValue is not reached when the key or the status has
    // nowhere to go. Any failure, a null value pointer included, is answered with E_FAIL.
    if (!keyName || !status || Failed(GetValue(value))) {
        return E_FAIL;
    }
    VariantInit(keyName);
    keyName->vt = VT_BSTR;
    keyName->bstrVal = SysAllocString(key_);
    VariantInit(status);
    status->vt = VT_UI1;
    // Zero is the status that counts as accepted for both kinds of object.
    status->bVal = 0;
    return S_OK;
}

HRESULT HostHeldProperty::GetAttribute(LONG code, LONG, VARIANT* first, VARIANT*)
{
    // It always applies: the host decides by its value alone.
    return code == AttrApplicable ? SetBool(first, true) : E_FAIL;
}

HRESULT HostHeldProperty::GetValue(VARIANT* value)
{
    // Without a text the property is the switch and answers a boolean. With one it points at the
    // item's name and reads it anew on each call.
    if (!text_) {
        return SetBool(value, on_);
    }
    if (!value) {
        return E_POINTER;
    }
    VariantInit(value);
    value->vt = VT_BSTR;
    return NewText(*text_, &value->bstrVal);
}

// ---- item lists

HRESULT ItemList::GetItem(ULONG id, IUnknown** item)
{
    if (!item) {
        return E_POINTER;
    }
    *item = nullptr;
    // An unknown id leaves the output null and answers DISP_E_BADINDEX.
    const auto found = byId_.find(id);
    if (found == byId_.end()) {
        return DISP_E_BADINDEX;
    }
    *item = found->second->Identity();
    (*item)->AddRef();
    return S_OK;
}

HRESULT ItemList::GetItemNamesAndIds(VARIANT* names, VARIANT* ids)
{
    // Lists items in the order they were added, under the names they were created with and not
    // those they have reserved since.
    std::vector<std::pair<std::u16string, LONG>> items;
    items.reserve(items_.size());
    for (const auto& item : items_) {
        items.emplace_back(item->name(), static_cast<LONG>(item->id()));
    }
    return NamesAndIds(items, names, ids);
}

HRESULT ItemList::GetItemIds(VARIANT* ids)
{
    if (!ids) {
        return E_POINTER;
    }
    // A list without items gives an array of length zero, not an error.
    SafeArrayPtr array = SafeArrayPtr::Vector(VT_I4, static_cast<ULONG>(items_.size()));
    if (!array.ok()) {
        return E_OUTOFMEMORY;
    }
    for (std::size_t i = 0; i < items_.size(); ++i) {
        LONG index = static_cast<LONG>(i);
        LONG id = static_cast<LONG>(items_[i]->id());
        if (Failed(SafeArrayPutElement(array.get(), &index, &id))) {
            return E_OUTOFMEMORY;
        }
    }
    VariantInit(ids);
    ids->vt = VT_ARRAY | VT_I4;
    ids->parray = array.Detach();
    return S_OK;
}

HostItem& ItemList::Add(std::unique_ptr<HostItem> item)
{
    HostItem& added = *item;
    // The index holds a plain pointer. It stays valid as items_ grows, because the vector moves
    // the owning pointers and not the items themselves.
    byId_[added.id()] = &added;
    items_.push_back(std::move(item));
    return added;
}

void ItemList::Clear()
{
    // byId_ and names_ only point at the items, so they must be emptied along with them.
    items_.clear();
    byId_.clear();
    names_.clear();
}

LONG ItemList::OutstandingReferences() const noexcept
{
    // Adds the list's own count to that of each item, and the items add their children, so one
    // call covers the whole subtree.
    LONG total = References();
    for (const auto& item : items_) {
        total += item->OutstandingReferences();
    }
    return total;
}

bool ItemList::Reserve(HostItem& item, std::u16string_view name)
{
    // Names are compared without regard to ASCII case. A name is refused if the host keeps it for
    // itself or a sibling holds it; reserving one's own name again succeeds.
    std::u16string folded = FoldName(name);
    if (host_.IsTakenName(folded)) {
        return false;
    }
    const auto found = names_.find(folded);
    if (found != names_.end() && found->second != &item) {
        return false;
    }
    // The item gives up the name it held before (unless only its case changes).
    const std::u16string before = FoldName(item.reserved());
    // Going from "Pump" to "Valve" frees "pump" for the siblings. Going from "Pump" to "PUMP"
    // keeps the same folded key, so there is nothing to erase.
    if (!item.reserved().empty() && before != folded) {
        const auto held = names_.find(before);
        if (held != names_.end() && held->second == &item) {
            names_.erase(held);
        }
    }
    names_[std::move(folded)] = &item;
    // Keeps the spelling as given, because Release must tell the current spelling from a former
    // one.
    item.reserved() = std::u16string(name);
    return true;
}

void ItemList::Release(HostItem& item, std::u16string_view name)
{
    if (name.empty()) {
        return;
    }
    const std::u16string folded = FoldName(name);
    // After a change from "Pump" to "PUMP" the object may release "Pump". Both fold to the same
    // key, so erasing it would lose the name the item now holds.
    if (name != item.reserved() && folded == FoldName(item.reserved())) {
        return; // the former spelling of the name the item still holds
    }
    const auto held = names_.find(folded);
    // Only the holder can free a name; a release by another item changes nothing.
    if (held != names_.end() && held->second == &item) {
        names_.erase(held);
    }
    if (name == item.reserved()) {
        item.reserved().clear();
    }
}

// ---- the site of one item

HostItem::HostItem(ReferenceHost& host, ItemList& siblings, HostItem* parent, ULONG id, std::u16string name,
                   bool followsMaster, std::optional<std::uint32_t> registerCount)
    : host_(host), siblings_(siblings), parent_(parent), id_(id), name_(std::move(name)),
      follow_(u"FollowsMaster", followsMaster), hostName_(u"MloName", &name_), registerCount_(registerCount)
{
}

// Gives back the references from SetProperty if they have not been cleared before.
HostItem::~HostItem()
{
    ClearProperties();
}

HRESULT HostItem::GetHostObject(LONG number, IUnknown** object)
{
    if (!object) {
        return E_POINTER;
    }
    *object = nullptr;
    // The registry is the only host object on offer; other numbers leave the output null.
    if (number != IHaxMloHostObjectProvider::PropertyRegistryNumber) {
        return DISP_E_BADINDEX;
    }
    *object = host_.HostObject();
    (*object)->AddRef();
    return S_OK;
}

HRESULT HostItem::ValueChanged(ULONG index, VARIANT value)
{
    // Values are kept as text. A boolean becomes "True" or "False", and a type not listed is noted
    // by its number, so a VT_R8 reads "VT 5".
    Notification notification{id_, index, {}};
    switch (value.vt) {
    case VT_BSTR:
        // Copied, because the string stays the caller's.
        notification.value = std::u16string(BstrView(value.bstrVal));
        break;
    case VT_BOOL:
        notification.value = value.boolVal ? u"True" : u"False";
        break;
    case VT_UI1:
        notification.value = Utf16(std::to_string(value.bVal));
        break;
    case VT_UI4:
        notification.value = Utf16(std::to_string(value.ulVal));
        break;
    case VT_I4:
        notification.value = Utf16(std::to_string(value.lVal));
        break;
    default:
        notification.value = u"VT " + Utf16(std::to_string(value.vt));
        break;
    }
    host_.RecordNotification(std::move(notification));
    return S_OK;
}

HRESULT HostItem::GetSetting(LONG group, LONG, LONG setting, VARIANT* value, VARIANT* status)
{
    if (!value || !status) {
        return E_POINTER;
    }
    if (group != IHaxMloHostSettings::PropertyGroup) {
        return DISP_E_BADINDEX;
    }
    // The two settings differ in type, a byte for the platform and a 32-bit number for the
    // millisecond form. For an unknown setting the value is left empty and the status is not
    // written.
    VariantInit(value);
    if (setting == IHaxMloHostSettings::PlatformSetting) {
        value->vt = VT_UI1;
        value->bVal = host_.facts().platform;
    } else if (setting == IHaxMloHostSettings::MillisecondFormSetting) {
        value->vt = VT_UI4;
        value->ulVal = host_.facts().millisecondForm;
    } else {
        return DISP_E_BADINDEX;
    }
    VariantInit(status);
    status->vt = VT_UI1;
    status->bVal = 0;
    return S_OK;
}

// A count of 0 on the item still counts as given, because presence is tested and not the number.
HRESULT HostItem::GetRegisterCount(LONG, ULONG* count)
{
    if (!count) {
        return E_POINTER;
    }
    // The item's own count, else its channel's, else the host's.
    if (registerCount_) {
        *count = *registerCount_;
    } else if (parent_ && parent_->registerCount_) {
        *count = *parent_->registerCount_;
    } else {
        *count = host_.facts().registerCount;
    }
    return S_OK;
}

HRESULT HostItem::CheckAddress(BSTR address, LONG* valid)
{
    if (!valid) {
        return E_POINTER;
    }
    // A decimal register number within the host's range.
    const std::u16string_view text = BstrView(address);
    std::uint64_t number = 0;
    // Ten digits at most, so the number fits easily in 64 bits. A longer text still runs through
    // the loop, where the unsigned number may wrap, but ok is already false by then.
    bool ok = !text.empty() && text.size() <= 10;
    for (char16_t c : text) {
        ok = ok && c >= u'0' && c <= u'9';
        // For a character that is no digit the result is meaningless, and ok, cleared just above,
        // keeps it from being used. Leading zeros are accepted: "0012" is 12.
        number = number * 10 + static_cast<std::uint64_t>(c - u'0');
    }
    *valid = ok && number >= host_.facts().firstAddress && number <= host_.facts().lastAddress ? 1 : 0;
    return S_OK;
}

HRESULT HostItem::GetItemId(ULONG* id)
{
    if (!id) {
        return E_POINTER;
    }
    *id = id_;
    return S_OK;
}

// Devices of one channel share that channel's id as their scope, and channels share scope 0, which
// matches the list in which their names must be unique.
HRESULT HostItem::GetNameScope(LONG* scope)
{
    if (!scope) {
        return E_POINTER;
    }
    *scope = parent_ ? static_cast<LONG>(parent_->id_) : 0;
    return S_OK;
}

// A refusal is an answer and not an error: the call returns S_OK with 0 in allowed. An empty name
// is refused before the list is asked.
HRESULT HostItem::ReserveName(BSTR candidate, LONG, LONG* allowed)
{
    if (!allowed) {
        return E_POINTER;
    }
    const std::u16string_view name = BstrView(candidate);
    *allowed = !name.empty() && siblings_.Reserve(*this, name) ? 1 : 0;
    return S_OK;
}

HRESULT HostItem::ReleaseName(BSTR name, LONG* answer)
{
    siblings_.Release(*this, BstrView(name));
    // The answer is optional and is 0 whether or not a name was freed.
    if (answer) {
        *answer = 0;
    }
    return S_OK;
}

// Ids are positions counted from 1, so the first port is 1 and 0 is left to mean that no port has
// this name.
HRESULT HostItem::GetPortId(BSTR* name, LONG* id)
{
    if (!name || !id) {
        return E_POINTER;
    }
    const auto& ports = host_.facts().ports;
    const std::size_t found = FindPort(ports, BstrView(*name));
    *id = found < ports.size() ? static_cast<LONG>(found + 1) : 0;
    return S_OK;
}

HRESULT HostItem::GetPortText(LONG id, LONG, BSTR* text)
{
    const auto& ports = host_.facts().ports;
    // Tested before 1 is subtracted, so id 0 or a negative id cannot become an index.
    if (id < 1 || static_cast<std::size_t>(id) > ports.size()) {
        return DISP_E_BADINDEX;
    }
    return NewText(Utf16(ports[static_cast<std::size_t>(id - 1)].name), text);
}

HRESULT HostItem::GetPortList(VARIANT* names, VARIANT* ids)
{
    std::vector<std::pair<std::u16string, LONG>> ports;
    const auto& facts = host_.facts().ports;
    for (std::size_t i = 0; i < facts.size(); ++i) {
        // The same numbering as in GetPortId, so an id from this list can be passed to
        // GetPortText.
        ports.emplace_back(Utf16(facts[i].name), static_cast<LONG>(i + 1));
    }
    return NamesAndIds(ports, names, ids);
}

HRESULT HostItem::IsPortUsable(BSTR portText, LONG* usable)
{
    if (!usable) {
        return E_POINTER;
    }
    const auto& ports = host_.facts().ports;
    // A port the host does not list is answered as not usable, the same as one listed as unusable.
    const std::size_t found = FindPort(ports, BstrView(portText));
    *usable = found < ports.size() && ports[found].usable ? 1 : 0;
    return S_OK;
}

HRESULT HostItem::GetDeviceProtocol(BSTR* text)
{
    return NewText(Utf16(host_.facts().deviceProtocol), text);
}

HRESULT HostItem::GetRedundantDeviceCount(ULONG* count)
{
    if (!count) {
        return E_POINTER;
    }
    *count = host_.facts().redundancy.devices;
    return S_OK;
}

HRESULT HostItem::GetMasterFollowingAllowed(LONG* allowed)
{
    if (!allowed) {
        return E_POINTER;
    }
    *allowed = host_.facts().redundancy.masterFollowing ? 1 : 0;
    return S_OK;
}

HRESULT HostItem::GetMasterOptionsApply(LONG* apply)
{
    if (!apply) {
        return E_POINTER;
    }
    *apply = host_.facts().redundancy.masterOptions ? 1 : 0;
    return S_OK;
}

HRESULT HostItem::GetChannelText(LONG which, BSTR* text)
{
    if (which != IHaxMloHostChannel::ProtocolNameText) {
        return DISP_E_BADINDEX;
    }
    return NewText(Utf16(host_.facts().protocolName), text);
}

HRESULT HostItem::GetCableCount(ULONG* count)
{
    if (!count) {
        return E_POINTER;
    }
    *count = host_.facts().redundancy.cables;
    return S_OK;
}

// This is the list the item itself belongs to, so a caller that walks it also meets the item it
// asked.
HRESULT HostItem::GetItemList(IUnknown** list)
{
    if (!list) {
        return E_POINTER;
    }
    *list = static_cast<IHaxMloHostItemList*>(&siblings_);
    (*list)->AddRef();
    return S_OK;
}

HRESULT HostItem::GetPropertyObject(LONG number, IUnknown** property)
{
    if (!property) {
        return E_POINTER;
    }
    *property = nullptr;
    // The order decides who answers. The follow switch is always the host's own, even if an object
    // was set under its number. The name comes from the host only while no object has been set for
    // it.
    const auto found = properties_.find(number);
    if (number == kFollowSwitchNumber) {
        *property = static_cast<IHaxMloProperty*>(&follow_);
    } else if (found != properties_.end()) {
        *property = found->second;
    } else if (number == kNameNumber) {
        *property = static_cast<IHaxMloProperty*>(&hostName_);
    } else {
        return DISP_E_BADINDEX;
    }
    (*property)->AddRef();
    return S_OK;
}

HRESULT HostItem::GetContainerId(ULONG* id)
{
    if (!id) {
        return E_POINTER;
    }
    *id = parent_ ? parent_->id_ : 0;
    return S_OK;
}

// Follows the same rule as ReserveName and likewise keeps the name for the item when it is free.
// The two leading numbers play no part.
HRESULT HostItem::CheckName(ULONG, ULONG, BSTR* name, LONG* allowed)
{
    if (!name || !allowed) {
        return E_POINTER;
    }
    // This build hands no name back: a name it checks is the item's from now on.
    const std::u16string_view candidate = BstrView(*name);
    *allowed = !candidate.empty() && siblings_.Reserve(*this, candidate) ? 1 : 0;
    return S_OK;
}

HRESULT HostItem::GetValidatorProgId(LONG, BSTR* progId)
{
    return NewText(Utf16(host_.facts().validatorProgId), progId);
}

ItemList& HostItem::Children()
{
    // Created on first use, so an item that was never asked for children has no list and
    // OutstandingReferences adds nothing for it.
    if (!children_) {
        children_ = std::make_unique<ItemList>(host_);
    }
    return *children_;
}

void HostItem::SetProperty(LONG number, IUnknown* property)
{
    // The reference is taken before the former object is released, so setting the same object
    // again cannot destroy it in between. The pointer must not be null.
    property->AddRef();
    auto [place, added] = properties_.emplace(number, property);
    if (!added) {
        place->second->Release();
        place->second = property;
    }
}

// Releases one reference per entry, the one SetProperty took, and then forgets the pointers.
// Calling it again on an empty map does nothing.
void HostItem::ClearProperties()
{
    for (auto& [number, property] : properties_) {
        property->Release();
    }
    properties_.clear();
}

LONG HostItem::OutstandingReferences() const noexcept
{
    // The switch and the name are objects of their own with their own counts, so a reference held
    // on either shows up here too. The references this item holds on its properties are not part
    // of the sum.
    return References() + follow_.References() + hostName_.References() +
           (children_ ? children_->OutstandingReferences() : 0);
}

} // namespace corvane::host::reference
