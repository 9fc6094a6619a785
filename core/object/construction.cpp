// Construction and destruction of the root.
#include "core/object/property_object.h"
#include "core/text/bstr_text.h"

namespace corvane::core {
namespace {

constexpr const OLECHAR* DefaultHelpFile = u"Quillmark.chm";

} // namespace

PropertyObject::PropertyObject() noexcept
{
    KeyName.vt = VT_BSTR;
    KeyName.bstrVal = nullptr;
    Status.vt = VT_UI1;
    Status.bVal = StatusRejected;
    HelpFile = Bstr::Copy(DefaultHelpFile);
    // The host note stays null (read as the empty text) and the choice
    // arrays are made with the first choice: nothing can see them before.
    if (!HelpFile.ok()) {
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
    PutText(std::move(text), &KeyName);
}

void PropertyObject::NoteConstructionFailure(HRESULT hr) noexcept
{
    if (Failed(hr) && Succeeded(ConstructionResult_)) {
        ConstructionResult_ = hr;
    }
}

} // namespace corvane::core
