#include "host/scene/workers.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace
{

constexpr size_t kMostWorkers = 8;

} // namespace

size_t worker_count(size_t tasks)
{
    const size_t cores = std::max<size_t>(1, std::thread::hardware_concurrency());
    return std::max<size_t>(1, std::min({cores, kMostWorkers, tasks}));
}

void run_tasks(size_t count, size_t workers, const std::function<void(size_t)>& task)
{
    workers = std::max<size_t>(1, std::min(workers, count));
    if (workers == 1)
    {
        for (size_t i = 0; i < count; ++i)
            task(i);
        return;
    }
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    std::mutex failure_lock;
    auto work = [&]
    {
        for (size_t i = next++; i < count && !failed; i = next++)
        {
            try
            {
                task(i);
            }
            catch (...)
            {
                const std::lock_guard<std::mutex> hold(failure_lock);
                if (!failure)
                    failure = std::current_exception();
                failed = true;
            }
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(workers - 1);
    try
    {
        for (size_t n = 1; n < workers; ++n)
            threads.emplace_back(work);
    }
    catch (...)
    {
        // No thread to be had: the ones started and this one do the work.
    }
    work();
    for (std::thread& thread : threads)
        thread.join();
    if (failure)
        std::rethrow_exception(failure);
}
