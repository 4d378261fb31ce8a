/*
 * Tests the allocation wrappers through the byte totals they keep. The untracked total, the active
 * profiler and the allocation functions are shared state, so a test compares with the total it
 * found at its start and puts back whatever it replaced. Blocks made under an active profiler are
 * charged to that profiler, and the others to the untracked total; CountingProfiler records the
 * charges for comparison.
 */
#include "basic/alloc.h"
#include "basic/profiler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{

// Records what the wrappers charge to it.
class CountingProfiler : public Profiler
{
public:
    // The section set here is the one the test expects back in memory_free when a tracked block is
    // released.
    explicit CountingProfiler(int section) { current_section_ = section; }
    void memory_alloc(int bytes) override { allocated += bytes; }
    void memory_free(int bytes, int section) override
    {
        freed += bytes;
        last_section = section;
    }
    void add_to_counter(int, int) override {}
    void subtract_from_counter(int, int) override {}
    int reserved_query() override { return 0; }

    int allocated = 0;
    int freed = 0;
    // Starts at a value that is neither a section used here nor the -1 of untracked blocks, so a
    // call that never came would show.
    int last_section = -100;
};

void* failing_allocate(std::size_t)
{
    return nullptr;
}
void* failing_reallocate(void*, std::size_t)
{
    return nullptr;
}

// Takes its operator new and delete from Allocated, which sends a plain new expression through the
// wrappers.
struct Widget : Allocated
{
    std::int64_t payload[3] = {1, 2, 3};
};

} // namespace

TEST(Alloc, BlocksCountInTheUntrackedTotalUntilReleased)
{
    std::int32_t before = untracked_bytes();
    void* a = allocate(100);
    void* b = allocate(28);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % alloc_alignment, 0u);
    EXPECT_EQ(allocated_size(a), 100u);
    EXPECT_EQ(untracked_bytes(), before + 128);
    release(a);
    // Releasing null must change nothing: of the 128 bytes, only the 100 of the first block are
    // gone afterwards.
    release(nullptr);
    EXPECT_EQ(untracked_bytes(), before + 28);
    release(b);
    EXPECT_EQ(untracked_bytes(), before);
}

TEST(Alloc, FailedAllocationReturnsNullAndCountsNothing)
{
    std::int32_t before = untracked_bytes();
    AllocFunctions previous = set_alloc_functions({failing_allocate, nullptr, failing_reallocate});
    EXPECT_EQ(allocate(64), nullptr);
    // The new expression itself must give null; the payload's initialisers must not run in that
    // case.
    Widget* widget = new Widget;
    EXPECT_EQ(widget, nullptr);
    set_alloc_functions(previous);
    EXPECT_EQ(untracked_bytes(), before);

    // Made with the restored functions, so that only the reallocation fails and a live block is
    // there to be kept.
    void* block = allocate(16);
    set_alloc_functions({nullptr, nullptr, failing_reallocate});
    EXPECT_EQ(reallocate(block, 1000), nullptr);
    set_alloc_functions(previous);
    EXPECT_EQ(untracked_bytes(), before + 16); // the old block stays, counted as it was
    release(block);
    EXPECT_EQ(untracked_bytes(), before);
}

// The total follows the block's current size, 10 to 50 to 20 bytes, and the old contents survive
// the growth.
TEST(Alloc, ReallocationChargesOnlyTheDifference)
{
    std::int32_t before = untracked_bytes();
    char* block = static_cast<char*>(allocate(10));
    for (int i = 0; i < 10; ++i)
        block[i] = static_cast<char>(i);
    block = static_cast<char*>(reallocate(block, 50));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[9], 9);
    EXPECT_EQ(untracked_bytes(), before + 50);
    block = static_cast<char*>(reallocate(block, 20));
    EXPECT_EQ(untracked_bytes(), before + 20);
    release(block);
    EXPECT_EQ(untracked_bytes(), before);
}

TEST(Alloc, ActiveProfilerAccountsBySectionUnlessBusy)
{
    std::int32_t before = untracked_bytes();
    void* untracked = allocate(8); // made while no profiler was active: section -1
    CountingProfiler profiler(5);
    set_active_profiler(&profiler);

    void* tracked = allocate(40);
    EXPECT_EQ(profiler.allocated, 40);
    // Shrinking from 40 to 30 reports 10 bytes freed, and the release reports the other 30, which
    // makes 40.
    tracked = reallocate(tracked, 30);
    EXPECT_EQ(profiler.freed, 10);
    release(tracked);
    EXPECT_EQ(profiler.freed, 40);
    EXPECT_EQ(profiler.last_section, 5);

    release(untracked); // its header says -1: back to the untracked total, not a section
    EXPECT_EQ(profiler.freed, 40);

    // The flag matters at allocation: the block is released after it is cleared, and still nothing
    // is charged to the profiler.
    set_profiler_busy(true);
    void* own = allocate(12); // the profiler's own block: untracked, and released as such
    set_profiler_busy(false);
    release(own);
    EXPECT_EQ(profiler.allocated, 40);
    EXPECT_EQ(profiler.freed, 40);

    // The profiler is a local object, so it has to be deactivated before the test returns.
    set_active_profiler(nullptr);
    EXPECT_EQ(untracked_bytes(), before);
}

TEST(Alloc, AllocatedClassesGoThroughTheWrappers)
{
    std::int32_t before = untracked_bytes();
    Widget* widget = new Widget;
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(untracked_bytes(), before + static_cast<std::int32_t>(sizeof(Widget)));
    EXPECT_EQ(widget->payload[2], 3);
    delete widget;
    Widget* several = new Widget[3];
    // Only growth is checked, since an array new may ask for more than three times the size of a
    // Widget.
    EXPECT_GT(untracked_bytes(), before);
    delete[] several;
    EXPECT_EQ(untracked_bytes(), before);
}

TEST(ProfileScope, CallsTheActiveProfilerOnlyWhileOneIsActive)
{
    struct Trace : CountingProfiler
    {
        Trace() : CountingProfiler(0) {}
        void begin(int section) override { trace += "b" + std::to_string(section); }
        void end(int section) override { trace += "e" + std::to_string(section); }
        std::string trace;
    } profiler;
    {
        ProfileScope scope(3); // none active: nothing happens either time
    }
    set_active_profiler(&profiler);
    {
        // The inner braces end the scope while the profiler is still active, so its end call is
        // recorded too.
        ProfileScope scope(7);
    }
    set_active_profiler(nullptr);
    EXPECT_EQ(profiler.trace, "b7e7");
}
