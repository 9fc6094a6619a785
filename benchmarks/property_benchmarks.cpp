// The property objects: storing a scalar allocates nothing, and the value
// and duration text conversions (the assignment text is measured through the
// module, in figure_benchmarks.cpp).
#include "benchmarks/benchmark_support.h"
#include "properties/property_classes.h"
#include "tests/support/test_properties.h"

#include <corvane/platform/bstr.h>
#include <corvane/platform/variant.h>

#include <new>

namespace corvane::benchmarks {
namespace {

using core::PropertyObject;
using properties::DeadbandProperty;
using properties::EnabledProperty;
using properties::PollRateProperty;
using test::MakeBool;
using test::MakeScalar;
using test::TestProperty;

// A new object of a class, held by one reference (null when out of memory).
using MakeFunction = ComPtr<PropertyObject> (*)();
template <typename Class> ComPtr<PropertyObject> Make()
{
    return ComPtr<PropertyObject>(new (std::nothrow) Class());
}

// RunCounted with `step` taking the object; stops with an error when the
// object could not be made.
template <typename Step>
void RunOnProperty(benchmark::State& state, const ComPtr<PropertyObject>& property, Step&& step)
{
    if (!property) {
        ReportFailure(state, "creating the property", E_OUTOFMEMORY);
        return;
    }
    RunCounted(state, [&] { return step(*property.get()); });
}

// Accepts `first` and `second` in turn, so that every iteration really
// changes the value.
void BM_PutValue(benchmark::State& state, MakeFunction make, VARIANT first, VARIANT second)
{
    const VARIANT values[] = {first, second};
    std::size_t turn = 0;
    Variant status;
    RunOnProperty(state, make(), [&](PropertyObject& property) {
        VARIANT value = values[turn ^= 1];
        return property.PutValue(&value, &status);
    });
}
BENCHMARK_CAPTURE(BM_PutValue, deadband_ui1, &Make<DeadbandProperty>, test::MakeUi1(25), test::MakeUi1(75));
BENCHMARK_CAPTURE(BM_PutValue, enabled_bool, &Make<EnabledProperty>, MakeBool(true), MakeBool(false));

// The value of a "TestValue" property of type `vt` read from `text`.
void BM_ParseAssignment(benchmark::State& state, VARTYPE vt, const OLECHAR* text)
{
    Bstr name = Bstr::Copy(u"TestValue");
    Bstr valueText = Bstr::Copy(text);
    Variant value;
    RunOnProperty(state, ComPtr<PropertyObject>(new (std::nothrow) TestProperty(vt)), [&](PropertyObject& property) {
        BSTR nameText = name.get();
        BSTR parsed = valueText.get();
        return property.ParseAssignment(&nameText, &parsed, value.ptr());
    });
}
BENCHMARK_CAPTURE(BM_ParseAssignment, i4, VARTYPE{VT_I4}, u"-123456");
BENCHMARK_CAPTURE(BM_ParseAssignment, r8, VARTYPE{VT_R8}, u"3.25e2");
BENCHMARK_CAPTURE(BM_ParseAssignment, bool, VARTYPE{VT_BOOL}, u"True");

// A real class converting `text` to type `vt`.
void BM_TextToVariant(benchmark::State& state, VARTYPE vt, const OLECHAR* text)
{
    Bstr valueText = Bstr::Copy(text);
    Variant value;
    RunOnProperty(state, Make<DeadbandProperty>(), [&](PropertyObject& property) {
        BSTR converted = valueText.get();
        return property.TextToVariant(&converted, value.ptr(), vt);
    });
}
BENCHMARK_CAPTURE(BM_TextToVariant, i4, VARTYPE{VT_I4}, u"-123456");
BENCHMARK_CAPTURE(BM_TextToVariant, r8, VARTYPE{VT_R8}, u"3.25e2");
BENCHMARK_CAPTURE(BM_TextToVariant, bool, VARTYPE{VT_BOOL}, u"True");

void BM_FormatValueText(benchmark::State& state, VARIANT value)
{
    RunOnProperty(state, Make<DeadbandProperty>(), [&](PropertyObject& property) {
        Bstr text;
        return property.FormatValueText(value, text.Out());
    });
}
BENCHMARK_CAPTURE(BM_FormatValueText, i4, test::MakeI4(-123456));
BENCHMARK_CAPTURE(BM_FormatValueText, r8, MakeScalar(VT_R8, &VARIANT::dblVal, 325.0));
BENCHMARK_CAPTURE(BM_FormatValueText, bool, MakeBool(true));

void BM_ParseDuration(benchmark::State& state, const OLECHAR* text)
{
    const Variant duration = test::MakeText(text);
    RunCounted(state, [&] {
        ULONG milliseconds = 0;
        const HRESULT hr = PollRateProperty::ParseDuration(duration.ptr(), &milliseconds);
        benchmark::DoNotOptimize(milliseconds);
        return hr;
    });
}
BENCHMARK_CAPTURE(BM_ParseDuration, seconds, u"45");
BENCHMARK_CAPTURE(BM_ParseDuration, hours_tenths, u"01:30:00.5");

void BM_FormatDuration(benchmark::State& state, ULONG milliseconds)
{
    RunCounted(state, [&] {
        Variant text;
        return PollRateProperty::FormatDuration(milliseconds, text.ptr());
    });
}
BENCHMARK_CAPTURE(BM_FormatDuration, seconds, ULONG{45000});
BENCHMARK_CAPTURE(BM_FormatDuration, hours_tenths, ULONG{5400500});

} // namespace
} // namespace corvane::benchmarks
