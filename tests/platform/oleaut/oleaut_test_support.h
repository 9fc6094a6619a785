// Shared pieces of the OLE Automation tests: a reference-counted object and
// a fixture that proves each test frees every block it allocated.
#pragma once

#include <corvane/platform/alloc.h>
#include <corvane/platform/oleauto.h>
#include <corvane/platform/variant.h>

#include <gtest/gtest.h>
#include <string_view>

namespace corvane::test {

// An IUnknown that only counts references; it lives on the test's stack.
class CountedUnknown final : public IUnknown {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (!out) {
            return E_POINTER;
        }
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown)) {
            return E_NOINTERFACE;
        }
        *out = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override { return --refs_; }
    ULONG refs() const { return refs_; }

private:
    ULONG refs_ = 1;
};

inline std::u16string_view Text(BSTR text)
{
    return {text ? text : u"", SysStringLen(text)};
}

// A VT_BSTR VARIANT owning a copy of `text`.
inline Variant TextVariant(const char16_t* text)
{
    Variant value;
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocString(text);
    return value;
}

// A VT_UNKNOWN VARIANT holding a reference of its own to `object`.
inline Variant UnknownVariant(IUnknown* object, VARTYPE vt = VT_UNKNOWN)
{
    Variant value;
    value.vt = vt;
    value.punkVal = object;
    object->AddRef();
    return value;
}

class LeakCheckedTest : public ::testing::Test {
protected:
    void SetUp() override { liveAtStart_ = CorvaneLiveAllocations(); }
    void TearDown() override
    {
        CorvaneFailAllocationAfter(0, FALSE);
        EXPECT_EQ(CorvaneLiveAllocations(), liveAtStart_) << "blocks leaked";
    }
    std::int64_t liveAtStart_ = 0;
};

} // namespace corvane::test
