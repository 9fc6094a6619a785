// An owning SAFEARRAY pointer.
#pragma once

#include <corvane/platform/oleauto.h>

#include <utility>

namespace corvane {

class SafeArrayPtr {
public:
    SafeArrayPtr() noexcept = default;
    explicit SafeArrayPtr(SAFEARRAY* array) noexcept : array_(array) {}
    SafeArrayPtr(const SafeArrayPtr&) = delete;
    SafeArrayPtr& operator=(const SafeArrayPtr&) = delete;
    SafeArrayPtr(SafeArrayPtr&& other) noexcept : array_(std::exchange(other.array_, nullptr)) {}
    SafeArrayPtr& operator=(SafeArrayPtr&& other) noexcept
    {
        if (this != &other) {
            Reset(other.Detach());
        }
        return *this;
    }
    ~SafeArrayPtr() { SafeArrayDestroy(array_); }

    // One dimension with `count` elements from index 0.
    static SafeArrayPtr Vector(VARTYPE vt, ULONG count) noexcept
    {
        SAFEARRAYBOUND bound{count, 0};
        return SafeArrayPtr(SafeArrayCreate(vt, 1, &bound));
    }

    bool ok() const noexcept { return array_ != nullptr; }
    SAFEARRAY* get() const noexcept { return array_; }
    SAFEARRAY** Out() noexcept
    {
        Reset();
        return &array_;
    }
    SAFEARRAY* Detach() noexcept { return std::exchange(array_, nullptr); }
    void Reset(SAFEARRAY* array = nullptr) noexcept
    {
        if (array != array_) {
            SafeArrayDestroy(array_);
        }
        array_ = array;
    }

private:
    SAFEARRAY* array_ = nullptr;
};

} // namespace corvane
