#pragma once
// Chunked files. Every file of the system is one tree of chunks:
//
//   offset  width  field
//   0       4      size   uint32 LE: the whole chunk, these 8 header bytes, its payload and
//                         every chunk nested in it at any depth
//   4       2      id     uint16 LE
//   6       2      count  uint16 LE: direct sub-chunks only (chunks begun while this one was
//                         the innermost open chunk)
//   8       size-8        payload bytes and nested chunks, in the order they were written
//
// No file header, magic, alignment or padding: a file is the bytes of one top-level chunk.
// A chunk holding sub-chunks carries no payload of its own, so its first sub-chunk starts
// right after its header. An empty chunk is 8 bytes.
//
// ChunkStream builds such a tree in memory. The size field of every open chunk is kept up
// to date as bytes arrive, so the bytes are a well-formed file at every moment and closing
// a chunk patches nothing.
#include "basic/array.h"

#include <cstdint>

class ChunkStream
{
public:
    ChunkStream() = default;
    ~ChunkStream();
    ChunkStream(const ChunkStream&) = delete;
    ChunkStream& operator=(const ChunkStream&) = delete;

    // Discards what the stream held and starts empty with `initial_size` bytes of room,
    // growing by `growth` bytes at a time. Returns 0, or 1 when the size is 0, the growth
    // step is not positive or no memory is available (the stream is then closed).
    int open(int32_t initial_size, int32_t growth);

    // Releases the buffer and the open-chunk list.
    void close();

    // Begins a chunk inside the innermost open one (only the low 16 bits of the id are
    // kept). Returns 0, or 1 when the stream could not grow; it is then unchanged.
    int chunk_begin(uint32_t identifier);

    // Closes the innermost open chunk; with none open, says "Extra chunk_end!!" on the
    // debugger output and changes nothing.
    void chunk_end();

    // Appends `length` bytes to the innermost open chunk. Returns 0, or 1 when nothing was
    // written: no data, a length of 0 or below, or the stream could not grow.
    int write(const void* data, int32_t length);

    // Bytes written so far and the start of the buffer.
    int32_t size() const { return capacity_ - free_; }
    const uint8_t* data() const { return buffer_; }
    int32_t capacity() const { return capacity_; }

    // True once a chunk_begin or write was refused for want of memory since the last open:
    // the writers do not look at those results, so the driver asks here before it saves a
    // file that would otherwise be silently incomplete.
    bool failed() const { return failed_; }

private:
    bool make_room(int32_t bytes);
    void add_to_open_sizes(int32_t bytes);

    uint8_t* buffer_ = nullptr;
    int32_t used_ = 0;
    int32_t capacity_ = 0;
    int32_t free_ = 0;
    int32_t growth_ = 0;
    Array<int32_t> open_chunks_; // header offsets, outermost first
    bool failed_ = false;
};
