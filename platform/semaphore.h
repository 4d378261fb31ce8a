#pragma once
// Counting semaphores with timed waits, in the shape the system's wait functions have.
#include "platform/api.h"

namespace platform
{

struct Semaphore;
using SemaphoreHandle = Semaphore*;

inline constexpr unsigned infinite_wait = 0xFFFFFFFFu;

enum WaitResult : unsigned
{
    wait_object_0 = 0,    // the count was taken
    wait_timeout = 0x102, // the time ran out first
    wait_failed = 0xFFFFFFFFu,
};

// A semaphore with `initial` of `maximum` counts taken; null when 0 <= initial <= maximum
// and maximum > 0 do not hold.
PLATFORM_API SemaphoreHandle create_semaphore(long initial, long maximum);

// Takes one count, waiting up to `milliseconds` (infinite_wait: for ever) for one to come.
PLATFORM_API unsigned wait_for_semaphore(SemaphoreHandle semaphore, unsigned milliseconds);

// Gives back `count` counts; false when that would pass the maximum. `previous` receives the
// count before.
PLATFORM_API bool release_semaphore(SemaphoreHandle semaphore, long count, long* previous);

PLATFORM_API void close_semaphore(SemaphoreHandle semaphore);

// Test seam: no timed wait lasts longer than this (infinite_wait: no limit), so a test can
// run code that waits out a long time-out without waiting.
PLATFORM_API void limit_timed_waits(unsigned milliseconds);

} // namespace platform
