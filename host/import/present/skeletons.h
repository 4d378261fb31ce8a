#pragma once
// Skeletons of a scene: a skeleton is a set of joints with one root. The engine plays only the
// first bone tree of an animation file, so a second skeleton exported into the same pair
// would never move: each skeleton gets a pair of its own (ImportOptions::skeleton presents
// one at a time).
//
// The skinned meshes (their skin plans, importskin.h) are grouped by the root the bone walk
// finds for them: the nearest node holding every joint of the plan. Skeletons come in the
// order of their first skinned mesh in the file.
#include "host/import/description/description.h"
#include "host/import/present/importnodes.h"
#include "host/import/present/skinplan.h"

#include <string>
#include <vector>

struct Skeleton
{
    int root = -1;             // the root's entry; -1 for joints in trees with no common node
    std::string name;          // the root joint's name
    std::vector<size_t> plans; // indices into the plans grouped
};

std::vector<Skeleton> group_skeletons(const std::vector<SkinPlan>& plans, const NodeTable& table);

// The root joint's name of each skeleton of a description, in order; empty for a scene
// without a skinned mesh. Cheap next to presenting the scene: nothing is welded or baked.
// `join_nested`: ImportOptions::join_nested_skins.
std::vector<std::string> skeleton_names(const source::Description& description, bool join_nested);

// Which of a description's nodes its export writes as bones: every joint of a skin, and every
// node between a joint and its skeleton's root (the bone walk's rule, importskin.h).
std::vector<bool> skeleton_bones(const source::Description& description, bool join_nested);
