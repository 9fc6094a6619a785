// The choice list: two parallel arrays of captions and values.
#include "core/object/choice_equality.h"
#include "core/object/property_object.h"

#include <corvane/platform/hresult.h>
#include <corvane/platform/safe_array.h>

namespace corvane::core {
namespace {

// The number of elements of a one-dimensional array, or -1 when it cannot be read.
LONG ElementCount(SAFEARRAY* array) noexcept
{
    LONG lower = 0;
    LONG upper = -1;
    if (Failed(SafeArrayGetLBound(array, 1, &lower)) || Failed(SafeArrayGetUBound(array, 1, &upper))) {
        return -1;
    }
    return upper - lower + 1;
}

HRESULT Resize(SAFEARRAY* array, LONG count) noexcept
{
    SAFEARRAYBOUND bound{static_cast<ULONG>(count), 0};
    return SafeArrayRedim(array, &bound);
}

// Direct access to a choice array's elements for reading; a caption is seen
// as a VT_BSTR VARIANT lending the caption's text, so nothing is copied.
class ChoiceElements {
public:
    ChoiceElements(SAFEARRAY* array, bool captions) noexcept : array_(array), captions_(captions)
    {
        if (Failed(SafeArrayAccessData(array_, &data_))) {
            data_ = nullptr;
        }
    }
    ChoiceElements(const ChoiceElements&) = delete;
    ChoiceElements& operator=(const ChoiceElements&) = delete;
    ~ChoiceElements()
    {
        if (data_ != nullptr) {
            SafeArrayUnaccessData(array_);
        }
    }

    bool ok() const noexcept { return data_ != nullptr; }
    VARIANT At(LONG i) const noexcept
    {
        if (!captions_) {
            return static_cast<const VARIANT*>(data_)[i];
        }
        VARIANT caption;
        VariantInit(&caption);
        caption.vt = VT_BSTR;
        caption.bstrVal = static_cast<BSTR*>(data_)[i];
        return caption;
    }

private:
    SAFEARRAY* array_;
    bool captions_;
    void* data_ = nullptr;
};

// An empty one-dimensional array of `elementType`, wrapped in `wrapper`.
SAFEARRAY* CreateEmptyChoiceArray(VARTYPE elementType, Variant& wrapper) noexcept
{
    SafeArrayPtr array = SafeArrayPtr::Vector(elementType, 0);
    if (!array.ok()) {
        return nullptr;
    }
    wrapper.vt = static_cast<VARTYPE>(VT_ARRAY | elementType);
    wrapper.parray = array.Detach();
    return wrapper.parray;
}

} // namespace

HRESULT PropertyObject::AddChoice(const OLECHAR* caption, VARIANT value) noexcept
{
    Bstr copy = Bstr::Copy(caption == nullptr ? u"" : caption);
    if (!copy.ok()) {
        return E_OUTOFMEMORY;
    }
    return AppendChoice(std::move(copy), value);
}

HRESULT PropertyObject::AddChoiceById(LONG textId, const VARIANT& value) noexcept
{
    Bstr caption = LoadText(textId);
    if (!caption.ok()) {
        return E_OUTOFMEMORY;
    }
    return AppendChoice(std::move(caption), value);
}

HRESULT PropertyObject::MakeChoiceArrays() noexcept
{
    if (ChoiceCaptions == nullptr) {
        ChoiceCaptions = CreateEmptyChoiceArray(VT_BSTR, ChoiceCaptionsWrapper);
    }
    if (ChoiceValues == nullptr) {
        ChoiceValues = CreateEmptyChoiceArray(VT_VARIANT, ChoiceValuesWrapper);
    }
    return ChoiceCaptions != nullptr && ChoiceValues != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT PropertyObject::AppendChoice(Bstr caption, const VARIANT& value) noexcept
{
    CORVANE_RETURN_IF_FAILED(MakeChoiceArrays());
    const LONG n = ElementCount(ChoiceCaptions);
    if (n < 0) {
        return E_FAIL;
    }
    HRESULT hr = Resize(ChoiceCaptions, n + 1);
    if (Succeeded(hr)) {
        hr = Resize(ChoiceValues, n + 1);
    }
    LONG position = n;
    if (Succeeded(hr)) {
        hr = SafeArrayPutElement(ChoiceCaptions, &position, caption.get());
    }
    if (Succeeded(hr)) {
        hr = SafeArrayPutElement(ChoiceValues, &position, const_cast<VARIANT*>(&value));
    }
    if (Failed(hr)) {
        // Shrinking frees without allocating, so the list is back as it was
        // and the two arrays stay parallel.
        Resize(ChoiceCaptions, n);
        Resize(ChoiceValues, n);
    }
    return hr;
}

bool PropertyObject::ClearChoices() noexcept
{
    // An array not made yet is empty already.
    const bool captionsCleared = ChoiceCaptions == nullptr || Succeeded(Resize(ChoiceCaptions, 0));
    const bool valuesCleared = ChoiceValues == nullptr || Succeeded(Resize(ChoiceValues, 0));
    return captionsCleared && valuesCleared;
}

Bstr PropertyObject::LoadText(LONG) const noexcept
{
    return Bstr::Copy(u"");
}

HRESULT PropertyObject::LookupChoiceValue(VARIANT caption, VARIANT* value) noexcept
{
    return LookupChoice(true, caption, value);
}

HRESULT PropertyObject::LookupChoiceText(VARIANT value, VARIANT* caption) noexcept
{
    return LookupChoice(false, value, caption);
}

HRESULT PropertyObject::LookupChoice(bool byCaption, const VARIANT& wanted, VARIANT* out) noexcept
{
    if (out == nullptr) {
        return E_FAIL;
    }
    const LONG count = ElementCount(ChoiceCaptions);
    if (count <= 0 || count != ElementCount(ChoiceValues)) {
        return E_FAIL;
    }
    const ChoiceElements captions(ChoiceCaptions, true);
    const ChoiceElements values(ChoiceValues, false);
    if (!captions.ok() || !values.ok()) {
        return E_FAIL;
    }
    const ChoiceElements& searched = byCaption ? captions : values;
    const ChoiceElements& answered = byCaption ? values : captions;
    for (LONG i = 0; i < count; ++i) {
        if (ChoiceElementEquals(searched.At(i), wanted)) {
            const VARIANT answer = answered.At(i);
            return VariantCopy(out, &answer);
        }
    }
    return E_FAIL;
}

} // namespace corvane::core
