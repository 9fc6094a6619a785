// The 13 version-1 classes, each made through the server's creation path,
// for the sweeps that run over all of them.
#pragma once

#include "properties/v1/v1_classes.h"
#include "tests/properties/class_test_support.h"

#include <gtest/gtest.h>

namespace corvane::properties::v1test {

// Made as the server makes an instance of a class-table row.
template <typename T> inline ComPtr<IHaxMloPropertyBase> Create()
{
    ComPtr<IHaxMloPropertyBase> property;
    EXPECT_EQ(server::CreateInstanceOf(server::NewProperty<T>(), classtest::kTestClass, nullptr,
                                       IID_IHaxMloPropertyBase, property.OutVoid()),
              S_OK);
    return property;
}

struct V1Class {
    const char* name;
    ComPtr<IHaxMloPropertyBase> (*create)();
};

inline constexpr V1Class kV1Classes[] = {
    {"Name", &Create<v1::CorvaneNameProperty>},
    {"Timeout", &Create<v1::CorvaneTimeoutProperty>},
    {"Retry", &Create<v1::CorvaneRetryProperty>},
    {"PortName", &Create<v1::CorvanePortNameProperty>},
    {"Priority", &Create<v1::CorvanePriorityProperty>},
    {"IpAddress", &Create<v1::CorvaneIpAddressProperty>},
    {"ConfigurationOnly", &Create<v1::CorvaneConfigurationOnlyProperty>},
    {"Distribution", &Create<v1::CorvaneDistributionProperty>},
    {"SamplingPlan", &Create<v1::CorvaneSamplingPlanProperty>},
    {"Dispatch", &Create<v1::CorvaneDispatchProperty>},
    {"Shared", &Create<v1::CorvaneSharedProperty>},
    {"SimulationMode", &Create<v1::CorvaneSimulationModeProperty>},
    {"IPPort", &Create<v1::CorvaneIPPortProperty>},
};

} // namespace corvane::properties::v1test
