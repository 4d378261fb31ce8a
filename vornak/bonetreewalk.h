#pragma once
// The bone trees of the mesh file and of the animation file have one shape: a bone chunk holds
// its own data chunk first (the bone record, the key list), then the bone chunks of its
// children. Both readers list the bones in the order the animation file pairs them by: depth
// first, a bone before its children, first child first. The walk keeps a stack of chunk
// indices with their parent bone, so a deep tree costs no call stack.
#include "basic/array.h"
#include "vornak/chunktree.h"
#include "vornak/fileproblems.h"

#include <cstdint>

struct BoneChunkShape
{
    std::uint16_t bone_chunk;
    std::uint16_t data_chunk;
    const char* data_name;  // in findings: "a bone without its <data_name> chunk 7 first"
    const char* data_after; // "chunk N does not belong in a bone chunk 6 after its <data_after>"
};

// Calls add_bone(bone chunk, parent bone, data chunk or -1 when it is missing) for every bone,
// parents first; add_bone returns the bone's index, or a negative number to end the walk (no
// room left). Chunks other than bones after the data chunk are findings.
template <class AddBone>
void walk_bone_tree(const ChunkTree& tree, int root, const BoneChunkShape& shape, FileProblems& problems,
                    AddBone add_bone)
{
    struct Pending
    {
        int chunk;
        std::int32_t parent;
    };
    Array<Pending> pending;
    Array<int> children;
    pending.add({root, -1});
    Pending at;
    while (pending.take_last(at))
    {
        const ChunkNode& chunk = tree.at(at.chunk);
        int child = chunk.first_child;
        int data = -1;
        if (child >= 0 && tree.at(child).id == shape.data_chunk)
        {
            data = child;
            child = tree.at(child).next_sibling;
        }
        else
        {
            problems.add(chunk.offset, chunk.id, "a bone without its %s chunk %u first", shape.data_name,
                         unsigned{shape.data_chunk});
        }
        const std::int32_t index = add_bone(chunk, at.parent, data);
        if (index < 0)
            return;
        children.clear();
        for (; child >= 0; child = tree.at(child).next_sibling)
        {
            const ChunkNode& stray = tree.at(child);
            if (stray.id == shape.bone_chunk)
                children.add(child);
            else
                problems.add(stray.offset, stray.id, "chunk %u does not belong in a bone chunk %u after its %s",
                             unsigned{stray.id}, unsigned{shape.bone_chunk}, shape.data_after);
        }
        for (int k = children.count() - 1; k >= 0; --k)
            pending.add({children.at(k), index});
    }
}
