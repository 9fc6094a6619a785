// The interfaces of the fake host's objects (internal to the fake host).
#pragma once

#include "tests/support/fake_host.h"

namespace corvane::test {

void AddSiteInterfaces(FakeObject& site, FakeHost& host);
void AddHostObjectInterfaces(FakeObject& hostObject, FakeHost& host);
void AddItemListInterfaces(FakeObject& itemList, FakeHost& host);
void AddItemInterfaces(FakeItem& item, FakeHost* host);

} // namespace corvane::test
