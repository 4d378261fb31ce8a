#pragma once
// AnimFile: a whole animation file read for tools, every bone tree in it. The engine's
// AnimManager uses the first tree only and reports a bad file through the run-time reporter;
// here each tree is read by AnimObj::read, exactly as the engine reads its one, and the
// framing and the records are checked besides, each fault kept with its byte offset and
// chunk, so nothing is shown to the user but what the tool decides to print.
//
//   chunk 0   file root   one chunk 8 per mesh with a bone tree, and any chunks 10
//   chunk 8   bone        one chunk 7 (its keys), then one chunk 8 per child bone
//   chunk 7   key list    int32 n, n records of 36 bytes: float32 seconds to the next key,
//                         rotation x, y, z, w, translation x, y, z, rotation x again
//   chunk 10  boxes       int32 n, n x (position x, y, z, size x, y, z) float32
//
// The n-th chunk 8 of a tree in depth-first order belongs to the n-th bone of the mesh
// file's tree: the file carries no names.
#include "basic/array.h"
#include "vornak/fileproblems.h"

#include <cstdint>

class AnimObj;

struct AnimFileKey
{
    float duration = 0;               // seconds to the next key, as stored
    float rotation[4] = {0, 0, 0, 1}; // x, y, z, w
    float translation[3] = {0, 0, 0};
};

struct AnimFileBone
{
    std::uint32_t offset = 0; // of its chunk 8
    std::int32_t parent = -1; // index into AnimFile's bones; -1 for a tree's root
    std::int32_t depth = 0;
    std::int32_t first_key = 0; // into AnimFile's keys
    std::int32_t key_count = 0;
};

struct AnimFileTree
{
    std::int32_t first_bone = 0; // into AnimFile's bones, depth-first
    std::int32_t bone_count = 0;
    AnimObj* engine = nullptr; // the same tree as AnimObj::read gives it (null when out of memory)
};

class AnimFile
{
public:
    // A quaternion whose length differs from 1 by more than this is a finding.
    static constexpr float unit_tolerance = 1e-5f;

    enum Status
    {
        read_whole = 0,   // no findings
        has_problems = 1, // read, with findings
        unreadable = 2,   // not a chunk tree with a root chunk 0, or a mesh file
    };

    AnimFile() = default;
    ~AnimFile();
    AnimFile(const AnimFile&) = delete;
    AnimFile& operator=(const AnimFile&) = delete;

    // Reads the `size` bytes at `block` (the block need not outlive the call); never reads
    // outside them. Returns the status; `problems` lists the findings either way.
    Status read(const void* block, std::uint32_t size);

    const FileProblems& problems() const { return problems_; }
    int tree_count() const { return trees_.count(); }
    const AnimFileTree& tree(int index) const { return trees_.at(index); }
    const AnimFileBone& bone(int index) const { return bones_.at(index); }
    int bone_count() const { return bones_.count(); }
    const AnimFileKey& key(const AnimFileBone& bone, int index) const
    {
        return keys_.at(bone.first_key + index);
    }
    int box_count() const { return box_count_; }

    // The length in milliseconds the engine gives a tree (AnimManager's rule): the time of
    // the root's last key when looping; one-shot, the time of the key before it (0 with one
    // key). 0 for a root without keys.
    std::int32_t engine_duration(int tree, bool looping) const;

private:
    void release_trees();
    void read_tree(int node);
    void read_keys(int node, AnimFileBone& bone);
    void read_boxes(int node);

    const std::uint8_t* block_ = nullptr; // during `read` only
    std::uint32_t size_ = 0;
    class ChunkTree* chunks_ = nullptr;
    FileProblems problems_;
    Array<AnimFileTree> trees_;
    Array<AnimFileBone> bones_;
    Array<AnimFileKey> keys_;
    int box_count_ = 0;
};

// Visits the engine tree's objects depth-first, a bone before its children, first child
// first: the order of the mesh file's bones. `visit` is called with each object and its
// index in that order. No recursion.
template <class Visit> void visit_depth_first(const AnimObj* root, Visit visit);
#include "vornak/animobj.h"

template <class Visit> void visit_depth_first(const AnimObj* root, Visit visit)
{
    int index = 0;
    const AnimObj* at = root;
    while (at)
    {
        visit(at, index++);
        if (at->first_child())
        {
            at = at->first_child();
            continue;
        }
        while (at && at != root && !at->next_sibling())
            at = at->parent();
        at = at && at != root ? at->next_sibling() : nullptr;
    }
}
