#pragma once
// A few threads for work that splits into independent tasks.
//
// run_tasks(count, workers, task) calls task(i) once for every i below count, on up to workers
// threads (the calling thread is one of them) and returns when every call has returned. The
// tasks are handed out one at a time, in order, so tasks of unequal size still share the
// threads well. A task must touch nothing another task touches, and should not allocate: a
// thread that allocates takes an arena of its own from the allocator. The first exception a
// task throws is thrown again on the calling thread once every thread has stopped; the tasks
// not yet begun are not run.
//
// run_phases does the same for several lists of tasks on the same threads, started once (a
// thread costs tens of microseconds to start): a phase begins when the one before has ended
// on every thread, so its tasks may read what the earlier phases wrote.
//
// The threads are gone when these return, so a fork made later copies one thread only.
#include <cstddef>
#include <functional>
#include <vector>

// How many threads are worth starting for tasks tasks: the processors this process may run on,
// held to a small cap (the machine is often shared, and past it the threads' start-up
// outweighs their work), never more than the tasks. At least 1.
size_t worker_count(size_t tasks);

struct TaskList
{
    size_t count = 0;
    std::function<void(size_t)> task;
};

void run_phases(const std::vector<TaskList>& phases, size_t workers);

inline void run_tasks(size_t count, size_t workers, const std::function<void(size_t)>& task)
{
    run_phases({{count, task}}, workers);
}
