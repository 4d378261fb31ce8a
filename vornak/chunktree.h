#pragma once
// ChunkTree: the chunk framing of a whole file (basic/chunkstream.h), checked and laid out
// flat, so a reader can look at any chunk with its place in the file.
//
//   offset 0  uint32  size of the chunk: header, payload and every nested chunk
//   offset 4  uint16  identifier
//   offset 6  uint16  number of direct sub-chunks
//   offset 8          payload, or the sub-chunks
//
// Whether a chunk holds payload or sub-chunks is the file type's business: the caller says
// which identifiers are containers. The walk is a loop with an explicit stack, so a deep
// bone tree costs no call stack, and every length is compared against what is left of the
// parent, so no sum of untrusted sizes can overflow or reach outside the block.
#include "basic/array.h"
#include "vornak/fileproblems.h"

#include <cstdint>

struct ChunkNode
{
    std::uint32_t offset = 0; // of the header
    std::uint32_t size = 0;   // the size field, checked to fit the parent
    std::uint16_t id = 0;
    std::uint16_t declared_children = 0; // the header's count
    std::int32_t parent = -1;            // index in ChunkTree::nodes, -1 for the root
    std::int32_t first_child = -1;
    std::int32_t next_sibling = -1;
    std::int32_t child_count = 0; // sub-chunks found (containers only)

    std::uint32_t payload_offset() const { return offset + 8; }
    std::uint32_t payload_size() const { return size - 8; }
};

class ChunkTree
{
public:
    // Lays out the chunk tree at the start of the block. Returns 0, or 1 when the block holds
    // no first chunk that fits it (too short, a size below 8 or past the end); then the tree
    // is empty and one finding says why. Framing faults inside the tree are findings too: a
    // sub-chunk that does not fit its parent (it and the rest of the parent are skipped),
    // bytes too few for a header after the last sub-chunk, a header count that differs from
    // the sub-chunks found, and bytes after the top-level chunk.
    int build(const std::uint8_t* block, std::uint32_t size, bool (*is_container)(std::uint16_t id),
              FileProblems& problems);

    int count() const { return nodes_.count(); }
    const ChunkNode& at(int index) const { return nodes_.at(index); }

private:
    void add_children(int parent, const std::uint8_t* block, bool (*is_container)(std::uint16_t id),
                      FileProblems& problems, Array<int>& pending);

    Array<ChunkNode> nodes_;
};

// Lays out the tree of a whole file and checks that its first chunk is the file root chunk
// `root_id`. Returns 0, or 1 when the block cannot be laid out or starts with another chunk;
// one finding then says why.
int build_file_tree(ChunkTree& tree, const std::uint8_t* block, std::uint32_t size,
                    bool (*is_container)(std::uint16_t id), std::uint16_t root_id, FileProblems& problems);

// The records of a counted payload (an int32 count, then the records): the count when the
// payload holds exactly that many records of `record` bytes after it, else -1.
std::int32_t exact_count(const std::uint8_t* payload, std::uint32_t size, std::uint32_t record);
