/*
 * Serves counter readings from scripts first and from the real clocks once a script runs out. All
 * settings live in one process-wide state. Each counter has its own script and position, and the
 * availability switch affects only the performance counter.
 */
#include "platform/counters.h"

#include <ctime>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace platform
{

namespace
{

constexpr std::int64_t nanoseconds_per_second = 1000000000;

struct CounterState
{
    bool available = true;
    std::int64_t frequency = nanoseconds_per_second;
    std::vector<std::int64_t> performance_script;
    size_t performance_next = 0;
    std::vector<std::uint64_t> stamp_script;
    size_t stamp_next = 0;
};

CounterState& state()
{
    static CounterState counters;
    return counters;
}

std::int64_t monotonic_nanoseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * nanoseconds_per_second + now.tv_nsec;
}

} // namespace

bool query_performance_counter(std::int64_t* count)
{
    CounterState& s = state();
    std::int64_t value = 0;
    // While unavailable, the script isn't consumed: its next reading is still there when the
    // counter is switched back on.
    if (s.available)
        value = s.performance_next < s.performance_script.size() ? s.performance_script[s.performance_next++]
                                                                 : monotonic_nanoseconds();
    if (count)
        *count = value;
    return s.available;
}

bool query_performance_frequency(std::int64_t* frequency)
{
    CounterState& s = state();
    if (frequency)
        *frequency = s.available ? s.frequency : 0;
    return s.available;
}

std::uint64_t read_time_stamp_counter()
{
    CounterState& s = state();
    if (s.stamp_next < s.stamp_script.size())
        return s.stamp_script[s.stamp_next++];
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#elif defined(__aarch64__)
    std::uint64_t ticks;
    // Reads the virtual timer count, which ticks at a fixed system rate rather than with the core
    // clock.
    asm volatile("mrs %0, cntvct_el0" : "=r"(ticks));
    return ticks;
#else
    return static_cast<std::uint64_t>(monotonic_nanoseconds());
#endif
}

void set_performance_counter_available(bool available)
{
    state().available = available;
}

void set_performance_frequency(std::int64_t frequency)
{
    // Changes only the reported rate; unscripted readings remain in nanoseconds. Zero and negative
    // values restore the default, so an available counter never reports a zero frequency.
    state().frequency = frequency > 0 ? frequency : nanoseconds_per_second;
}

void script_performance_counter(const std::int64_t* readings, unsigned count)
{
    CounterState& s = state();
    // A null pointer counts as zero readings, which empties the script and brings the real clock
    // back.
    s.performance_script.assign(readings, readings + (readings ? count : 0));
    s.performance_next = 0;
}

void script_time_stamp_counter(const std::uint64_t* readings, unsigned count)
{
    CounterState& s = state();
    s.stamp_script.assign(readings, readings + (readings ? count : 0));
    s.stamp_next = 0;
}

} // namespace platform
