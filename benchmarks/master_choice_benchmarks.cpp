// The master choices of a device among its channel's devices, answered by
// the reference host: each request asks the host for every candidate's
// chain of masters and for the master of every candidate, so its host calls
// grow with the square of the devices listed (at most ten are looked at).
#include "benchmarks/benchmark_support.h"
#include "properties/property_classes.h"
#include "tests/support/test_properties.h"

#include <corvane/host/host_interfaces.h>
#include <corvane/host/reference/reference_host.h>

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace corvane::benchmarks {
namespace {

using host::reference::HostFacts;
using host::reference::HostItem;
using host::reference::ReferenceHost;

void BM_MasterChoices(benchmark::State& state)
{
    HostFacts facts;
    facts.redundancy.cables = 2;
    ReferenceHost host(std::move(facts));
    HostItem& channel = host.AddItem(nullptr, u"Channel", false, std::nullopt);
    std::vector<HostItem*> devices;
    std::vector<ComPtr<test::TestProperty>> names;
    for (int d = 0; d < state.range(0); ++d) {
        const std::u16string deviceName = u"Device" + std::u16string(1, static_cast<char16_t>(u'0' + d));
        HostItem& device = host.AddItem(&channel, deviceName, false, std::nullopt);
        auto name = test::NewProperty<test::TestProperty>(VT_BSTR);
        Variant text = test::MakeText(deviceName.c_str());
        Variant status;
        if (!name || Failed(name->PutValue(&text, &status))) {
            ReportFailure(state, "naming a device", E_OUTOFMEMORY);
            return;
        }
        ReferenceHost::SetProperty(device, IHaxMloHostItemProperties::ItemName, name->Identity());
        devices.push_back(&device);
        names.push_back(std::move(name));
    }
    ComPtr<properties::MasterAccessPath> path = test::NewProperty<properties::MasterAccessPath>();
    if (!path || Failed(path->Initialize(ReferenceHost::Site(*devices.front())))) {
        ReportFailure(state, "attaching the master access path", E_FAIL);
    } else {
        RunCounted(state, [&] {
            Variant captions;
            Variant values;
            return path->GetAttribute(AttrChoices, 0, &captions, &values);
        });
        path->Terminate();
    }
    path.Reset();
    for (HostItem* device : devices) {
        ReferenceHost::ClearProperties(*device);
    }
}
BENCHMARK(BM_MasterChoices)->Arg(2)->Arg(5)->Arg(10);

} // namespace
} // namespace corvane::benchmarks
