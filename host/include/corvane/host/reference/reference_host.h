// The reference host: answers every host interface that property objects
// call through their site, from the facts of a configuration. One site
// object per item; items sit in lists (the channels, the devices of each
// channel), names are reserved among siblings, and the host object that
// property objects register with and the change notifications are recorded.
//
// The host owns its COM objects; their reference counts only track what
// property objects hold, so `OutstandingReferences()` must be 0 once every
// property object is released.
#pragma once

#include <corvane/host/reference/configuration.h>
#include <corvane/platform/types.h>
#include <corvane/platform/unknown.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::host::reference {

class HostItem;
class ItemList;
class HostRegistry;

struct Notification {
    ULONG itemId = 0;
    ULONG index = 0;
    std::u16string value; // the value as text ("VT n" for a type without one)
};

class ReferenceHost {
public:
    explicit ReferenceHost(HostFacts facts);
    ReferenceHost(const ReferenceHost&) = delete;
    ReferenceHost& operator=(const ReferenceHost&) = delete;
    ~ReferenceHost();

    const HostFacts& facts() const noexcept { return facts_; }

    // A new item under `parent` (null: a channel). Identifiers count from 1.
    HostItem& AddItem(HostItem* parent, std::u16string_view name, bool followsMaster,
                      std::optional<std::uint32_t> registerCount);
    // Forgets the children of `parent` (their property objects must be gone).
    void RemoveChildren(HostItem& parent);

    // The site to hand to Initialize (no reference added).
    static IUnknown* Site(HostItem& item) noexcept;
    // The item answers property `number` with `property` (a reference is kept
    // until the item's properties are cleared).
    static void SetProperty(HostItem& item, LONG number, IUnknown* property);
    static void ClearProperties(HostItem& item);
    static ULONG ItemId(const HostItem& item) noexcept;
    // The name the item holds with the host (what its name property reserved).
    static std::u16string ReservedName(const HostItem& item);

    const std::vector<Notification>& Notifications() const noexcept { return notifications_; }
    void RecordNotification(Notification notification) { notifications_.push_back(std::move(notification)); }
    // Property objects registered with host object 22 and not yet withdrawn.
    LONG Registrations() const noexcept;
    // References that property objects still hold on host objects.
    LONG OutstandingReferences() const noexcept;

    // Internal to the host's objects.
    IUnknown* HostObject() noexcept;
    bool IsTakenName(std::u16string_view folded) const;
    ItemList& ListOf(HostItem* parent) noexcept;

private:
    HostFacts facts_;
    std::vector<std::u16string> takenNames_; // folded
    std::unique_ptr<HostRegistry> registry_;
    std::unique_ptr<ItemList> channels_;
    std::vector<std::unique_ptr<HostItem>> items_; // channels; devices live in their channel's list
    std::vector<Notification> notifications_;
    ULONG nextId_ = 1;
};

// Installs the file's table of host names as the platform's name resolver:
// names answer from the table only, so nothing reaches a network. Without a
// table the system's resolver stays. One table per process.
void InstallNameTable(const HostFacts& facts);
void RemoveNameTable();

} // namespace corvane::host::reference
