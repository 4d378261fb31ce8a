/*
 * Exercises the platform layer's clocks, semaphores, thread and process priorities, and cursor.
 * The scripted readings, the limit on timed waits, the priorities and the cursor are state that
 * one call sets and later calls read, so the order of lines within a test matters.
 */
#include "platform/counters.h"
#include "platform/cursor.h"
#include "platform/priority.h"
#include "platform/semaphore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace platform;

namespace
{

TEST(Counters, PerformanceCounterIsNanosecondsAndCanBeScriptedOrRemoved)
{
    std::int64_t frequency = 0, first = 0, second = 0;
    ASSERT_TRUE(query_performance_frequency(&frequency));
    EXPECT_EQ(frequency, 1000000000);
    ASSERT_TRUE(query_performance_counter(&first));
    ASSERT_TRUE(query_performance_counter(&second));
    EXPECT_LE(first, second);

    const std::int64_t readings[] = {1000, 2000};
    // Each counter query uses up one reading; asking for the frequency uses none. The third
    // counter query therefore finds the script empty.
    script_performance_counter(readings, 2);
    set_performance_frequency(1000000);
    query_performance_counter(&first);
    query_performance_counter(&second);
    EXPECT_EQ(first, 1000);
    EXPECT_EQ(second, 2000);
    query_performance_frequency(&frequency);
    EXPECT_EQ(frequency, 1000000);
    query_performance_counter(&first);
    EXPECT_GT(first, 2000) << "after the script the real clock answers";

    set_performance_counter_available(false);
    EXPECT_FALSE(query_performance_frequency(&frequency));
    // Failure also writes zero: the variable held 1000000 until this call.
    EXPECT_EQ(frequency, 0);
    EXPECT_FALSE(query_performance_counter(&first));
    EXPECT_EQ(first, 0);

    // The second stamp is above 4294967295, so a reading cut to 32 bits would give 705032711 and
    // fail.
    const std::uint64_t stamps[] = {7, 5000000007};
    script_time_stamp_counter(stamps, 2);
    EXPECT_EQ(read_time_stamp_counter(), 7u);
    EXPECT_EQ(read_time_stamp_counter(), 5000000007u);
    std::uint64_t a = read_time_stamp_counter();
    std::uint64_t b = read_time_stamp_counter();
    EXPECT_GE(b, a);
}

TEST(Semaphore, TakesCountsTimesOutAndWakes)
{
    // The arguments are the initial count and the maximum: a count of 2 over a maximum of 1 is
    // refused, and so is a maximum of 0.
    EXPECT_EQ(create_semaphore(2, 1), nullptr);
    EXPECT_EQ(create_semaphore(0, 0), nullptr);
    SemaphoreHandle semaphore = create_semaphore(1, 1);
    ASSERT_NE(semaphore, nullptr);
    // Takes the one initial count, so the next wait finds zero and has to time out.
    EXPECT_EQ(wait_for_semaphore(semaphore, 1000), wait_object_0);

    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(wait_for_semaphore(semaphore, 30), wait_timeout);
    // Five milliseconds less than the wait asked for, as a margin for timing.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(25));

    std::thread releaser(
        [semaphore]
        {
            // The pause gives the main thread time to be waiting already. If it is late, the count
            // stays at 1 and its wait still succeeds.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            release_semaphore(semaphore, 1, nullptr);
        });
    EXPECT_EQ(wait_for_semaphore(semaphore, infinite_wait), wait_object_0);
    // Joined before the handle is closed, since the thread uses it.
    releaser.join();

    long previous = -1;
    EXPECT_TRUE(release_semaphore(semaphore, 1, &previous));
    // The woken wait took the count that the thread released, so it was back at 0. This release
    // makes it 1, the maximum, and the next one fails.
    EXPECT_EQ(previous, 0);
    EXPECT_FALSE(release_semaphore(semaphore, 1, nullptr)) << "past the maximum";
    close_semaphore(semaphore);
    EXPECT_EQ(wait_for_semaphore(nullptr, 0), wait_failed);
}

TEST(Semaphore, TimedWaitsCanBeCutShortForTests)
{
    SemaphoreHandle semaphore = create_semaphore(0, 1);
    limit_timed_waits(0);
    EXPECT_EQ(wait_for_semaphore(semaphore, 5000), wait_timeout);
    // Lifts the limit again, so that it does not shorten timed waits made later.
    limit_timed_waits(infinite_wait);
    close_semaphore(semaphore);
}

TEST(Priority, RaisedLevelsRestoreToWhatWasRead)
{
    // The levels are read before they are raised, because these values are what the test later
    // sets back.
    int thread = get_thread_priority();
    unsigned process = get_priority_class();
    EXPECT_EQ(thread, thread_priority_normal);
    EXPECT_EQ(process, normal_priority_class);
    EXPECT_TRUE(set_thread_priority(thread_priority_time_critical));
    EXPECT_TRUE(set_priority_class(realtime_priority_class));
    EXPECT_EQ(get_thread_priority(), thread_priority_time_critical);
    EXPECT_EQ(get_priority_class(), realtime_priority_class);
    EXPECT_TRUE(set_thread_priority(thread));
    EXPECT_TRUE(set_priority_class(process));
    EXPECT_EQ(get_thread_priority(), thread_priority_normal);
    EXPECT_EQ(get_priority_class(), normal_priority_class);
    EXPECT_FALSE(set_thread_priority(7));
    EXPECT_FALSE(set_priority_class(0x1234));
}

TEST(Cursor, WaitCursorIsCountedAndRestored)
{
    unsigned before = wait_cursor_count();
    CursorHandle previous = set_cursor(cursor_wait);
    EXPECT_EQ(previous, cursor_arrow);
    EXPECT_EQ(current_cursor(), cursor_wait);
    EXPECT_EQ(set_cursor(previous), cursor_wait);
    EXPECT_EQ(current_cursor(), cursor_arrow);
    // Compared with the count at the start, which need not be zero. Setting the arrow back adds
    // nothing, so two calls raise it by one.
    EXPECT_EQ(wait_cursor_count(), before + 1);
}

} // namespace
