#pragma once
// The bind transforms of a host skinned mesh (importskin.h): one per bone, the skin's joints
// and the nodes between them and the skeleton's root, with their inverses; and for each plan
// welded into the mesh, per bone, the placement that takes a stored vertex bound to it into
// the host's world at bind.
#include "host/import/description/description.h"
#include "host/import/present/importaxes.h"
#include "host/import/present/importnodes.h"
#include "host/import/present/skinplan.h"

#include <unordered_map>
#include <vector>

struct Binds
{
    std::vector<int> members; // the joints first
    size_t joint_count = 0;
    std::unordered_map<int, Matrix3> bind;
    std::unordered_map<int, Matrix3> inverse;
    // Per plan (the plan itself first, then the plans merged into it), by member.
    std::vector<std::unordered_map<int, Matrix3>> placement;
};

// The plan itself, then the plans merged into it.
std::vector<const SkinPlan*> plan_parts(const SkinPlan& plan);

// Where the host stores a plan's mesh at rest: the mesh node's world transform where the
// description's bind shape says so, else (and for a skin with given binds) as stored.
Matrix3 mesh_world_of(const source::Description& description, const SkinPlan& plan, const NodeTable& table);

Binds compute_binds(const source::Description& description, const SkinPlan& plan, const NodeTable& table,
                    const HostNodes& host, const AxisConversion& axes);
