#include "platform/workers.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <vector>

namespace platform
{

unsigned spare_processors(unsigned most)
{
    // The processors this process may run on (taskset, a container's share), not the machine's.
    cpu_set_t allowed;
    int processors = 0;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        processors = CPU_COUNT(&allowed);
    if (processors <= 0)
        processors = int(std::thread::hardware_concurrency());
    return processors > 1 ? std::min(unsigned(processors - 1), most) : 0;
}

// Every wait here sleeps in the kernel: a thread that looked for work in a loop instead would
// burn a processor the machine's other jobs could use, for a few microseconds saved per run.
struct WorkerPool::State
{
    std::mutex mutex;
    std::condition_variable start;   // a run wants helpers, or the pool ends
    std::condition_variable settled; // the last part of a run is done
    // Started with pthread_create rather than std::thread, whose start hands the new thread a
    // block on the heap to free: a thread's first free or malloc makes it an arena of its own,
    // fresh pages the kernel must clear, which costs more than a short run's share of work.
    std::vector<pthread_t> threads;
    unsigned wanted = 0; // the most threads the pool starts, each when a run first needs it
    bool ending = false;
    unsigned long long run = 0; // the run under way, or the last one

    // The run under way, written only while no thread is in one (active == 0).
    void (*work)(void*, size_t) = nullptr;
    void* context = nullptr;
    size_t parts = 0;
    std::atomic<size_t> next{0};
    size_t finished = 0;
    unsigned helpers = 0; // threads the run may still take in; 0 once its parts are all taken
    unsigned active = 0;  // pool threads inside the run

    // Takes parts until none is left; the count this thread finished.
    size_t take_parts()
    {
        size_t count = 0;
        for (size_t part = next.fetch_add(1); part < parts; part = next.fetch_add(1))
        {
            work(context, part);
            ++count;
        }
        return count;
    }

    // A thread's share of a run has ended: `count` parts done.
    void leave(size_t count, bool pool_thread)
    {
        std::lock_guard<std::mutex> lock(mutex);
        finished += count;
        // No part is left to hand out: a thread that wakes late stays asleep.
        helpers = 0;
        if (pool_thread)
            --active;
        if (finished == parts && active == 0)
            settled.notify_one();
    }

    void serve()
    {
        unsigned long long seen = 0;
        for (;;)
        {
            {
                std::unique_lock<std::mutex> lock(mutex);
                start.wait(lock, [&] { return ending || (run != seen && helpers > 0); });
                if (ending)
                    return;
                seen = run;
                --helpers;
                ++active;
            }
            leave(take_parts(), true);
        }
    }
};

void* WorkerPool::serve_thread(void* state)
{
    static_cast<State*>(state)->serve();
    return nullptr;
}

WorkerPool::WorkerPool(unsigned threads) : state_(new State)
{
    state_->wanted = threads;
}

void WorkerPool::start_threads(unsigned count)
{
    // Threads inherit the signal mask of the thread that starts them.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    // Room first: a thread that is started is always listed, so it is always joined.
    state_->threads.reserve(count);
    while (state_->threads.size() < count)
    {
        pthread_t thread;
        if (pthread_create(&thread, nullptr, serve_thread, state_) != 0)
        {
            // Fewer threads than asked: the work is the same, only slower.
            state_->wanted = unsigned(state_->threads.size());
            break;
        }
        state_->threads.push_back(thread);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void WorkerPool::end_threads()
{
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->ending = true;
    }
    state_->start.notify_all();
    for (pthread_t thread : state_->threads)
        pthread_join(thread, nullptr);
    state_->threads.clear();
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->ending = false;
}

WorkerPool::~WorkerPool()
{
    end_threads();
    delete state_;
}

unsigned WorkerPool::threads() const
{
    return state_->wanted;
}

void WorkerPool::run(size_t parts, void (*work)(void* context, size_t part), void* context)
{
    State& state = *state_;
    // The caller takes a part itself: a run of n parts is helped by n - 1 threads at most.
    const unsigned helpers = unsigned(std::min<size_t>(state.wanted, parts > 0 ? parts - 1 : 0));
    if (helpers > state.threads.size())
        start_threads(helpers);
    if (helpers == 0 || state.threads.empty())
    {
        for (size_t part = 0; part < parts; ++part)
            work(context, part);
        return;
    }
    unsigned woken;
    {
        std::unique_lock<std::mutex> lock(state.mutex);
        // A thread of the last run may not have left it yet.
        state.settled.wait(lock, [&] { return state.active == 0; });
        state.work = work;
        state.context = context;
        state.parts = parts;
        state.next.store(0);
        state.finished = 0;
        woken = state.helpers = std::min(helpers, unsigned(state.threads.size()));
        ++state.run;
    }
    if (woken == state.threads.size())
        state.start.notify_all();
    else
        for (unsigned i = 0; i < woken; ++i)
            state.start.notify_one();
    state.leave(state.take_parts(), false);
    std::unique_lock<std::mutex> lock(state.mutex);
    state.settled.wait(lock, [&] { return state.finished == parts && state.active == 0; });
}

namespace
{

std::atomic<WorkerPool*> g_lent{nullptr};

} // namespace

WorkerPool* lent_pool()
{
    return g_lent.load();
}

void lend_pool(WorkerPool* pool)
{
    g_lent.store(pool);
}

void end_lent_pool_threads()
{
    if (WorkerPool* pool = g_lent.load())
        pool->end_threads();
}

} // namespace platform
