#include "script_runner.h"

#include "registry/registry_tree.h"

#include <corvane/platform/hresult.h>
#include <corvane/platform/registry.h>

#include <new>

namespace corvane::registrar {
namespace {

HRESULT FromRegistry(LONG code)
{
    return code == ERROR_SUCCESS ? S_OK : HresultFromWin32(code);
}

// Removes `name` with everything below it; a key that is not there is fine.
HRESULT RemoveTree(HKEY parent, const std::u16string& name)
{
    const LONG r = RegDeleteTreeW(parent, name.c_str());
    return r == ERROR_FILE_NOT_FOUND ? S_OK : FromRegistry(r);
}

HRESULT SetValue(HKEY key, const char16_t* name, const ScriptValue& value)
{
    return FromRegistry(
        RegSetValueExW(key, name, 0, value.type, value.data.data(), static_cast<DWORD>(value.data.size())));
}

// Applies `entry` below `parent`; a key entry leaves its key open in `key`.
HRESULT RegisterEntry(HKEY parent, const Entry& entry, RegKey* key)
{
    switch (entry.kind) {
    case EntryKind::NamedValue:
        return SetValue(parent, entry.name.c_str(), entry.value);
    case EntryKind::Delete:
        return RemoveTree(parent, entry.name);
    case EntryKind::ForceRemove:
        CORVANE_RETURN_IF_FAILED(RemoveTree(parent, entry.name));
        break;
    case EntryKind::Key:
    case EntryKind::NoRemove:
        break;
    }
    CORVANE_RETURN_IF_FAILED(FromRegistry(
        RegCreateKeyExW(parent, entry.name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key->Out(), nullptr)));
    return entry.hasValue ? SetValue(key->get(), nullptr, entry.value) : S_OK;
}

bool HasSubKeys(HKEY key)
{
    char16_t name[256];
    DWORD length = 256;
    return RegEnumKeyExW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_NO_MORE_ITEMS;
}

// After its sub-entries: removes the key of `entry` unless it is NoRemove or
// keys that others added below it keep it (and its parents) alive.
HRESULT FinishUnregistering(HKEY parent, const Entry& entry, RegKey key)
{
    if (entry.kind == EntryKind::NoRemove || HasSubKeys(key.get())) {
        return S_OK;
    }
    key.Reset();
    return FromRegistry(RegDeleteKeyW(parent, entry.name.c_str()));
}

// One open key of the walk and the entries below it still to apply. The walk
// keeps these on a stack of its own, so nesting costs heap, not the
// thread's stack, and stops where keys may lie no deeper.
struct Level {
    Level(HKEY h, const std::vector<Entry>* e, RegKey k = {}, const Entry* o = nullptr, HKEY p = nullptr) noexcept
        : handle(h), entries(e), key(std::move(k)), owner(o), ownerParent(p)
    {
    }

    HKEY handle;
    const std::vector<Entry>* entries;
    std::size_t next = 0;
    RegKey key;         // owns `handle` below a root
    const Entry* owner; // the entry whose key this is
    HKEY ownerParent;
};

HRESULT Register(HKEY root, const std::vector<Entry>& entries)
{
    std::vector<Level> levels;
    levels.emplace_back(root, &entries);
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.entries->size()) {
            levels.pop_back();
            continue;
        }
        const Entry& entry = (*level.entries)[level.next++];
        RegKey key;
        CORVANE_RETURN_IF_FAILED(RegisterEntry(level.handle, entry, &key));
        if (key && !entry.children.empty()) {
            if (levels.size() >= registry::kMaxKeyDepth) {
                return DISP_E_EXCEPTION;
            }
            const HKEY handle = key.get();
            levels.emplace_back(handle, &entry.children, std::move(key));
        }
    }
    return S_OK;
}

HRESULT Unregister(HKEY root, const std::vector<Entry>& entries)
{
    std::vector<Level> levels;
    levels.emplace_back(root, &entries);
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.entries->size()) {
            const Entry* owner = level.owner;
            const HKEY ownerParent = level.ownerParent;
            RegKey key = std::move(level.key);
            levels.pop_back();
            if (owner) {
                CORVANE_RETURN_IF_FAILED(FinishUnregistering(ownerParent, *owner, std::move(key)));
            }
            continue;
        }
        const Entry& entry = (*level.entries)[level.next++];
        // Named values go with their key; Delete only acts when registering.
        if (entry.kind == EntryKind::NamedValue || entry.kind == EntryKind::Delete) {
            continue;
        }
        RegKey key;
        const LONG opened = RegOpenKeyExW(level.handle, entry.name.c_str(), 0, KEY_ALL_ACCESS, key.Out());
        if (opened == ERROR_FILE_NOT_FOUND) {
            continue;
        }
        CORVANE_RETURN_IF_FAILED(FromRegistry(opened));
        if (!entry.children.empty() && levels.size() >= registry::kMaxKeyDepth) {
            return DISP_E_EXCEPTION;
        }
        const HKEY handle = key.get();
        const HKEY parent = level.handle;
        levels.emplace_back(handle, &entry.children, std::move(key), &entry, parent);
    }
    return S_OK;
}

} // namespace

HRESULT RunScript(const std::vector<RootBlock>& blocks, Mode mode) noexcept
{
    // Whatever the script wrote before a failure is undone with the batch.
    RegistryBatch batch;
    if (batch.status() != ERROR_SUCCESS) {
        return FromRegistry(batch.status());
    }
    for (const RootBlock& block : blocks) {
        HRESULT hr = E_OUTOFMEMORY;
        try {
            hr = mode == Mode::Register ? Register(block.root, block.entries) : Unregister(block.root, block.entries);
        } catch (const std::bad_alloc&) {
            // The walk's own stack could not grow.
        }
        if (Failed(hr)) {
            return hr;
        }
    }
    return FromRegistry(batch.Commit());
}

} // namespace corvane::registrar
