// The interface list of a version-2 property object, as every test of
// creation checks it.
#pragma once

#include <corvane/core/property_interfaces.h>
#include <corvane/platform/com_ptr.h>

#include <gtest/gtest.h>

namespace corvane::server::testing {

// The class's marker and both property interfaces answer, and each leads
// back to the object's one identity.
inline void ExpectInterfaceList(IUnknown* identity, const IID& marker)
{
    for (const IID& iid : {marker, IID_IHaxMloPropertyBase, IID_IHaxMloProperty}) {
        ComPtr<IUnknown> answer;
        ASSERT_EQ(identity->QueryInterface(iid, answer.OutVoid()), S_OK);
        ComPtr<IUnknown> back;
        ASSERT_EQ(answer->QueryInterface(IID_IUnknown, back.OutVoid()), S_OK);
        EXPECT_EQ(back.get(), identity);
    }
}

} // namespace corvane::server::testing
