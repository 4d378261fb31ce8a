#pragma once
// Work split into independent parts, done on a few threads at once: the caller's thread and
// the pool's, which start with the pool and wait between runs until the pool is gone.
#include "platform/api.h"

#include <cstddef>

namespace platform
{

// The threads a pool may usefully add to the caller's: one less than the processors this
// process may run on, at most `most`.
PLATFORM_API unsigned spare_processors(unsigned most);

class PLATFORM_API WorkerPool
{
public:
    // Up to `threads` threads (fewer when the system gives fewer; none is a pool that runs
    // every part on the caller's thread). They take no signals: those go to the caller.
    explicit WorkerPool(unsigned threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    unsigned threads() const;

    // Calls work(context, part) once for every part in [0, parts), on the pool's threads and
    // the caller's, and returns when every call has returned. work must not throw, and
    // calls for different parts must not touch the same memory but to read it.
    void run(size_t parts, void (*work)(void* context, size_t part), void* context);

private:
    struct State;
    State* state_;
};

} // namespace platform
