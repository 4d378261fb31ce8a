/*
 * Writes nested chunks into a growing byte stream, compares the result with hand-built bytes, and
 * walks such bytes with the reader. A chunk begins with an 8-byte little-endian header: a 4-byte
 * size covering the header and all contents, a 2-byte id and a 2-byte count of direct children.
 * The writer opens and ends chunks like a stack and keeps the sizes of open chunks current as
 * bytes arrive. The reader starts at the top chunk and checks a child's header against its
 * parent's room before entering it.
 */
#include "basic/alloc.h"
#include "basic/chunkreader.h"
#include "basic/chunkstream.h"
#include "platform/debugoutput.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// Returns a copy, so a snapshot taken before a write can be compared with the stream after it.
std::vector<uint8_t> bytes_of(const ChunkStream& stream)
{
    return std::vector<uint8_t>(stream.data(), stream.data() + stream.size());
}

// Chunk 0 holding one chunk 7 whose payload is AA BB CC DD.
std::vector<uint8_t> worked_example()
{
    // The root's size 0x14 is 20: its own 8 header bytes plus the child's 0x0C, which is 8 plus 4
    // payload bytes. The root counts one child and chunk 7 counts none.
    return {0x14, 0, 0, 0, 0, 0, 1, 0, 0x0C, 0, 0, 0, 7, 0, 0, 0, 0xAA, 0xBB, 0xCC, 0xDD};
}

// A global, because capture_debug is installed with a null context pointer and has no other place
// to put the text.
std::string g_debug_text;
void capture_debug(const char* text, void*)
{
    g_debug_text += text;
}

} // namespace

TEST(ChunkStream, WritesTheWorkedExampleByteForByte)
{
    ChunkStream stream;
    ASSERT_EQ(stream.open(1024, 1024), 0);
    const uint8_t payload[] = {0xAA, 0xBB, 0xCC, 0xDD};
    ASSERT_EQ(stream.chunk_begin(0), 0);
    ASSERT_EQ(stream.chunk_begin(7), 0);
    ASSERT_EQ(stream.write(payload, 4), 0);
    stream.chunk_end();
    stream.chunk_end();
    EXPECT_EQ(bytes_of(stream), worked_example());
}

TEST(ChunkStream, EmptyRootIsEightBytes)
{
    ChunkStream stream;
    ASSERT_EQ(stream.open(1024, 1024), 0);
    stream.chunk_begin(0);
    stream.chunk_end();
    EXPECT_EQ(bytes_of(stream), (std::vector<uint8_t>{8, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(ChunkStream, SizesAreCompleteBeforeChunksEndAndOnlyTheInnermostCounts)
{
    ChunkStream stream;
    // The small start size and step force the buffer to grow several times while chunks are open,
    // so their headers must still be found after each growth.
    ASSERT_EQ(stream.open(16, 16), 0);
    // Seven levels deep (past the open list's first 5 slots), then two siblings at the bottom.
    for (uint32_t id = 0; id < 7; ++id)
        stream.chunk_begin(id);
    const uint8_t byte = 0x5A;
    stream.chunk_begin(100);
    stream.write(&byte, 1);
    stream.chunk_end();
    stream.chunk_begin(101);
    // Nothing else ended: every open chunk already holds its full size.
    std::vector<uint8_t> out = bytes_of(stream);
    // Seven nested headers, chunk 100 with 8 + 1 bytes and the bare header of chunk 101 make 73
    // bytes.
    ASSERT_EQ(out.size(), 7u * 8 + 9 + 8);
    for (uint32_t depth = 0; depth < 7; ++depth)
    {
        const uint8_t* header = out.data() + depth * 8;
        // The chunk at this depth starts at depth * 8 and reaches the end of the stream: 73 bytes
        // at depth 0, 25 at depth 6. Comparing the lowest size byte is enough because 73 is below
        // 256.
        EXPECT_EQ(header[0], out.size() - depth * 8) << "depth " << depth;
        EXPECT_EQ(header[4], depth);
        // Chunks 100 and 101 are children of depth 6 alone; the outer chunks do not count their
        // grandchildren.
        EXPECT_EQ(header[6], depth == 6 ? 2 : 1) << "depth " << depth;
    }
}

TEST(ChunkStream, GrowsLinearlyByItsStep)
{
    ChunkStream stream;
    ASSERT_EQ(stream.open(1024, 1024), 0);
    std::vector<uint8_t> big(3000, 0x11);
    ASSERT_EQ(stream.write(big.data(), 3000), 0);
    // 1024 plus two steps of 1024 is the first capacity that holds 3000 bytes; doubling would have
    // given 4096.
    EXPECT_EQ(stream.capacity(), 3072);
    EXPECT_EQ(stream.size(), 3000);
}

TEST(ChunkStream, RefusesWhatItCannotDo)
{
    ChunkStream stream;
    // A start size of 0, or a step of 0 or below, is refused with 1.
    EXPECT_EQ(stream.open(0, 1024), 1);
    EXPECT_EQ(stream.open(1024, 0), 1);
    EXPECT_EQ(stream.open(1024, -5), 1);
    ASSERT_EQ(stream.open(64, 64), 0);
    stream.chunk_begin(3);
    const uint8_t byte = 1;
    EXPECT_EQ(stream.write(&byte, 0), 1);
    EXPECT_EQ(stream.write(nullptr, 1), 1);
    // Just the header of chunk 3: the two refused writes added nothing.
    EXPECT_EQ(stream.size(), 8);

    g_debug_text.clear();
    platform::DebugSink previous = platform::set_debug_sink(capture_debug, nullptr);
    stream.chunk_end();
    // The first end closed chunk 3, so this one finds no open chunk. It reports the text and
    // changes nothing, and it does not count as a failure of the stream.
    stream.chunk_end();
    platform::set_debug_sink(previous, nullptr);
    EXPECT_EQ(g_debug_text, "Extra chunk_end!!");
    EXPECT_EQ(stream.size(), 8);
    EXPECT_FALSE(stream.failed());
}

namespace
{
void* refuse_allocation(size_t)
{
    return nullptr;
}
} // namespace

TEST(ChunkStream, RemembersAFailureToGrow)
{
    ChunkStream stream;
    // The root's header will fill these 8 bytes exactly, so whatever comes next has to grow the
    // buffer.
    ASSERT_EQ(stream.open(8, 8), 0);
    ASSERT_EQ(stream.chunk_begin(0), 0);
    std::vector<uint8_t> before = bytes_of(stream);

    AllocFunctions saved = set_alloc_functions({refuse_allocation, nullptr, nullptr});
    const uint8_t payload[4] = {1, 2, 3, 4};
    int written = stream.write(payload, 4);
    int begun = stream.chunk_begin(1);
    // Put back before the checks, so that the open further down runs with the saved functions.
    set_alloc_functions(saved);

    EXPECT_EQ(written, 1);
    EXPECT_EQ(begun, 1);
    EXPECT_TRUE(stream.failed());
    // Neither the root's size nor its child count may change when the write or the new chunk
    // fails.
    EXPECT_EQ(bytes_of(stream), before);
    // Opening the stream again clears the remembered failure.
    ASSERT_EQ(stream.open(8, 8), 0);
    EXPECT_FALSE(stream.failed());
}

TEST(ChunkReader, WalksTheWorkedExample)
{
    std::vector<uint8_t> file = worked_example();
    ChunkReader reader;
    ASSERT_EQ(reader.open(file.data(), static_cast<uint32_t>(file.size())), 0);
    EXPECT_EQ(reader.id(), 0);
    ASSERT_TRUE(reader.enter());
    EXPECT_EQ(reader.id(), 7);
    // The data size leaves out the 8 header bytes: 12 - 8 = 4.
    ASSERT_EQ(reader.data_size(), 4u);
    EXPECT_EQ(reader.data()[0], 0xAA);
    EXPECT_EQ(reader.data()[3], 0xDD);
    EXPECT_TRUE(reader.leave());
    // The only child has been visited, so there is no next one to enter, and the reader stays on
    // the root, which it cannot leave.
    EXPECT_FALSE(reader.enter());
    EXPECT_FALSE(reader.leave());
    EXPECT_EQ(reader.id(), 0);
}

TEST(ChunkReader, RefusesChunksThatDoNotFit)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        int open_result;
        bool enters;
    };
    // A bad top chunk is refused by open with 1, while a bad child shows up only when it is
    // entered. A child is limited by its parent, not by the block: a 16-byte root leaves 8 bytes,
    // so a child size of 9 is refused although the block holds 20.
    const Case cases[] = {
        {"no block bytes", {}, 1, false},
        {"shorter than a header", {8, 0, 0, 0, 0}, 1, false},
        {"top size below 8", {4, 0, 0, 0, 0, 0, 0, 0}, 1, false},
        {"top size past the block", {9, 0, 0, 0, 0, 0, 0, 0}, 1, false},
        {"child header cut off", {12, 0, 0, 0, 0, 0, 1, 0, 8, 0, 0, 0}, 0, false},
        {"child size below 8", {16, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 7, 0, 0, 0}, 0, false},
        {"child past its parent",
         {16, 0, 0, 0, 0, 0, 1, 0, 9, 0, 0, 0, 7, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
         0,
         false},
        {"child exactly fills its parent", {16, 0, 0, 0, 0, 0, 1, 0, 8, 0, 0, 0, 7, 0, 0, 0}, 0, true},
    };
    for (const Case& c : cases)
    {
        // A heap copy of exactly the case's length, so the sanitizer sees any overrun.
        std::vector<uint8_t> block(c.bytes);
        ChunkReader reader;
        int opened = reader.open(block.empty() ? nullptr : block.data(), static_cast<uint32_t>(block.size()));
        EXPECT_EQ(opened, c.open_result) << c.what;
        // enter is called after a failed open too and must then return false.
        EXPECT_EQ(reader.enter(), c.enters) << c.what;
    }
}
