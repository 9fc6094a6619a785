/*
 * Locks a SAFEARRAY found in a VARIANT and reads its elements in place as 32-bit ids or BSTRs.
 * Open makes the checks and takes the lock, Position maps an index in the array's own numbering to
 * an offset, and Close gives the lock back. The view does not own the array, so the VARIANT must
 * outlive it.
 */
#include "properties/host_array.h"

namespace corvane::properties {
namespace {

bool IsIdType(VARTYPE vt) noexcept
{
    return vt == VT_UI4 || vt == VT_I4 || vt == VT_UINT || vt == VT_INT;
}

} // namespace

HostArrayView::~HostArrayView()
{
    Close();
}

HRESULT HostArrayView::OpenIds(const VARIANT& value) noexcept
{
    return Open(value, false);
}

HRESULT HostArrayView::OpenTexts(const VARIANT& value) noexcept
{
    return Open(value, true);
}

HRESULT HostArrayView::Open(const VARIANT& value, bool texts) noexcept
{
    Close();
    // With VT_BYREF the union holds a pointer to the array pointer, so parray would not be the
    // array.
    if ((value.vt & VT_ARRAY) == 0 || (value.vt & VT_BYREF) != 0 || value.parray == nullptr) {
        return E_FAIL;
    }
    SAFEARRAY* array = value.parray;
    const auto declared = static_cast<VARTYPE>(value.vt & ~VT_ARRAY);
    VARTYPE stored = VT_EMPTY;
    if (Failed(SafeArrayGetVartype(array, &stored)) || stored != declared || SafeArrayGetDim(array) != 1) {
        return E_FAIL;
    }
    const bool typeFits = texts ? stored == VT_BSTR : IsIdType(stored);
    const UINT elementSize = texts ? sizeof(BSTR) : sizeof(ULONG);
    if (!typeFits || SafeArrayGetElemsize(array) != elementSize) {
        return E_FAIL;
    }
    LONG lower = 0;
    LONG upper = -1;
    if (Failed(SafeArrayGetLBound(array, 1, &lower)) || Failed(SafeArrayGetUBound(array, 1, &upper))) {
        return E_FAIL;
    }
    void* data = nullptr;
    if (Failed(SafeArrayAccessData(array, &data))) {
        return E_FAIL;
    }
    // The fields are set once the lock is held, so Close unlocks just what Open locked and a
    // failed Open leaves the view closed.
    array_ = array;
    data_ = data;
    lower_ = lower;
    // Bounds of -2147483648 and 2147483647 give 4294967296 elements, too many for a LONG; an empty
    // array with bounds 0 and -1 gives 0.
    const LONGLONG count = static_cast<LONGLONG>(upper) - lower + 1;
    size_ = count > 0 ? static_cast<std::size_t>(count) : 0;
    return S_OK;
}

HRESULT HostArrayView::Position(LONG index, std::size_t* position) const noexcept
{
    if (array_ == nullptr) {
        return E_INVALIDARG;
    }
    // With a lower bound of 3, index 5 is offset 2, while index 2 gives -1 and is refused before
    // the unsigned cast.
    const LONGLONG offset = static_cast<LONGLONG>(index) - lower_;
    if (offset < 0 || static_cast<std::size_t>(offset) >= size_) {
        return DISP_E_BADINDEX;
    }
    *position = static_cast<std::size_t>(offset);
    return S_OK;
}

HRESULT HostArrayView::IdAtIndex(LONG index, LONG* id) const noexcept
{
    std::size_t position = 0;
    const HRESULT hr = Position(index, &position);
    if (Succeeded(hr)) {
        *id = static_cast<LONG>(IdAt(position));
    }
    return hr;
}

HRESULT HostArrayView::TextAtIndex(LONG index, BSTR* copy) const noexcept
{
    std::size_t position = 0;
    const HRESULT hr = Position(index, &position);
    if (Failed(hr)) {
        return hr;
    }
    // Copying by length keeps NUL characters inside the text; a null BSTR gives a null copy and
    // S_OK.
    const BSTR text = TextAt(position);
    *copy = text != nullptr ? SysAllocStringLen(text, SysStringLen(text)) : nullptr;
    return text == nullptr || *copy != nullptr ? S_OK : E_OUTOFMEMORY;
}

void HostArrayView::Close() noexcept
{
    if (array_ != nullptr) {
        SafeArrayUnaccessData(array_);
    }
    array_ = nullptr;
    data_ = nullptr;
    size_ = 0;
}

} // namespace corvane::properties
