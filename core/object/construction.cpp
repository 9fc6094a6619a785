// Construction and destruction of the root.
#include "core/object/property_object.h"

#include <corvane/platform/safe_array.h>

namespace corvane::core {
namespace {

constexpr const OLECHAR* DefaultHelpFile = u"Quillmark.chm";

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

PropertyObject::PropertyObject() noexcept
{
    KeyName.vt = VT_BSTR;
    KeyName.bstrVal = nullptr;
    Status.vt = VT_UI1;
    Status.bVal = StatusRejected;
    HelpFile = Bstr::Copy(DefaultHelpFile);
    HostNoteText = Bstr::Copy(u"");
    ChoiceCaptions = CreateEmptyChoiceArray(VT_BSTR, ChoiceCaptionsWrapper);
    ChoiceValues = CreateEmptyChoiceArray(VT_VARIANT, ChoiceValuesWrapper);
    if (!HelpFile.ok() || !HostNoteText.ok() || ChoiceCaptions == nullptr || ChoiceValues == nullptr) {
        NoteConstructionFailure(E_OUTOFMEMORY);
    }
}

PropertyObject::~PropertyObject()
{
    DetachHostObject();
    // A host that never called Terminate would otherwise keep a reference
    // from a destroyed object forever.
    Site.Reset();
    ChoiceCaptionsWrapper.Clear();
    ChoiceValuesWrapper.Clear();
    ChoiceCaptions = nullptr;
    ChoiceValues = nullptr;
    HostNoteText.Reset();
    HelpFile.Reset();
    Status.Clear();
    Value.Clear();
    KeyName.Clear();
}

void PropertyObject::SetKeyName(const OLECHAR* name) noexcept
{
    Bstr text = Bstr::Copy(name);
    if (!text.ok()) {
        NoteConstructionFailure(E_OUTOFMEMORY);
        return;
    }
    KeyName.Clear();
    KeyName.vt = VT_BSTR;
    KeyName.bstrVal = text.Detach();
}

void PropertyObject::NoteConstructionFailure(HRESULT hr) noexcept
{
    if (Failed(hr) && Succeeded(ConstructionResult_)) {
        ConstructionResult_ = hr;
    }
}

} // namespace corvane::core
