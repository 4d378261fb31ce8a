/*
 * Keeps one process-wide pair of levels, a thread priority and a priority class, and turns their
 * sum into a nice value. The setters check a level, store it and call apply(), which works from
 * the nice value found on its first run. The getters return the stored levels and never ask the
 * system, so a refused change still reads back as set.
 */
#include "platform/priority.h"

#include <cerrno>
#include <sys/resource.h>

namespace platform
{

namespace
{

struct PriorityState
{
    int thread = thread_priority_normal;
    unsigned process = normal_priority_class;
    bool baseline_known = false;
    int baseline_nice = 0;
};

PriorityState& state()
{
    static PriorityState priorities;
    return priorities;
}

int class_offset(unsigned priority_class)
{
    switch (priority_class)
    {
    case idle_priority_class:
        return 19;
    case below_normal_priority_class:
        return 5;
    case above_normal_priority_class:
        return -5;
    case high_priority_class:
        return -10;
    case realtime_priority_class:
        return -20;
    default:
        return 0;
    }
}

int thread_offset(int priority)
{
    switch (priority)
    {
    case thread_priority_idle:
        return 19;
    case thread_priority_time_critical:
        return -20;
    default:
        // The five middle levels, -2 to 2, become nice offsets 4 to -4, since a lower nice value
        // means a higher priority.
        return -2 * priority;
    }
}

// The calling thread's nice value follows both levels; raising it needs privileges that a
// normal user lacks, and then it stays where it was.
void apply()
{
    PriorityState& s = state();
    if (!s.baseline_known)
    {
        // -1 is a valid nice value as well as the error result, so only errno, cleared first,
        // tells them apart. Reading the baseline once keeps later calls from adding offsets to an
        // already shifted value.
        errno = 0;
        int nice = getpriority(PRIO_PROCESS, 0);
        s.baseline_nice = errno == 0 ? nice : 0;
        s.baseline_known = true;
    }
    int nice = s.baseline_nice + class_offset(s.process) + thread_offset(s.thread);
    // Two idle levels on a baseline of 0 give 38, which is cut to 19.
    nice = nice < -20 ? -20 : nice > 19 ? 19 : nice;
    (void)setpriority(PRIO_PROCESS, 0, nice);
}

} // namespace

int get_thread_priority()
{
    return state().thread;
}

bool set_thread_priority(int priority)
{
    switch (priority)
    {
    case thread_priority_idle:
    case thread_priority_lowest:
    case thread_priority_below_normal:
    case thread_priority_normal:
    case thread_priority_above_normal:
    case thread_priority_highest:
    case thread_priority_time_critical:
        break;
    default:
        return false;
    }
    state().thread = priority;
    apply();
    return true;
}

unsigned get_priority_class()
{
    return state().process;
}

bool set_priority_class(unsigned priority_class)
{
    switch (priority_class)
    {
    case normal_priority_class:
    case idle_priority_class:
    case high_priority_class:
    case realtime_priority_class:
    case below_normal_priority_class:
    case above_normal_priority_class:
        break;
    default:
        return false;
    }
    state().process = priority_class;
    apply();
    return true;
}

} // namespace platform
