#pragma once
// Finds, for a node or a bone record, the first entry of a mesh's `bones` that holds it,
// in logarithmic time: extraction asks once per vertex, preparation once per vertex and per
// bone, so a linear search over the bones would cost vertices x bones.
#include "basic/simplearray.h"
#include "quorvexport/exportmesh.h"

#include <cstdint>

class BoneLookup
{
public:
    enum class Key
    {
        node,  // look bones up by their scene node
        record // look bones up by their BoneRecord
    };

    // Builds the table over `bones`. Returns 0, or 1 when memory ran out.
    int build(const Array<BoneRecord*>& bones, Key key);

    // The index of the first bone whose key is `key`, or -1 (always for null).
    int find(const void* key) const;

private:
    struct Entry
    {
        uintptr_t key;
        int32_t index;
    };
    SimpleArray<Entry> entries_;
};
