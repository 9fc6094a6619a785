// A property object of the fake host (an item's numbered property): its
// IHaxMloProperty answers GetValue with a copy of the value the test sets,
// logged as "<name>.GetValue()", with the failures and odd answers set for
// "<name>.GetValue"; every other
// method answers E_NOTIMPL. Its references are counted like the host's.
#pragma once

#include "tests/support/fake_object.h"

#include <corvane/platform/variant.h>

#include <string>

namespace corvane::test {

class FakeHost;

class FakeProperty {
public:
    // `name` as the call log shows it ("Item4.Property8").
    FakeProperty(std::string name, FakeHost& host);
    FakeProperty(const FakeProperty&) = delete;
    FakeProperty& operator=(const FakeProperty&) = delete;

    FakeObject& object() noexcept { return object_; }
    IUnknown* Identity() noexcept { return object_.Identity(); }
    const VARIANT& value() const noexcept { return value_; }
    void SetValue(const VARIANT& value) { value_.CopyFrom(value); }

private:
    FakeObject object_;
    Variant value_;
};

} // namespace corvane::test
