// The aggregate wrapper: holds the reference count and the non-delegating
// unknown of an aggregated property object, whose own IUnknown calls go to
// the controlling object.
#pragma once

#include "server/class_table.h"

#include <atomic>
#include <cstddef>
#include <new>

namespace corvane::server {

class AggregateObject final : public IUnknown {
public:
    // A new aggregate of the row's class for `outer`; `*out` receives its
    // own unknown at reference count 1.
    static HRESULT Create(const ClassRow& row, IUnknown* outer, void** out) noexcept;

    AggregateObject(const AggregateObject&) = delete;
    AggregateObject& operator=(const AggregateObject&) = delete;

    HRESULT QueryInterface(REFIID iid, void** out) noexcept override;
    ULONG AddRef() noexcept override;
    ULONG Release() noexcept override;

private:
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* block) noexcept;

    AggregateObject() noexcept = default;
    // Destroys the contained object (its destructor releases its module lock).
    ~AggregateObject();

    std::atomic<ULONG> references_{0};
    core::PropertyObject* contained_ = nullptr;
};

} // namespace corvane::server
