// The odd answers of the fake host: replaced out arguments, failures after
// writing, and the arrays tests build for them.
#include "tests/support/fake_host.h"

#include <corvane/platform/safe_array.h>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

// Makes an array whose indices run from lowerBound: count 3 with lowerBound 1 gives indices 1 to
// 3. A failed SafeArrayCreate leaves the pointer null.
SafeArrayPtr NewVector(VARTYPE vt, std::size_t count, LONG lowerBound)
{
    SAFEARRAYBOUND bound{static_cast<ULONG>(count), lowerBound};
    return SafeArrayPtr(SafeArrayCreate(vt, 1, &bound));
}

// Moves the array into the VARIANT without copying it. An empty pointer passes through as VT_ARRAY
// with a null parray, which is what NullArray relies on.
Variant Holding(VARTYPE vt, SafeArrayPtr array)
{
    Variant value;
    value.vt = static_cast<VARTYPE>(VT_ARRAY | vt);
    value.parray = array.Detach();
    return value;
}

// Writes `value` into one out argument of the matching kind.
struct Replace {
    const VARIANT& value;
    const std::string& method;
    // A value of another kind than the argument's is no test mistake: the
    // argument gets its kind's emptiest answer.
    bool anyKind = false;

    void operator()(VARIANT* out) const
    {
        if (out == nullptr) {
            return;
        }
        // The argument must already be an initialised VARIANT, since whatever it holds is freed
        // here.
        VariantClear(out);
        // A null array is written by hand instead of through VariantCopy, so that the caller
        // receives exactly this type with a null pointer.
        if ((value.vt & VT_ARRAY) != 0 && value.parray == nullptr) {
            out->vt = value.vt;
            out->parray = nullptr;
            return;
        }
        EXPECT_EQ(VariantCopy(out, &value), S_OK) << method;
    }
    void operator()(BSTR* out) const
    {
        if (out == nullptr) {
            return;
        }
        EXPECT_TRUE(anyKind || value.vt == VT_BSTR) << method << ": a text argument takes a VT_BSTR";
        // Frees the normal answer or the caller's in/out text; null is allowed. The caller then
        // gets a text of its own, copied by length so that embedded nulls survive.
        SysFreeString(*out);
        *out = value.vt == VT_BSTR && value.bstrVal != nullptr
                   ? SysAllocStringLen(value.bstrVal, SysStringLen(value.bstrVal))
                   : nullptr;
    }
    void operator()(LONG* out) const
    {
        if (out != nullptr) {
            *out = Number();
        }
    }
    void operator()(ULONG* out) const
    {
        if (out != nullptr) {
            *out = static_cast<ULONG>(Number());
        }
    }
    void operator()(IUnknown** out) const
    {
        if (out == nullptr) {
            return;
        }
        EXPECT_TRUE(anyKind || value.vt == VT_UNKNOWN) << method << ": an interface argument takes a VT_UNKNOWN";
        // Releasing first is harmless even when both pointers are the same object, because the
        // stored value still holds its own reference.
        if (*out != nullptr) {
            (*out)->Release();
        }
        *out = value.vt == VT_UNKNOWN ? value.punkVal : nullptr;
        if (*out != nullptr) {
            (*out)->AddRef();
        }
    }

    // Reads the 32 bits as signed whatever the type: a VT_UI4 of 4294967295 is read as -1, and the
    // ULONG overload casts it back to 4294967295.
    LONG Number() const
    {
        EXPECT_TRUE(anyKind || value.vt == VT_I4 || value.vt == VT_UI4)
            << method << ": a number argument takes a VT_I4 or VT_UI4";
        return value.lVal;
    }
};

} // namespace

Variant TextArray(std::initializer_list<std::u16string_view> texts, LONG lowerBound)
{
    SafeArrayPtr array = NewVector(VT_BSTR, texts.size(), lowerBound);
    LONG index = lowerBound;
    for (const std::u16string_view text : texts) {
        BSTR element = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        EXPECT_EQ(SafeArrayPutElement(array.get(), &index, element), S_OK);
        // SafeArrayPutElement stored a copy of the text, so this one has to be freed here.
        SysFreeString(element);
        ++index;
    }
    return Holding(VT_BSTR, std::move(array));
}

Variant NumberArray(VARTYPE vt, std::initializer_list<LONG> numbers, LONG lowerBound)
{
    SafeArrayPtr array = NewVector(vt, numbers.size(), lowerBound);
    LONG index = lowerBound;
    for (LONG number : numbers) {
        EXPECT_EQ(SafeArrayPutElement(array.get(), &index, &number), S_OK);
        ++index;
    }
    return Holding(vt, std::move(array));
}

Variant NullArray(VARTYPE vt)
{
    return Holding(vt, SafeArrayPtr());
}

// Creates the method's entry on first use. A second call for the same argument overwrites the
// first; replacements of other arguments stay.
void FakeHost::ReplaceOut(const std::string& method, int out, const VARIANT& value)
{
    Variant& stored = oddAnswers_[method].outs[out];
    if ((value.vt & VT_ARRAY) != 0 && value.parray == nullptr) {
        stored.Clear();
        stored.vt = value.vt;
        stored.parray = nullptr;
        return;
    }
    EXPECT_EQ(stored.CopyFrom(value), S_OK) << method;
}

void FakeHost::ReplaceOutOfAnyKind(const std::string& method, int out, const VARIANT& value)
{
    ReplaceOut(method, out, value);
    // The flag belongs to the method, not to one argument, and holds until AnswerNormally drops
    // the entry.
    oddAnswers_[method].anyKind = true;
}

void FakeHost::FailAfterWriting(const std::string& method, HRESULT hr)
{
    OddAnswer& odd = oddAnswers_[method];
    odd.afterWriting = hr;
    // A flag apart from the result lets a test force S_OK too, for example over the E_FAIL that
    // GetHostObject gives for an unknown number.
    odd.failsAfterWriting = true;
}

void FakeHost::AnswerNormally(const std::string& method)
{
    failures_.erase(method);
    oddAnswers_.erase(method);
    reentries_.erase(method);
}

HRESULT FakeHost::Finish(const std::string& method, HRESULT result, std::initializer_list<OutArgument> outs)
{
    const auto odd = oddAnswers_.find(method);
    if (odd == oddAnswers_.end()) {
        return result;
    }
    int index = 0;
    for (const OutArgument& out : outs) {
        // The index advances for each argument, replaced or not, so it matches the position given
        // to ReplaceOut: with only 1 replaced in GetPortList, the names stay normal and the ids
        // change.
        const auto replacement = odd->second.outs.find(index++);
        if (replacement != odd->second.outs.end()) {
            std::visit(Replace{replacement->second, method, odd->second.anyKind}, out);
        }
    }
    return odd->second.failsAfterWriting ? odd->second.afterWriting : result;
}

} // namespace corvane::test
