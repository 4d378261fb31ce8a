#pragma once
// A task given as a lambda, run on a worker pool (platform/workers.h) or, without one, on the
// calling thread: task(part) for every part below parts.
#include "platform/workers.h"

#include <cstddef>

template <class Task> void run_parts(platform::WorkerPool* pool, size_t parts, Task& task)
{
    if (!pool)
    {
        for (size_t part = 0; part < parts; ++part)
            task(part);
        return;
    }
    pool->run(
        parts, [](void* context, size_t part) { (*static_cast<Task*>(context))(part); }, &task);
}
