#include "basic/profiler.h"

namespace
{
// Constant-initialised: the allocation wrappers may run before any static constructor.
constinit Profiler* g_active = nullptr;
constinit bool g_busy = false;
} // namespace

Profiler* active_profiler()
{
    return g_active;
}

void set_active_profiler(Profiler* profiler)
{
    g_active = profiler;
}

bool profiler_busy()
{
    return g_busy;
}

void set_profiler_busy(bool busy)
{
    g_busy = busy;
}
