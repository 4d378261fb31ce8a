#pragma once
// High-resolution counters. The performance counter is the monotonic clock in nanoseconds
// (frequency 1e9); the time-stamp counter is the processor's cycle counter where it has one.
// Tests can make the performance counter unavailable and script the readings of either
// counter, so that timing code and its calibration can be checked exactly.
#include "platform/api.h"

#include <cstdint>

namespace platform
{

// The counter's current reading; false (and 0) when the counter is unavailable.
PLATFORM_API bool query_performance_counter(std::int64_t* count);

// The counter's ticks per second; false (and 0) when the counter is unavailable.
PLATFORM_API bool query_performance_frequency(std::int64_t* frequency);

// The processor's time-stamp counter (on processors without one, the monotonic clock in
// nanoseconds).
PLATFORM_API std::uint64_t read_time_stamp_counter();

// Test seams. Each call replaces what an earlier call set; the readings are copied and handed
// out one per read, after which the real counter answers again.
PLATFORM_API void set_performance_counter_available(bool available);
PLATFORM_API void set_performance_frequency(std::int64_t frequency); // 0 restores 1e9
PLATFORM_API void script_performance_counter(const std::int64_t* readings, unsigned count);
PLATFORM_API void script_time_stamp_counter(const std::uint64_t* readings, unsigned count);

} // namespace platform
