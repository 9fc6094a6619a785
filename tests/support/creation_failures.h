// Creation through a class factory with each of its allocations failing in
// turn, as the tests of the built modules check it.
#pragma once

#include "tests/support/allocation_checked_test.h"

#include <corvane/platform/unknown.h>

#include <gtest/gtest.h>

namespace corvane::test {

// CreateInstance(outer, iid) on `factory` with its nth allocation failing,
// for n = 1, 2, ... until it succeeds (that object is released again). Every
// failure must give E_OUTOFMEMORY, no object and no leak; `check()` judges
// what else a failure left.
template <typename Check>
void ExpectEveryCreationFailureRefused(IClassFactory* factory, IUnknown* outer, REFIID iid, Check check)
{
    void* out = nullptr;
    ForEachAllocationFailure(
        [&] {
            out = nullptr;
            const HRESULT hr = factory->CreateInstance(outer, iid, &out);
            if (Succeeded(hr)) {
                static_cast<IUnknown*>(out)->Release();
            }
            return hr;
        },
        [&](HRESULT hr) {
            EXPECT_EQ(hr, E_OUTOFMEMORY);
            EXPECT_EQ(out, nullptr);
            check();
        });
}

inline void ExpectEveryCreationFailureRefused(IClassFactory* factory, IUnknown* outer, REFIID iid)
{
    ExpectEveryCreationFailureRefused(factory, outer, iid, [] {});
}

} // namespace corvane::test
