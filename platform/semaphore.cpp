#include "platform/semaphore.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform
{

struct Semaphore
{
    std::mutex lock;
    std::condition_variable changed;
    long count = 0;
    long maximum = 0;
};

namespace
{
unsigned g_wait_limit = infinite_wait;
} // namespace

SemaphoreHandle create_semaphore(long initial, long maximum)
{
    if (maximum <= 0 || initial < 0 || initial > maximum)
        return nullptr;
    Semaphore* semaphore = new Semaphore;
    semaphore->count = initial;
    semaphore->maximum = maximum;
    return semaphore;
}

unsigned wait_for_semaphore(SemaphoreHandle semaphore, unsigned milliseconds)
{
    if (!semaphore)
        return wait_failed;
    if (milliseconds != infinite_wait && g_wait_limit != infinite_wait && milliseconds > g_wait_limit)
        milliseconds = g_wait_limit;
    std::unique_lock<std::mutex> hold(semaphore->lock);
    auto ready = [semaphore] { return semaphore->count > 0; };
    if (milliseconds == infinite_wait)
        semaphore->changed.wait(hold, ready);
    else if (!semaphore->changed.wait_for(hold, std::chrono::milliseconds(milliseconds), ready))
        return wait_timeout;
    --semaphore->count;
    return wait_object_0;
}

bool release_semaphore(SemaphoreHandle semaphore, long count, long* previous)
{
    if (!semaphore || count <= 0)
        return false;
    std::lock_guard<std::mutex> hold(semaphore->lock);
    if (count > semaphore->maximum - semaphore->count)
        return false;
    if (previous)
        *previous = semaphore->count;
    semaphore->count += count;
    semaphore->changed.notify_all();
    return true;
}

void close_semaphore(SemaphoreHandle semaphore)
{
    delete semaphore;
}

void limit_timed_waits(unsigned milliseconds)
{
    g_wait_limit = milliseconds;
}

} // namespace platform
