// The timing durations: time-outs, poll rates and timers.
#pragma once

#include "core/bases/duration_property.h"
#include "properties/catalog_class.h"
#include "properties/timing/millisecond_timeout.h"
#include "properties/timing/timing_catalog.h"

namespace corvane::properties {

// The three time-outs also read the older plain-millisecond form.
class CorvaneTimeoutProperty final : public CatalogClass<MillisecondTimeoutProperty, TimingClass::Timeout> {};
class CorvaneConnectTimeoutProperty final
    : public CatalogClass<MillisecondTimeoutProperty, TimingClass::ConnectTimeout> {};
class CorvaneReconnectTimerProperty final
    : public CatalogClass<MillisecondTimeoutProperty, TimingClass::ReconnectTimer> {};

// Key name "PrimaryPollRate".
class PollRateProperty final : public CatalogClass<core::DurationProperty, TimingClass::PollRate> {};
class SecondaryPollRateProperty final : public CatalogClass<core::DurationProperty, TimingClass::SecondaryPollRate> {};
class PhaseProperty final : public CatalogClass<core::DurationProperty, TimingClass::Phase> {};
// Key name "PollRate"; milliseconds 0 until the default is first validated.
class UpdateRateProperty final : public CatalogClass<core::DurationProperty, TimingClass::UpdateRate> {};
class AccessTimeProperty final : public CatalogClass<core::DurationProperty, TimingClass::AccessTime> {};
class HeartbeatTimer final : public CatalogClass<core::DurationProperty, TimingClass::HeartbeatTimer> {};

} // namespace corvane::properties
