// What SAFEARRAY elements own: releasing and copying them by kind.
#include "oleaut_internal.h"

#include <cstring>

namespace corvane::detail {
namespace {

unsigned char* ElementAt(void* data, ULONG elementSize, std::size_t index) noexcept
{
    return static_cast<unsigned char*>(data) + index * elementSize;
}

const unsigned char* ElementAt(const void* data, ULONG elementSize, std::size_t index) noexcept
{
    return static_cast<const unsigned char*>(data) + index * elementSize;
}

} // namespace

ElementKind ElementKindOf(const SAFEARRAY& array) noexcept
{
    if ((array.fFeatures & FADF_BSTR) != 0) {
        return ElementKind::Bstr;
    }
    if ((array.fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) != 0) {
        return ElementKind::Interface;
    }
    if ((array.fFeatures & FADF_VARIANT) != 0) {
        return ElementKind::Variant;
    }
    return ElementKind::Plain;
}

void ReleaseElements(ElementKind kind, void* data, ULONG elementSize, std::size_t first, std::size_t count) noexcept
{
    if (!data || count == 0) {
        return;
    }
    for (std::size_t i = first; i < first + count; ++i) {
        unsigned char* at = ElementAt(data, elementSize, i);
        switch (kind) {
        case ElementKind::Bstr:
            SysFreeString(Load<BSTR>(at));
            break;
        case ElementKind::Interface:
            if (auto* unknown = Load<IUnknown*>(at)) {
                unknown->Release();
            }
            break;
        case ElementKind::Variant: {
            VARIANT value = Load<VARIANT>(at);
            VariantClear(&value);
            break;
        }
        case ElementKind::Plain:
            break;
        }
    }
    std::memset(ElementAt(data, elementSize, first), 0, count * elementSize);
}

HRESULT CopyElements(ElementKind kind, const void* source, void* target, ULONG elementSize, std::size_t count) noexcept
{
    if (count == 0) {
        return S_OK;
    }
    if (kind == ElementKind::Plain) {
        std::memcpy(target, source, count * elementSize);
        return S_OK;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* from = ElementAt(source, elementSize, i);
        unsigned char* to = ElementAt(target, elementSize, i);
        switch (kind) {
        case ElementKind::Bstr: {
            bool failed = false;
            Store(to, CopyBstr(Load<BSTR>(from), &failed));
            if (failed) {
                return E_OUTOFMEMORY;
            }
            break;
        }
        case ElementKind::Interface: {
            auto* unknown = Load<IUnknown*>(from);
            if (unknown) {
                unknown->AddRef();
            }
            Store(to, unknown);
            break;
        }
        case ElementKind::Variant: {
            VARIANT copy;
            const HRESULT hr = DeepCopyVariant(&copy, Load<VARIANT>(from));
            Store(to, copy);
            if (Failed(hr)) {
                return hr;
            }
            break;
        }
        case ElementKind::Plain:
            break;
        }
    }
    return S_OK;
}

bool CountElements(const SAFEARRAY& array, std::size_t firstStored, std::size_t* count) noexcept
{
    std::size_t total = 1;
    for (std::size_t d = firstStored; d < array.cDims; ++d) {
        if (__builtin_mul_overflow(total, static_cast<std::size_t>(BoundAt(array, d).cElements), &total)) {
            return false;
        }
    }
    *count = total;
    return true;
}

} // namespace corvane::detail
