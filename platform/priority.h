#pragma once
// Thread priority and process priority class. The levels are remembered exactly as set, so
// code that raises them and restores what it read back gets its old levels again. The system
// is asked for the matching scheduling priority where it allows it; an unprivileged process
// may not raise its priority, and then only the remembered level changes (no failure).
#include "platform/api.h"

namespace platform
{

enum ThreadPriority : int
{
    thread_priority_idle = -15,
    thread_priority_lowest = -2,
    thread_priority_below_normal = -1,
    thread_priority_normal = 0,
    thread_priority_above_normal = 1,
    thread_priority_highest = 2,
    thread_priority_time_critical = 15,
};

enum PriorityClass : unsigned
{
    normal_priority_class = 0x20,
    idle_priority_class = 0x40,
    high_priority_class = 0x80,
    realtime_priority_class = 0x100,
    below_normal_priority_class = 0x4000,
    above_normal_priority_class = 0x8000,
};

PLATFORM_API int get_thread_priority();
// False for a level that is not one of ThreadPriority.
PLATFORM_API bool set_thread_priority(int priority);

PLATFORM_API unsigned get_priority_class();
// False for a value that is not one of PriorityClass.
PLATFORM_API bool set_priority_class(unsigned priority_class);

} // namespace platform
