#pragma once
// One host mesh per skeleton: the skinned mesh nodes whose skins share a root joint (the plans
// of one skeleton, skeletons.h) are presented as one mesh, so that the files hold one bone
// tree and one key tree instead of a copy per mesh, of which the engine would play the first
// only. The first plan in file order holds the others (SkinPlan::merged) and is placed as it
// would be alone, under a node that holds the whole skeleton.
#include "host/import/present/importnodes.h"
#include "host/import/present/skinplan.h"

#include <string>
#include <vector>

// The plans of each skeleton with a root folded into its first one; what was merged goes to
// `merged` (MergedMesh, importoptions.h) and a note to `report`.
// The merged mesh is named after the character (meshname.h).
std::vector<SkinPlan> merge_by_skeleton(const source::Description& description, std::vector<SkinPlan> plans,
                                        const NodeTable& table,
                                        std::vector<MergedMesh>& merged, ImportReport& report);
