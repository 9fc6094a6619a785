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
    const ModuleDefinition* definition = nullptr;
    GUID libraryId{};
    std::mutex classObjectLock;
    std::atomic<const OLECHAR*> pathOverride{nullptr};
};

ModuleState state;

// Process attach: the loader runs this when the module is loaded.
__attribute__((constructor)) void AttachModule() noexcept
{
    state.definition = &ThisModule();
    state.libraryId = state.definition->library->libid;
    state.handle.store(CorvaneModuleFromAddress(&state), std::memory_order_release);
}

// Process detach: the module gives up the class objects it cached.
__attribute__((destructor)) void DetachModule() noexcept
{
    for (std::atomic<IUnknown*>& slot : state.definition->classObjects) {
        if (IUnknown* cached = slot.exchange(nullptr, std::memory_order_acq_rel)) {
            cached->Release();
        }
    }
}

// The cached class object of a row, created on first request.
HRESULT CachedClassObject(std::size_t row, IUnknown** out) noexcept
{
    std::atomic<IUnknown*>& slot = state.definition->classObjects[row];
    IUnknown* cached = slot.load(std::memory_order_acquire);
    if (!cached) {
        const std::lock_guard guard(state.classObjectLock);
        cached = slot.load(std::memory_order_acquire);
        if (!cached) {
            CORVANE_RETURN_IF_FAILED(ClassObject::Create(state.definition->rows[row], &cached));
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
    return state.libraryId;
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
    const std::span<const ClassRow> rows = state.definition->rows;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        if (!IsEqualCLSID(rows[row].identity->clsid, clsid)) {
            continue;
        }
        IUnknown* classObject = nullptr;
        CORVANE_RETURN_IF_FAILED(CachedClassObject(row, &classObject));
        const HRESULT hr = classObject->QueryInterface(iid, out);
        if (hr == S_OK && !*out) {
            return CLASS_E_CLASSNOTAVAILABLE;
        }
        return hr;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

void OverrideModulePath(const OLECHAR* path) noexcept
{
    state.pathOverride.store(path, std::memory_order_release);
}

} // namespace corvane::server
