#include "server/module_state.h"

#include "server/class_object.h"

#include <corvane/platform/hresult.h>
#include <corvane/platform/loader.h>

#include <atomic>
#include <mutex>

namespace corvane::server {
namespace {

struct ModuleState {
    std::atomic<HMODULE> handle{nullptr};
    std::mutex classObjectLock;
    std::atomic<const OLECHAR*> pathOverride{nullptr};
};

ModuleState state;

// The row of `module` serving `clsid`, or the number of rows.
std::size_t FindRow(const ModuleDefinition& module, REFCLSID clsid) noexcept
{
    const std::span<const ClassRow> rows = module.rows;
    if (const ClassIndex& index = *module.index; index.indexed) {
        for (std::size_t slot = ClassIndex::FirstSlot(clsid); index.slots[slot].row != 0;
             slot = ClassIndex::NextSlot(slot)) {
            if (IsEqualCLSID(index.slots[slot].clsid, clsid)) {
                return index.slots[slot].row - 1u;
            }
        }
        return rows.size();
    }
    std::size_t row = 0;
    while (row < rows.size() && !IsEqualCLSID(rows[row].identity->clsid, clsid)) {
        ++row;
    }
    return row;
}

// Process detach: the module gives up the class objects it cached.
__attribute__((destructor)) void DetachModule() noexcept
{
    for (std::atomic<IUnknown*>& slot : ThisModule().classObjects) {
        if (IUnknown* cached = slot.exchange(nullptr, std::memory_order_acq_rel)) {
            ClassObject::Discard(cached);
        }
    }
}

// The cached class object of a row of `module`, created on first request.
HRESULT CachedClassObject(const ModuleDefinition& module, std::size_t row, IUnknown** out) noexcept
{
    std::atomic<IUnknown*>& slot = module.classObjects[row];
    IUnknown* cached = slot.load(std::memory_order_acquire);
    if (!cached) {
        const std::lock_guard guard(state.classObjectLock);
        cached = slot.load(std::memory_order_acquire);
        if (!cached) {
            CORVANE_RETURN_IF_FAILED(ClassObject::Create(module.rows[row], &cached));
            slot.store(cached, std::memory_order_release);
        }
    }
    *out = cached;
    return S_OK;
}

} // namespace

HMODULE ModuleHandle() noexcept
{
    HMODULE handle = state.handle.load(std::memory_order_acquire);
    if (!handle) {
        handle = CorvaneModuleFromAddress(&state);
        state.handle.store(handle, std::memory_order_release);
    }
    return handle;
}

const GUID& ModuleLibraryId() noexcept
{
    return ThisModule().library->libid;
}

DWORD ReadModulePath(OLECHAR (&buffer)[kModulePathCapacity]) noexcept
{
    if (const OLECHAR* path = state.pathOverride.load(std::memory_order_acquire)) {
        DWORD length = 0;
        while (path[length] != u'\0') {
            if (length + 1 == kModulePathCapacity) {
                return 0;
            }
            buffer[length] = path[length];
            ++length;
        }
        buffer[length] = u'\0';
        return length;
    }
    const DWORD length = GetModuleFileNameW(ModuleHandle(), buffer, kModulePathCapacity);
    // A path cut short by the buffer is no usable path.
    if (length == 0 || length >= kModulePathCapacity) {
        buffer[0] = u'\0';
        return 0;
    }
    return length;
}

HRESULT GetModuleClassObject(REFCLSID clsid, REFIID iid, void** out) noexcept
{
    if (!out) {
        return E_POINTER;
    }
    *out = nullptr;
    const ModuleDefinition& module = ThisModule();
    const std::size_t row = FindRow(module, clsid);
    if (row == module.rows.size()) {
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    IUnknown* classObject = nullptr;
    CORVANE_RETURN_IF_FAILED(CachedClassObject(module, row, &classObject));
    const HRESULT hr = ClassObject::FromCached(classObject)->QueryInterface(iid, out);
    if (hr == S_OK && !*out) {
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    return hr;
}

void OverrideModulePath(const OLECHAR* path) noexcept
{
    state.pathOverride.store(path, std::memory_order_release);
}

} // namespace corvane::server
