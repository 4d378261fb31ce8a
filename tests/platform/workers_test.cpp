// Work shared among a pool's threads: every part done once per run, however many runs follow
// one another and however few threads there are.
#include "platform/workers.h"

#include <atomic>
#include <gtest/gtest.h>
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

TEST(WorkerPool, SpareProcessorsStayWithinTheCap)
{
    EXPECT_LE(platform::spare_processors(3), 3u);
    EXPECT_EQ(platform::spare_processors(0), 0u);
}
