/*
 * Checks a heap that serves requests one behind the other from blocks, adds a block when the
 * current one has too little left, and takes memory back only as a whole. The fixture swaps in an
 * allocation function that counts its calls and can be made to fail, and restores the previous
 * ones after each test. The death tests run the fatal paths in a child process and look at its
 * exit code and its notice. The last test places objects in a heap and in ordinary memory and
 * compares what deleting them does.
 */
#include "basic/heap.h"

#include "support/tempdir.h"

#include <cstdio>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <vector>

namespace
{

// This is not set back between tests, so a test compares it with a value it read earlier.
int g_allocations = 0;
bool g_fail_allocations = false;

void* counting_allocate(std::size_t size)
{
    ++g_allocations;
    return g_fail_allocations ? nullptr : std::malloc(size);
}

// Counts the blocks the heap asks the allocation wrappers for.
class HeapTest : public ::testing::Test
{
protected:
    // The previous functions are kept here because TearDown has to put back exactly what was
    // installed before.
    void SetUp() override { previous_ = set_alloc_functions({counting_allocate, nullptr, nullptr}); }
    void TearDown() override { set_alloc_functions(previous_); }

    AllocFunctions previous_{};
};

// 81 requests of 400 use 32400 of 32768 bytes. The 368 left cannot hold the 82nd, which therefore
// opens the second block.
TEST_F(HeapTest, HundredRequestsOf400StartTheSecondBlockAtThe82nd)
{
    Heap heap;
    heap.init(32768);
    std::vector<char*> served;
    for (int i = 0; i < 100; ++i)
        served.push_back(static_cast<char*>(heap.alloc(400)));

    ASSERT_EQ(heap.block_count(), 2);
    for (int i = 0; i < 81; ++i)
        EXPECT_EQ(served[i], heap.block(0) + 400 * i) << "request " << i + 1;
    EXPECT_EQ(served[81], heap.block(1));
    // Request 100 is the 19th in the second block, so 18 requests lie before it.
    EXPECT_EQ(served[99], heap.block(1) + 400 * 18);
    // Free bytes are those of the newest block; the 368 left in the first one are not included.
    EXPECT_EQ(heap.free_bytes(), 32768 - 19 * 400);
    EXPECT_EQ(heap.last_size(), 400);
}

TEST_F(HeapTest, InitMinusOneMergesThreeBlocksIntoOne)
{
    Heap heap;
    // Each request of 1000 leaves 24 bytes, too few for the next one, so three requests make three
    // blocks.
    heap.init(1024);
    for (int i = 0; i < 3; ++i)
        heap.alloc(1000);
    ASSERT_EQ(heap.block_count(), 3);

    // With -1 the new block size is the sum of the present blocks, 3 * 1024 = 3072, and the last
    // size goes back to -1.
    heap.init(-1);
    EXPECT_EQ(heap.block_count(), 1);
    EXPECT_EQ(heap.block_size(), 3072);
    EXPECT_EQ(heap.free_bytes(), 3072);
    EXPECT_EQ(heap.last_size(), -1);
    // The next use of the same amount fits the one block.
    for (int i = 0; i < 3; ++i)
        heap.alloc(1000);
    EXPECT_EQ(heap.block_count(), 1);
}

TEST_F(HeapTest, InitWithTheSameSizeKeepsTheFirstBlockWithoutAllocating)
{
    Heap heap;
    heap.init(1024);
    char* first = heap.block(0);
    heap.alloc(1000);
    heap.alloc(1000);
    int before = g_allocations;

    // Asking for the size already in use drops the second block and rewinds the first, so the next
    // request gets its first byte.
    heap.init(1024);
    EXPECT_EQ(g_allocations, before);
    EXPECT_EQ(heap.block_count(), 1);
    EXPECT_EQ(heap.block(0), first);
    EXPECT_EQ(heap.alloc(10), first);
}

TEST_F(HeapTest, FreeAllEmptiesTheHeapAndFreeReturnsNothing)
{
    Heap heap;
    heap.init(64);
    // This leaves exactly 4 bytes, so the next request of 4 fits right behind it.
    void* a = heap.alloc(60);
    heap.free(a);
    EXPECT_EQ(heap.alloc(4), static_cast<char*>(a) + 60); // free gave nothing back
    heap.free_all();
    EXPECT_EQ(heap.block_count(), 0);
    EXPECT_EQ(heap.block_size(), 0);
    EXPECT_EQ(heap.free_bytes(), 0);
    EXPECT_EQ(heap.last_size(), -1);
    EXPECT_EQ(heap.alloc(0), nullptr); // no block to serve from
    // Once free_all has run, a zero or negative request gives null instead of ending the program.
    EXPECT_EQ(heap.alloc(-1), nullptr);
}

// An 8-byte request fills a whole block here, so the 17th block needs more than the list's first
// 16 slots.
TEST_F(HeapTest, BlockListStartsWithSixteenSlotsAndDoubles)
{
    Heap heap;
    heap.init(8);
    for (int i = 0; i < 17; ++i)
        heap.alloc(8);
    void* eighteenth = heap.alloc(8);
    EXPECT_EQ(heap.block_count(), 18);
    EXPECT_EQ(eighteenth, heap.block(17));
}

using HeapDeathTest = HeapTest;

TEST_F(HeapDeathTest, OneByteTooManyShowsTheNoticeAndEndsWithCode3)
{
    Heap heap;
    heap.init(1024);
    heap.alloc(24);
    // 1025 is more than a whole block, so a new block would not help. The free size of 1000 is
    // 1024 minus the 24 served before.
    EXPECT_EXIT(heap.alloc(1025), ::testing::ExitedWithCode(3),
                ::testing::HasSubstr("[Heap Notice!!] Aborting due to a heap shortage!\nBase size: 1024\n"
                                     "Free size: 1000\nRequested size: 1025"));
}

TEST_F(HeapDeathTest, NoMemoryForANewBlockShowsTheNotice)
{
    Heap heap;
    heap.init(100);
    heap.alloc(80);
    // Switched on after init and the first request, so that the refusal hits the second block.
    g_fail_allocations = true;
    // 30 bytes would fit into a new block of 100 but not into the 20 left, and the new block is
    // refused.
    EXPECT_EXIT(heap.alloc(30), ::testing::ExitedWithCode(3),
                ::testing::HasSubstr("Base size: 100\nFree size: 20\nRequested size: 30"));
}

TEST_F(HeapDeathTest, TheEndFlushesOpenStreamsButRunsNoExitHandlers)
{
    quorv_test::TempDir dir;
    // Named outside the death statement, so the parent can read what the child process wrote.
    std::string path = dir.file("pending.txt");
    EXPECT_EXIT(
        {
            std::FILE* file = std::fopen(path.c_str(), "w");
            std::fputs("written before the end", file);
            std::atexit([] { std::fputs("exit handler ran", stderr); });
            Heap heap;
            heap.init(16);
            heap.alloc(17);
        },
        ::testing::ExitedWithCode(3), ::testing::Not(::testing::HasSubstr("exit handler ran")));
    EXPECT_EQ(quorv_test::read_file(path), "written before the end");
}

// create_in gets null from the empty heap and ends with its own message, not with the heap notice.
TEST_F(HeapDeathTest, CreateInWithoutAnAddressShowsTheAbortBox)
{
    Heap empty; // no block: not even 0 bytes can be served
    EXPECT_EXIT(create_in(0, &empty), ::testing::ExitedWithCode(3),
                ::testing::HasSubstr("[Aborting] out of heap space in new function"));
}

// Counts destructor runs in an int outside the object, which can still be read after the delete.
class Probe : public HeapObject
{
public:
    explicit Probe(int* destroyed) : destroyed_(destroyed) {}
    ~Probe() override { ++*destroyed_; }
    long payload[4] = {};

private:
    int* destroyed_;
};

TEST(HeapObject, LivesInsideAHeapAndIsDestroyedWithoutReturningMemory)
{
    Heap heap;
    heap.init(1024);
    int destroyed = 0;
    // Taken as a baseline, since other code may already hold untracked bytes.
    std::int32_t untracked = untracked_bytes();

    Probe* inside = new (&heap) Probe(&destroyed);
    ASSERT_NE(inside, nullptr);
    // The object starts at the block's first byte: no bookkeeping is placed before it.
    EXPECT_EQ(reinterpret_cast<char*>(inside), heap.block(0));
    EXPECT_EQ(inside->heap(), &heap);
    // No heap stays selected after the construction, and the plain new further down gives an
    // object without a heap.
    EXPECT_EQ(current_heap(), nullptr);
    EXPECT_EQ(untracked_bytes(), untracked);
    delete inside; // the destructor runs; the heap keeps the memory
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(current_heap(), nullptr);
    EXPECT_EQ(heap.free_bytes(), 1024 - static_cast<int>(sizeof(Probe)));

    Probe* outside = new Probe(&destroyed);
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ(outside->heap(), nullptr);
    EXPECT_EQ(untracked_bytes(), untracked + static_cast<int>(sizeof(Probe)));
    delete outside; // released to the allocation wrappers
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(untracked_bytes(), untracked);
}

} // namespace
