#include "tests/support/fake_object.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace corvane::test {

FakeObject::FakeObject(std::string name, CallLog& log) : name_(std::move(name)), log_(log)
{
    Add<FakeInterface<IUnknown>>("IUnknown");
}

HRESULT FakeObject::QueryInterface(REFIID iid, void** out) noexcept
{
    FakeInterfaceBase* found = Find(iid);
    log_.RecordQuery(name_ + ":" + (found != nullptr ? found->Name() : GuidText(iid)));
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = nullptr;
    if (found == nullptr || !found->answers) {
        return E_NOINTERFACE;
    }
    found->Unknown()->AddRef();
    *out = found->Unknown();
    return S_OK;
}

void FakeObject::SetAnswers(REFIID iid, bool answers)
{
    FakeInterfaceBase* found = Find(iid);
    ASSERT_NE(found, nullptr) << name_ << " has no interface " << GuidText(iid);
    found->answers = answers;
}

LONG FakeObject::References(REFIID iid) const
{
    const FakeInterfaceBase* found = Find(iid);
    return found != nullptr ? found->References() : 0;
}

LONG FakeObject::ReferencesTaken(REFIID iid) const
{
    const FakeInterfaceBase* found = Find(iid);
    return found != nullptr ? found->ReferencesTaken() : 0;
}

void FakeObject::ExpectAllReleased() const
{
    for (const auto& entry : interfaces_) {
        EXPECT_EQ(entry->References(), 0) << name_ << ":" << entry->Name() << " has unbalanced references";
    }
}

FakeInterfaceBase* FakeObject::Find(REFIID iid) const
{
    for (const auto& entry : interfaces_) {
        if (IsEqualIID(entry->Iid(), iid)) {
            return entry.get();
        }
    }
    return nullptr;
}

std::string GuidText(const GUID& guid)
{
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1, guid.Data2,
                  guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                  guid.Data4[6], guid.Data4[7]);
    return text;
}

} // namespace corvane::test
