#include "tests/support/fake_object.h"

#include "tests/support/text_conversions.h"

#include <gtest/gtest.h>
#include <string>

namespace corvane::test {

FakeObject::FakeObject(std::string name, CallLog& log) : name_(std::move(name)), log_(log)
{
    Add<FakeInterface<IUnknown>>("IUnknown");
}

HRESULT FakeObject::QueryInterface(REFIID iid, void** out) noexcept
{
    FakeInterfaceBase* found = Find(iid);
    log_.RecordQuery(name_ + ":" + (found != nullptr ? found->Name() : Narrow(GuidText(iid))));
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = nullptr;
    if (found != nullptr && found->writesWhenRefusing) {
        *out = found->Unknown();
        return E_NOINTERFACE;
    }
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
    ASSERT_NE(found, nullptr) << name_ << " has no interface " << Narrow(GuidText(iid));
    found->answers = answers;
}

void FakeObject::SetWritesWhenRefusing(REFIID iid)
{
    FakeInterfaceBase* found = Find(iid);
    ASSERT_NE(found, nullptr) << name_ << " has no interface " << Narrow(GuidText(iid));
    found->writesWhenRefusing = true;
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

} // namespace corvane::test
