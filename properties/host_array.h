// Reading a one-dimensional array that the host handed out in a VARIANT:
// its element type is checked before anything is read, and the elements
// are lent for as long as the view and the VARIANT live.
#pragma once

#include <corvane/platform/oleauto.h>

#include <cstddef>

namespace corvane::properties {

class HostArrayView {
public:
    HostArrayView() noexcept = default;
    HostArrayView(const HostArrayView&) = delete;
    HostArrayView& operator=(const HostArrayView&) = delete;
    ~HostArrayView();

    // E_FAIL unless `value` holds a one-dimensional array of 32-bit integers
    // (VT_UI4, VT_I4, VT_UINT or VT_INT).
    HRESULT OpenIds(const VARIANT& value) noexcept;
    // E_FAIL unless `value` holds a one-dimensional array of BSTRs.
    HRESULT OpenTexts(const VARIANT& value) noexcept;

    std::size_t size() const noexcept { return size_; }
    // Element `i` (below size()) of an id or a text array.
    ULONG IdAt(std::size_t i) const noexcept { return static_cast<const ULONG*>(data_)[i]; }
    BSTR TextAt(std::size_t i) const noexcept { return static_cast<const BSTR*>(data_)[i]; }
    // Element `index` counted as the array counts (from its lower bound), as
    // SafeArrayGetElement reads it: E_INVALIDARG when no array is open,
    // DISP_E_BADINDEX outside the bounds; a text as a new copy (E_OUTOFMEMORY).
    HRESULT IdAtIndex(LONG index, LONG* id) const noexcept;
    HRESULT TextAtIndex(LONG index, BSTR* copy) const noexcept;

private:
    HRESULT Open(const VARIANT& value, bool texts) noexcept;
    void Close() noexcept;
    HRESULT Position(LONG index, std::size_t* position) const noexcept;

    SAFEARRAY* array_ = nullptr;
    const void* data_ = nullptr;
    std::size_t size_ = 0;
    LONG lower_ = 0;
};

} // namespace corvane::properties
