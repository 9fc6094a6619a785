/*
 * Prepares a fake host with data and lists ways to make one of its methods misbehave. An entry of
 * the list changes nothing until its set function is called with a host, a method name and a
 * callback. MethodsIn turns a host's call log into method names of the kind those functions take.
 */
#include "tests/properties/odd_host.h"

namespace corvane::properties::classtest {

void Furnish(test::FakeHost& host)
{
    host.AddItem(1, u"Own").SetMaster(true, 2);
    host.AddItem(2, u"Other").SetMaster(true, 1);
    host.ports.push_back({u"COM1", 1, true});
    host.deviceProtocol = u"Protocol";
    host.redundantDeviceCount = 2;
    host.registerCount = 4;
    host.cableCount = 2;
    host.channelTexts[0] = u"Channel";
    host.validatorProgId = u"Corvane.Validator";
}

namespace {

// Stores the raw bits through the 64-bit member, whatever type vt names. With VT_R8,
// 0x400C000000000000 reads back as 3.5; with VT_BSTR or VT_UNKNOWN, 0 is a null pointer.
Variant Scalar(VARTYPE vt, LONGLONG number)
{
    Variant value;
    value.vt = vt;
    value.llVal = number;
    return value;
}

} // namespace

std::vector<OddAnswer> OddAnswers()
{
    using Reenter = std::function<void()>;
    std::vector<OddAnswer> odd = {
        {"fails", [](test::FakeHost& h, const std::string& m, const Reenter&) { h.FailCall(m, E_FAIL); }},
        {"succeeds without writing",
         [](test::FakeHost& h, const std::string& m, const Reenter&) { h.FailCall(m, S_FALSE); }},
        {"fails after writing",
         [](test::FakeHost& h, const std::string& m, const Reenter&) { h.FailAfterWriting(m, E_FAIL); }},
        {"calls back",
         [](test::FakeHost& h, const std::string& m, const Reenter& reenter) { h.ReenterDuring(m, reenter); }},
    };
    // Wrong values in the first two out arguments (made afresh for each
    // case, so that each case frees what it made).
    using Make = Variant (*)();
    static constexpr Make kWrong[] = {
        [] { return Variant(); },
        [] { return Scalar(VT_R8, 0x400C000000000000); },
        [] { return Scalar(VT_BSTR, 0); },
        [] { return Scalar(VT_I4, -1); },
        [] { return Scalar(VT_UNKNOWN, 0); },
        [] { return test::NullArray(VT_BSTR); },
        [] {
            return test::TextArray({u"a", u"b"}, 1);
        },
        [] { return test::NumberArray(VT_I4, {7}); },
        [] {
            return test::NumberArray(VT_UI4, {1, 2, 3}, -1);
        },
    };
    // Nine wrong values for each of two positions add 18 entries to the four above, 22 in all.
    for (int out = 0; out < 2; ++out) {
        for (Make make : kWrong) {
            odd.push_back(
                {"writes a wrong value", [out, make](test::FakeHost& h, const std::string& m, const Reenter&) {
                     h.ReplaceOutOfAnyKind(m, out, make());
                 }});
        }
    }
    return odd;
}

std::set<std::string> MethodsIn(const test::FakeHost& host)
{
    std::set<std::string> methods;
    for (const std::string& call : host.Calls()) {
        // Cuts each entry at its first parenthesis, so "ValueChanged(4294967295, ...)" gives
        // "ValueChanged"; an entry without one is kept whole. Repeated calls collapse in the set.
        methods.insert(call.substr(0, call.find('(')));
    }
    return methods;
}

} // namespace corvane::properties::classtest
