/*
 * Keeps the host's tree of items and, apart from any host instance, a process-wide name table for
 * the platform's resolver. A ReferenceHost owns the registry object and the top-level list; deeper
 * items sit in their parent's list, and the item accessors forward to the item. InstallNameTable
 * fills the table and hooks it in, ResolveFromTable and FreeTableEntry serve lookups, and
 * RemoveNameTable undoes both.
 */
#include "host/reference/host_objects.h"
#include "tools/common/tool_text.h"

#include <corvane/host/reference/reference_host.h>
#include <corvane/platform/winsock.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace corvane::host::reference {

ReferenceHost::ReferenceHost(HostFacts facts)
    : facts_(std::move(facts)), registry_(std::make_unique<HostRegistry>()),
      channels_(std::make_unique<ItemList>(*this))
{
    for (const std::string& name : facts_.takenNames) {
        // Folded once here, so IsTakenName can compare exactly and expects a folded argument.
        takenNames_.push_back(FoldName(tools::Utf16(name)));
    }
}

ReferenceHost::~ReferenceHost()
{
    // Items keep a reference to this host, so the list is emptied while the host's members still
    // exist.
    channels_->Clear();
}

HostItem& ReferenceHost::AddItem(HostItem* parent, std::u16string_view name, bool followsMaster,
                                 std::optional<std::uint32_t> registerCount)
{
    ItemList& list = ListOf(parent);
    // nextId_ is shared by all lists, so an id is unique across the host and not just among
    // siblings.
    return list.Add(
        std::make_unique<HostItem>(*this, list, parent, nextId_++, std::u16string(name), followsMaster, registerCount));
}

void ReferenceHost::RemoveChildren(HostItem& parent)
{
    parent.Children().Clear();
}

IUnknown* ReferenceHost::Site(HostItem& item) noexcept
{
    return item.Identity();
}

void ReferenceHost::SetProperty(HostItem& item, LONG number, IUnknown* property)
{
    item.SetProperty(number, property);
}

void ReferenceHost::ClearProperties(HostItem& item)
{
    item.ClearProperties();
}

ULONG ReferenceHost::ItemId(const HostItem& item) noexcept
{
    return item.id();
}

std::u16string ReferenceHost::ReservedName(const HostItem& item)
{
    return const_cast<HostItem&>(item).reserved();
}

LONG ReferenceHost::Registrations() const noexcept
{
    return registry_->Registered();
}

LONG ReferenceHost::OutstandingReferences() const noexcept
{
    return registry_->References() + channels_->OutstandingReferences();
}

IUnknown* ReferenceHost::HostObject() noexcept
{
    return registry_.get();
}

bool ReferenceHost::IsTakenName(std::u16string_view folded) const
{
    for (const std::u16string& taken : takenNames_) {
        if (taken == folded) {
            return true;
        }
    }
    return false;
}

ItemList& ReferenceHost::ListOf(HostItem* parent) noexcept
{
    return parent ? parent->Children() : *channels_;
}

// ---- the name table behind the platform's resolver

namespace {

// Guards gTable, and is held through a whole lookup so that the table cannot be deleted under it.
std::mutex gTableLock;
std::map<std::string, in_addr_t>* gTable = nullptr;

struct TableEntry {
    addrinfo info;
    sockaddr_in address;
};

// Service and hints are ignored, so the port stays 0. Names match case-sensitively, and one not in
// the table fails with EAI_NONAME instead of going to a real lookup.
int ResolveFromTable(const char* node, const char*, const addrinfo*, addrinfo** result)
{
    if (!result) {
        return EAI_FAIL;
    }
    *result = nullptr;
    std::lock_guard lock(gTableLock);
    if (!gTable || !node) {
        return EAI_NONAME;
    }
    const auto found = gTable->find(node);
    if (found == gTable->end()) {
        return EAI_NONAME;
    }
    // One zeroed block holds both parts: ai_next stays null, which makes a list of one, and a
    // single free releases it.
    auto* entry = static_cast<TableEntry*>(std::calloc(1, sizeof(TableEntry)));
    if (!entry) {
        return EAI_MEMORY;
    }
    entry->address.sin_family = AF_INET;
    entry->address.sin_addr.s_addr = found->second;
    entry->info.ai_family = AF_INET;
    entry->info.ai_addrlen = sizeof(sockaddr_in);
    entry->info.ai_addr = reinterpret_cast<sockaddr*>(&entry->address);
    *result = &entry->info;
    return 0;
}

void FreeTableEntry(addrinfo* list)
{
    std::free(list); // the entry starts with its addrinfo
}

} // namespace

void InstallNameTable(const HostFacts& facts)
{
    if (!facts.hasNameTable) {
        return;
    }
    {
        std::lock_guard lock(gTableLock);
        delete gTable;
        gTable = new std::map<std::string, in_addr_t>();
        for (const auto& [name, address] : facts.names) {
            in_addr parsed{};
            // An address that does not parse is left out, so its name later resolves to
            // EAI_NONAME.
            if (inet_pton(AF_INET, address.c_str(), &parsed) == 1) {
                (*gTable)[name] = parsed.s_addr;
            }
        }
    }
    CorvaneSetResolver(ResolveFromTable, FreeTableEntry);
}

void RemoveNameTable()
{
    // Unhooked before the table goes; a lookup already under way then finds either the whole table
    // or null.
    CorvaneSetResolver(nullptr, nullptr);
    std::lock_guard lock(gTableLock);
    delete gTable;
    gTable = nullptr;
}

} // namespace corvane::host::reference
