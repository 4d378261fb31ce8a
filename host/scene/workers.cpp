#include "host/scene/workers.h"

#include <algorithm>
#include <atomic>
#include <barrier>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <sched.h>

namespace
{

constexpr size_t kMostWorkers = 8;

// The processors this process may run on: fewer than the machine has under taskset or a
// container's limit, which the thread library's count does not see.
size_t usable_processors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return size_t(CPU_COUNT(&set));
    return std::max<size_t>(1, std::thread::hardware_concurrency());
}

// What the threads of one run share: where each phase's next task is, and the first failure.
class SharedRun
{
public:
    explicit SharedRun(const std::vector<TaskList>& phases)
        : phases_(phases), next_(std::make_unique<std::atomic<size_t>[]>(phases.size()))
    {
    }

    // Waits until the threads are counted, then takes tasks phase by phase.
    void work()
    {
        open_.wait(false);
        for (size_t p = 0; p < phases_.size(); ++p)
        {
            const TaskList& phase = phases_[p];
            for (size_t i = next_[p]++; i < phase.count && !failed_; i = next_[p]++)
                run(phase, i);
            if (p + 1 < phases_.size())
                between_->arrive_and_wait();
        }
    }

    // Lets the threads go, threads of them in all.
    void open(size_t threads)
    {
        between_.emplace(std::ptrdiff_t(threads));
        open_ = true;
        open_.notify_all();
    }

    void rethrow() const
    {
        if (failure_)
            std::rethrow_exception(failure_);
    }

private:
    void run(const TaskList& phase, size_t i)
    {
        try
        {
            phase.task(i);
        }
        catch (...)
        {
            const std::lock_guard<std::mutex> hold(failure_lock_);
            if (!failure_)
                failure_ = std::current_exception();
            failed_ = true;
        }
    }

    const std::vector<TaskList>& phases_;
    std::unique_ptr<std::atomic<size_t>[]> next_;
    std::optional<std::barrier<>> between_;
    std::atomic<bool> open_{false};
    std::atomic<bool> failed_{false};
    std::mutex failure_lock_;
    std::exception_ptr failure_;
};

} // namespace

size_t worker_count(size_t tasks)
{
    return std::max<size_t>(1, std::min({usable_processors(), kMostWorkers, tasks}));
}

void run_phases(const std::vector<TaskList>& phases, size_t workers)
{
    if (workers <= 1)
    {
        for (const TaskList& phase : phases)
            for (size_t i = 0; i < phase.count; ++i)
                phase.task(i);
        return;
    }
    SharedRun shared(phases);
    std::vector<std::thread> threads;
    threads.reserve(workers - 1);
    try
    {
        for (size_t n = 1; n < workers; ++n)
            threads.emplace_back([&shared] { shared.work(); });
    }
    catch (...)
    {
        // No more threads to be had: the ones started and this one do the work.
    }
    shared.open(threads.size() + 1);
    shared.work();
    for (std::thread& thread : threads)
        thread.join();
    shared.rethrow();
}
