// Construction and destruction of the root.
#include "core/object/property_object.h"
#include "core/text/bstr_text.h"

namespace corvane::core {

PropertyObject::PropertyObject() noexcept
{
    // The key name starts as VT_BSTR with a null text and the help file as
    // the constant default. The host note stays null (read as the empty
    // text) and the choice arrays are made with the first choice: nothing
    // can see them before.
    Status.vt = VT_UI1;
    Status.bVal = StatusRejected;
}

PropertyObject::~PropertyObject()
{
    DetachHostObject();
    // A host that never called Terminate would otherwise keep a reference
    // from a destroyed object forever.
    Site.Reset();
    // The members then free the rest of the record in their reverse order:
    // the choice wrappers with their arrays, the host note and help file
    // texts, Status, Value and KeyName.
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
