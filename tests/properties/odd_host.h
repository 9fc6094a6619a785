// The odd answers of a host, shared by the version-1 and version-2 bad-host
// sweeps: a host furnished with something in every answer, and the ways one
// host method can answer oddly.
#pragma once

#include "tests/properties/class_test_support.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace corvane::properties::classtest {

// A host with something in every answer: items that follow each other's
// master in a cycle, a port, texts and counts.
void Furnish(test::FakeHost& host);

// One odd answer: set on the host for `method` before the object attaches.
// `reenter` is what the property is asked while the host answers.
struct OddAnswer {
    const char* name;
    std::function<void(test::FakeHost&, const std::string& method, const std::function<void()>& reenter)> set;
};

// Failing, succeeding without writing, failing after writing, calling back,
// and wrong values in each of the first two out arguments.
std::vector<OddAnswer> OddAnswers();

// The host methods named in a host's call log.
std::set<std::string> MethodsIn(const test::FakeHost& host);

} // namespace corvane::properties::classtest
