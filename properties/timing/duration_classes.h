// The timing durations: time-outs, poll rates and timers.
#pragma once

#include "core/bases/duration_property.h"
#include "properties/catalogue_class.h"
#include "properties/timing/millisecond_timeout.h"
#include "properties/timing/timing_catalogue.h"

namespace corvane::properties {

// The three time-outs also read the older plain-millisecond form.
class CorvaneTimeoutProperty final
    : public CatalogueClass<MillisecondTimeoutProperty, catalogue::kCorvaneTimeoutProperty> {};
class CorvaneConnectTimeoutProperty final
    : public CatalogueClass<MillisecondTimeoutProperty, catalogue::kCorvaneConnectTimeoutProperty> {};
class CorvaneReconnectTimerProperty final
    : public CatalogueClass<MillisecondTimeoutProperty, catalogue::kCorvaneReconnectTimerProperty> {};

// Key name "PrimaryPollRate".
class PollRateProperty final : public CatalogueClass<core::DurationProperty, catalogue::kPollRateProperty> {};
class SecondaryPollRateProperty final
    : public CatalogueClass<core::DurationProperty, catalogue::kSecondaryPollRateProperty> {};
class PhaseProperty final : public CatalogueClass<core::DurationProperty, catalogue::kPhaseProperty> {};
// Key name "PollRate"; milliseconds 0 until the default is first validated.
class UpdateRateProperty final : public CatalogueClass<core::DurationProperty, catalogue::kUpdateRateProperty> {};
class AccessTimeProperty final : public CatalogueClass<core::DurationProperty, catalogue::kAccessTimeProperty> {};
class HeartbeatTimer final : public CatalogueClass<core::DurationProperty, catalogue::kHeartbeatTimer> {};

} // namespace corvane::properties
