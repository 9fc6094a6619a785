#include "script_runner.h"

#include "registry/registry_tree.h"

#include <corvane/platform/hresult.h>
#include <corvane/platform/registry.h>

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

HRESULT RegisterEntries(HKEY parent, const std::vector<Entry>& entries, std::size_t depth);
HRESULT UnregisterEntries(HKEY parent, const std::vector<Entry>& entries, std::size_t depth);

HRESULT RegisterEntry(HKEY parent, const Entry& entry, std::size_t depth)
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
    RegKey key;
    CORVANE_RETURN_IF_FAILED(FromRegistry(
        RegCreateKeyExW(parent, entry.name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Out(), nullptr)));
    if (entry.hasValue) {
        CORVANE_RETURN_IF_FAILED(SetValue(key.get(), nullptr, entry.value));
    }
    return RegisterEntries(key.get(), entry.children, depth + 1);
}

bool HasSubKeys(HKEY key)
{
    char16_t name[256];
    DWORD length = 256;
    return RegEnumKeyExW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_NO_MORE_ITEMS;
}

HRESULT UnregisterEntry(HKEY parent, const Entry& entry, std::size_t depth)
{
    // Named values go with their key; Delete only acts when registering.
    if (entry.kind == EntryKind::NamedValue || entry.kind == EntryKind::Delete) {
        return S_OK;
    }
    RegKey key;
    const LONG opened = RegOpenKeyExW(parent, entry.name.c_str(), 0, KEY_ALL_ACCESS, key.Out());
    if (opened == ERROR_FILE_NOT_FOUND) {
        return S_OK;
    }
    CORVANE_RETURN_IF_FAILED(FromRegistry(opened));
    CORVANE_RETURN_IF_FAILED(UnregisterEntries(key.get(), entry.children, depth + 1));
    // Keys that others added below this one keep it (and its parents) alive.
    if (entry.kind == EntryKind::NoRemove || HasSubKeys(key.get())) {
        return S_OK;
    }
    key.Reset();
    return FromRegistry(RegDeleteKeyW(parent, entry.name.c_str()));
}

// Entries `depth` levels below the root; no deeper than a key may lie,
// which bounds the recursion whatever the blocks hold.
HRESULT RegisterEntries(HKEY parent, const std::vector<Entry>& entries, std::size_t depth)
{
    if (!entries.empty() && depth > registry::kMaxKeyDepth) {
        return DISP_E_EXCEPTION;
    }
    for (const Entry& entry : entries) {
        CORVANE_RETURN_IF_FAILED(RegisterEntry(parent, entry, depth));
    }
    return S_OK;
}

HRESULT UnregisterEntries(HKEY parent, const std::vector<Entry>& entries, std::size_t depth)
{
    if (!entries.empty() && depth > registry::kMaxKeyDepth) {
        return DISP_E_EXCEPTION;
    }
    for (const Entry& entry : entries) {
        CORVANE_RETURN_IF_FAILED(UnregisterEntry(parent, entry, depth));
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
        const HRESULT hr = mode == Mode::Register ? RegisterEntries(block.root, block.entries, 1)
                                                  : UnregisterEntries(block.root, block.entries, 1);
        if (Failed(hr)) {
            return hr;
        }
    }
    return FromRegistry(batch.Commit());
}

} // namespace corvane::registrar
