#include "server/module_state.h"

#include "server/class_object.h"

#include <corvane/platform/hresult.h>
#include <corvane/platform/loader.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace corvane::server {
namespace {

using corvane::detail::GuidSlot;

// Rows found through a hash of their CLSID (open addressing, at most half
// full), each slot with a copy of its row's CLSID, so that DllGetClassObject
// meets its row at the first or second slot it reads; a table with more
// rows is searched row by row.
constexpr std::size_t kIndexedRows = 128;
constexpr int kIndexBits = 8;
constexpr std::size_t kIndexSlots = std::size_t{1} << kIndexBits;
static_assert(kIndexSlots >= 2 * kIndexedRows);

struct IndexSlot {
    CLSID clsid;
    // The row number + 1; 0 for an empty slot.
    std::uint8_t row;
};
static_assert(kIndexedRows < 256, "a slot holds a row number + 1 in one byte");

struct ModuleState {
    std::atomic<HMODULE> handle{nullptr};
    const ModuleDefinition* definition = nullptr;
    GUID libraryId{};
    std::mutex classObjectLock;
    std::atomic<const OLECHAR*> pathOverride{nullptr};
    // Made at attach.
    std::array<IndexSlot, kIndexSlots> byClsid{};
    bool indexed = false;
};

ModuleState state;

std::size_t NextSlot(std::size_t slot) noexcept
{
    return (slot + 1) % kIndexSlots;
}

const CLSID& RowClsid(std::size_t row) noexcept
{
    return state.definition->rows[row].identity->clsid;
}

// Process attach: the loader runs this when the module is loaded.
__attribute__((constructor)) void AttachModule() noexcept
{
    state.definition = &ThisModule();
    state.libraryId = state.definition->library->libid;
    // The handle is looked up on first use (ModuleHandle): activation never
    // needs it, and the lookup would take the loader's lock once more.
    const std::size_t rows = state.definition->rows.size();
    if (rows <= kIndexedRows) {
        for (std::size_t row = 0; row < rows; ++row) {
            std::size_t slot = GuidSlot<kIndexBits>(RowClsid(row));
            while (state.byClsid[slot].row != 0) {
                slot = NextSlot(slot);
            }
            state.byClsid[slot] = IndexSlot{RowClsid(row), static_cast<std::uint8_t>(row + 1)};
        }
        state.indexed = true;
    }
}

// The row serving `clsid`, or the number of rows.
std::size_t FindRow(REFCLSID clsid) noexcept
{
    const std::span<const ClassRow> rows = state.definition->rows;
    if (state.indexed) {
        for (std::size_t slot = GuidSlot<kIndexBits>(clsid); state.byClsid[slot].row != 0; slot = NextSlot(slot)) {
            if (IsEqualCLSID(state.byClsid[slot].clsid, clsid)) {
                return state.byClsid[slot].row - 1u;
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
    const std::size_t row = FindRow(clsid);
    if (row == state.definition->rows.size()) {
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    IUnknown* classObject = nullptr;
    CORVANE_RETURN_IF_FAILED(CachedClassObject(row, &classObject));
    const HRESULT hr = classObject->QueryInterface(iid, out);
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
