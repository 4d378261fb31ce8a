#include "platform/workers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <system_error>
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

struct WorkerPool::State
{
    std::mutex mutex;
    std::condition_variable start;   // a run begins, or the pool ends
    std::condition_variable settled; // a thread has left a run
    std::vector<std::thread> threads;
    unsigned wanted = 0; // threads to start at the first run that needs them
    bool started = false;
    bool ending = false;
    unsigned long long run = 0; // which run the threads are asked to join
    // The same, for a thread that looks before it sleeps: runs tend to follow one another
    // closely, and waking a sleeping thread costs tens of microseconds.
    std::atomic<unsigned long long> posted{0};
    std::atomic<bool> posted_end{false};

    // The run under way, written only while no thread is in one (active == 0).
    void (*work)(void*, size_t) = nullptr;
    void* context = nullptr;
    size_t parts = 0;
    std::atomic<size_t> next{0};
    size_t finished = 0;
    unsigned active = 0; // pool threads inside the run
    std::atomic<bool> settled_now{false}; // finished == parts && active == 0, for a look without the lock

    // A while of looking for the next run before sleeping (about 100 microseconds).
    void linger(unsigned long long seen) const
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(100);
        for (unsigned n = 0; posted.load(std::memory_order_relaxed) == seen && !posted_end.load(); ++n)
        {
            pause();
            if (n % 64 == 63 && std::chrono::steady_clock::now() > until)
                return;
        }
    }

    static void pause()
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }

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

    void serve()
    {
        unsigned long long seen = 0;
        for (;;)
        {
            linger(seen);
            {
                std::unique_lock<std::mutex> lock(mutex);
                start.wait(lock, [&] { return ending || run != seen; });
                if (ending)
                    return;
                seen = run;
                ++active;
            }
            const size_t count = take_parts();
            std::lock_guard<std::mutex> lock(mutex);
            finished += count;
            --active;
            settled_now.store(finished == parts && active == 0);
            settled.notify_all();
        }
    }
};

WorkerPool::WorkerPool(unsigned threads) : state_(new State)
{
    state_->wanted = threads;
}

void WorkerPool::start_threads()
{
    state_->started = true;
    // Threads inherit the signal mask of the thread that starts them.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    try
    {
        for (unsigned i = 0; i < state_->wanted; ++i)
            state_->threads.emplace_back([state = state_] { state->serve(); });
    }
    catch (const std::system_error&)
    {
        // Fewer threads than asked: the work is the same, only slower.
    }
    state_->wanted = unsigned(state_->threads.size());
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

WorkerPool::~WorkerPool()
{
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->ending = true;
        state_->posted_end.store(true);
    }
    state_->start.notify_all();
    for (std::thread& thread : state_->threads)
        thread.join();
    delete state_;
}

unsigned WorkerPool::threads() const
{
    return state_->wanted;
}

void WorkerPool::run(size_t parts, void (*work)(void* context, size_t part), void* context)
{
    if (parts == 0)
        return;
    if (parts > 1 && !state_->started)
        start_threads();
    if (state_->threads.empty() || parts == 1)
    {
        for (size_t part = 0; part < parts; ++part)
            work(context, part);
        return;
    }
    State& state = *state_;
    {
        // A thread that woke late for the last run may still be looking for a part of it.
        std::unique_lock<std::mutex> lock(state.mutex);
        state.settled.wait(lock, [&] { return state.active == 0; });
        state.work = work;
        state.context = context;
        state.parts = parts;
        state.next.store(0);
        state.finished = 0;
        state.settled_now.store(false);
        ++state.run;
        state.posted.store(state.run);
    }
    state.start.notify_all();
    const size_t mine = state.take_parts();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.finished += mine;
        state.settled_now.store(state.finished == parts && state.active == 0);
    }
    // The last parts are usually a few microseconds from done: look before sleeping.
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(100);
    for (unsigned n = 0; !state.settled_now.load(); ++n)
    {
        State::pause();
        if (n % 64 == 63 && std::chrono::steady_clock::now() > until)
            break;
    }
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

} // namespace platform
