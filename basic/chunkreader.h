#pragma once
// Walks the chunk framing of basic/chunkstream.h in a block of memory (a mapped file).
//
//     while (reader.enter()) { handle reader.id(), reader.data(), reader.data_size(); reader.leave(); }
//
// visits the direct sub-chunks of the current chunk.
//
// Safe on any bytes: a chunk is entered only when its whole extent lies inside its parent
// (and so inside the block) and its size field is at least 8. A chunk that breaks that rule
// is refused: `enter` returns false, so the walk of its parent ends there, and nothing past
// the bad header is read. The top-level chunk follows the same rule against the block.
#include "basic/array.h"

#include <cstdint>

class ChunkReader
{
public:
    ChunkReader() = default;
    ChunkReader(const ChunkReader&) = delete;
    ChunkReader& operator=(const ChunkReader&) = delete;

    // Makes the top-level chunk at the start of the block current. Returns 0, or 1 when the
    // block is missing, the size is 0, or the top-level chunk does not fit the block.
    int open(const void* block, uint32_t size);

    // Moves into the next sub-chunk of the current chunk; false when there is none (or the
    // next one is malformed, see above).
    bool enter();

    // Back to the enclosing chunk, the cursor after the chunk just left; false at the top.
    bool leave();

    uint16_t id() const;
    // The current chunk's contents (null when there is no current chunk) and their length.
    const uint8_t* data() const;
    uint32_t data_size() const;

private:
    uint32_t chunk_size(uint32_t position) const;

    const uint8_t* block_ = nullptr;
    uint32_t block_size_ = 0;
    uint32_t current_ = 0; // position of the current chunk's header
    uint32_t cursor_ = 0;  // where the next sub-chunk of the current chunk would begin
    bool has_current_ = false;
    Array<uint32_t> enclosing_;
};
