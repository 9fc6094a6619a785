// Construction and destruction of the root.
#include "core/object/property_object.h"
#include "core/text/bstr_text.h"

namespace corvane::core {

PropertyObject::~PropertyObject()
{
    // Registered only with a host object.
    if (HostObject) {
        DetachHostObject();
    }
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

} // namespace corvane::core
