// Identifiers of the tiny in-process server the tests build (target
// corvane-testserver; its path reaches tests as CORVANE_TEST_SERVER).
// DllRegisterServer registers both classes with the module's full path and
// the ProgIDs below (version-independent ones with CurVer).
#pragma once

#include <corvane/platform/unknown.h>

namespace corvane::testserver {

// {5C0B1E2A-7D41-4C35-9E8A-1F2B3C4D5E01}: a plain class; refuses aggregation.
inline constexpr CLSID CLSID_TestPlain = {0x5C0B1E2A, 0x7D41, 0x4C35, {0x9E, 0x8A, 0x1F, 0x2B, 0x3C, 0x4D, 0x5E, 0x01}};
// {5C0B1E2A-7D41-4C35-9E8A-1F2B3C4D5E02}: a class that can be aggregated.
inline constexpr CLSID CLSID_TestAggregatable = {
    0x5C0B1E2A, 0x7D41, 0x4C35, {0x9E, 0x8A, 0x1F, 0x2B, 0x3C, 0x4D, 0x5E, 0x02}};
// {5C0B1E2A-7D41-4C35-9E8A-1F2B3C4D5E10}
inline constexpr IID IID_ITestValue = {0x5C0B1E2A, 0x7D41, 0x4C35, {0x9E, 0x8A, 0x1F, 0x2B, 0x3C, 0x4D, 0x5E, 0x10}};

inline constexpr const char16_t* kPlainProgId = u"Corvane.TestPlain";
inline constexpr const char16_t* kPlainProgIdVersioned = u"Corvane.TestPlain.1";
inline constexpr const char16_t* kAggregatableProgId = u"Corvane.TestAggregatable";
inline constexpr const char16_t* kAggregatableProgIdVersioned = u"Corvane.TestAggregatable.1";

// The export "TestServerAfterUnlock" sets a function that a plain object's
// destructor calls right after it unlocked the module (null: none).
using TestServerHookFn = void (*)();
using TestServerAfterUnlockFn = void (*)(TestServerHookFn hook);

// What every object of the server answers.
inline constexpr INT kTestValue = 42;

struct ITestValue : IUnknown {
    static constexpr IID Iid = IID_ITestValue;
    virtual HRESULT GetValue(INT* value) = 0;

protected:
    ~ITestValue() = default;
};

} // namespace corvane::testserver
