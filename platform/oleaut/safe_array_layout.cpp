#include "safe_array_layout.h"

#include <corvane/platform/alloc.h>

#include <cstring>

namespace corvane::detail {
namespace {

constexpr USHORT kVartype = FADF_HAVEVARTYPE;
constexpr USHORT kIid = FADF_HAVEIID;

constexpr ElementType kElementTypes[] = {
    {VT_I1, 1, kVartype},
    {VT_UI1, 1, kVartype},
    {VT_I2, 2, kVartype},
    {VT_UI2, 2, kVartype},
    {VT_BOOL, 2, kVartype},
    {VT_I4, 4, kVartype},
    {VT_UI4, 4, kVartype},
    {VT_INT, 4, kVartype},
    {VT_UINT, 4, kVartype},
    {VT_R4, 4, kVartype},
    {VT_ERROR, 4, kVartype},
    {VT_R8, 8, kVartype},
    {VT_DATE, 8, kVartype},
    {VT_CY, 8, kVartype},
    {VT_I8, 8, kVartype},
    {VT_UI8, 8, kVartype},
    {VT_INT_PTR, sizeof(void*), kVartype},
    {VT_UINT_PTR, sizeof(void*), kVartype},
    {VT_DECIMAL, sizeof(DECIMAL), kVartype},
    {VT_BSTR, sizeof(BSTR), kVartype | FADF_BSTR},
    {VT_VARIANT, sizeof(VARIANT), kVartype | FADF_VARIANT},
    {VT_UNKNOWN, sizeof(IUnknown*), kIid | FADF_UNKNOWN},
    {VT_DISPATCH, sizeof(IDispatch*), kIid | FADF_DISPATCH},
};

std::size_t DescriptorBytes(UINT dims) noexcept
{
    return offsetof(SAFEARRAY, rgsabound) + static_cast<std::size_t>(dims) * sizeof(SAFEARRAYBOUND);
}

} // namespace

const ElementType* FindElementType(VARTYPE vt) noexcept
{
    for (const ElementType& type : kElementTypes) {
        if (type.vt == vt) {
            return &type;
        }
    }
    return nullptr;
}

SAFEARRAY* AllocateDescriptor(UINT dims) noexcept
{
    const std::size_t bytes = kPrefixBytes + DescriptorBytes(dims);
    auto* block = static_cast<unsigned char*>(CorvaneAlloc(bytes));
    if (!block) {
        return nullptr;
    }
    std::memset(block, 0, bytes);
    auto* array = static_cast<SAFEARRAY*>(static_cast<void*>(block + kPrefixBytes));
    array->cDims = static_cast<USHORT>(dims);
    return array;
}

unsigned char* PrefixOf(SAFEARRAY* array) noexcept
{
    return static_cast<unsigned char*>(static_cast<void*>(array)) - kPrefixBytes;
}

void FreeDescriptor(SAFEARRAY* array) noexcept
{
    if (array) {
        CorvaneFree(PrefixOf(array));
    }
}

void StoreElementType(SAFEARRAY* array, const ElementType& type) noexcept
{
    unsigned char* prefix = PrefixOf(array);
    if ((type.features & FADF_HAVEIID) != 0) {
        const IID& iid = type.vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown;
        std::memcpy(prefix, &iid, sizeof(IID));
    } else {
        const std::uint32_t vt = type.vt;
        std::memcpy(prefix + kVartypeOffset, &vt, sizeof(vt));
    }
}

void* AllocateZeroed(std::size_t count, std::size_t size, bool* ok) noexcept
{
    std::size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes)) {
        *ok = false;
        return nullptr;
    }
    if (bytes == 0) {
        *ok = true;
        return nullptr;
    }
    void* block = CorvaneAlloc(bytes);
    *ok = block != nullptr;
    if (block) {
        std::memset(block, 0, bytes);
    }
    return block;
}

} // namespace corvane::detail
