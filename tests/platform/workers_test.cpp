// Work shared among a pool's threads: every part done once per run, however many runs follow
// one another and however few threads there are.
#include "platform/workers.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>
#include <thread>
#include <vector>

namespace
{

struct Tally
{
    std::vector<std::atomic<int>> calls;
    explicit Tally(size_t parts) : calls(parts) {}
};

void count_part(void* context, size_t part)
{
    static_cast<Tally*>(context)->calls[part].fetch_add(1);
}

} // namespace

TEST(WorkerPool, EveryPartOnceInEveryRun)
{
    for (unsigned threads : {0u, 1u, 3u})
    {
        platform::WorkerPool pool(threads);
        EXPECT_EQ(pool.threads(), threads);
        // Many short runs back to back: a thread that wakes late for one must not take a
        // part of the next.
        for (size_t parts : {0u, 1u, 2u, 7u, 64u})
            for (int run = 0; run < 200; ++run)
            {
                Tally tally(parts);
                pool.run(parts, count_part, &tally);
                for (size_t part = 0; part < parts; ++part)
                    ASSERT_EQ(tally.calls[part].load(), 1) << threads << " threads, part " << part;
            }
    }
}

// A pool costs no thread until a run needs one, so a small export starts none (and a fork
// that follows it copies one thread only).
TEST(WorkerPool, ThreadsStartWithTheFirstRunThatSharesWork)
{
    auto threads_now = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                             std::filesystem::directory_iterator());
    };
    const auto before = threads_now();
    {
        platform::WorkerPool pool(3);
        Tally one(1);
        pool.run(1, count_part, &one);
        EXPECT_EQ(threads_now(), before);
        Tally four(4);
        pool.run(4, count_part, &four);
        EXPECT_EQ(threads_now(), before + 3);
    }
    // A joined thread may stay listed in /proc for a moment after it has ended.
    for (int wait = 0; wait < 100 && threads_now() != before; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(threads_now(), before);
}

// A run wakes and starts no more threads than it has parts for (the caller takes one), and a
// later, larger run starts the rest.
TEST(WorkerPool, ARunStartsThreadsForItsPartsOnly)
{
    auto threads_now = []
    {
        return std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                             std::filesystem::directory_iterator());
    };
    const auto before = threads_now();
    platform::WorkerPool pool(6);
    Tally three(3);
    pool.run(3, count_part, &three);
    EXPECT_EQ(threads_now(), before + 2);
    Tally many(64);
    pool.run(64, count_part, &many);
    EXPECT_EQ(threads_now(), before + 6);
    for (size_t part = 0; part < 64; ++part)
        EXPECT_EQ(many.calls[part].load(), 1);
}

TEST(WorkerPool, SpareProcessorsStayWithinTheCap)
{
    EXPECT_LE(platform::spare_processors(3), 3u);
    EXPECT_EQ(platform::spare_processors(0), 0u);
}
