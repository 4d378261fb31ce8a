#pragma once
// Work split into independent parts, done on a few threads at once: the caller's thread and
// the pool's. A thread starts with the first run that has a part for it (so a pool that is
// never needed costs no thread), a run wakes no more threads than it has parts for, and a
// thread between runs sleeps until the next one or the pool's end: waiting costs no CPU.
#include "platform/api.h"

#include <cstddef>

namespace platform
{

// The threads a pool may usefully add to the caller's: one less than the processors this
// process may run on, at most `most`.
PLATFORM_API unsigned spare_processors(unsigned most);

// The most a pool adds by default: past eight threads in all, the loops that share their work
// here mostly wait on the part that does not share.
inline constexpr unsigned default_spare_threads = 7;

class PLATFORM_API WorkerPool
{
public:
    // Up to `threads` threads (fewer when the system gives fewer; none is a pool that runs
    // every part on the caller's thread). They take no signals: those go to the caller.
    explicit WorkerPool(unsigned threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The threads the pool runs with (or will, once started).
    unsigned threads() const;

    // Ends the threads started so far (joined, so that a fork that follows copies one
    // thread); the next run that needs them starts them again. Not during a run.
    void end_threads();

    // Calls work(context, part) once for every part in [0, parts), on the pool's threads and
    // the caller's, and returns when every call has returned. work must not throw, and
    // calls for different parts must not touch the same memory but to read it. One thread at a
    // time runs a pool.
    void run(size_t parts, void (*work)(void* context, size_t part), void* context);

private:
    void start_threads(unsigned count);
    static void* serve_thread(void* state);

    struct State;
    State* state_;
};

// A pool the host lends while it exports, so that the loops of one export share one set of
// threads instead of each starting its own; null when none is lent. A lent pool must
// outlive the loan, and is ended (its threads joined) before the process forks.
PLATFORM_API WorkerPool* lent_pool();
PLATFORM_API void lend_pool(WorkerPool* pool); // null ends the loan

// Before a fork: the lent pool's threads are ended (it starts them again when next needed).
PLATFORM_API void end_lent_pool_threads();

// Lends a pool while it lives.
class PoolLoan
{
public:
    explicit PoolLoan(WorkerPool& pool) { lend_pool(&pool); }
    ~PoolLoan() { lend_pool(nullptr); }
    PoolLoan(const PoolLoan&) = delete;
    PoolLoan& operator=(const PoolLoan&) = delete;
};

} // namespace platform
