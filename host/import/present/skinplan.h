#pragma once
// One skinned mesh node as the host will hold it (importskin.h plans it, skinbinds.h binds it,
// skinmerge.h merges plans, skeletons.h groups them): a header of its own, because each of
// those needs the type and none of them needs another's operations for it.
#include <cstddef>
#include <vector>

struct SkinPlan
{
    int source = -1;                // the entry of the node carrying the mesh
    int node = -1;                  // the entry holding the host's mesh: source, or a holder
    int mesh = -1;                  // the description's mesh
    int skin = -1;                  // and skin
    std::vector<size_t> primitives; // the mesh's skinned primitives of this plan
    // Entries in joint index order; -1 for a joint of another skeleton, where a node's mesh is
    // bound to several and split into one plan per skeleton.
    std::vector<int> joints;
    int skeleton_root = -1;  // the nearest entry holding every joint
    int parent = -1;         // where the host puts the mesh node
    bool holds_bone = false; // the mesh node is a bone of its own skin, or holds one
    size_t unskinned = 0;    // primitives left out for want of weights (counted on a node's first plan)
    // The plans of further mesh nodes of the same skeleton welded into this plan's host mesh
    // (skinmerge.h), in file order; their own nodes stay plain. Their fields other than the
    // source, mesh, skin, primitives, joints and unskinned are not read.
    std::vector<SkinPlan> merged;
};
