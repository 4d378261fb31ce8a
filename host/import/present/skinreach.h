#pragma once
// How far a plan's mesh reaches from its bones (host/scene/bonereach.h), measured from the
// source's vertices placed as the weld places them: each at its heaviest joint (the skeleton's
// root for a vertex without weights), through that joint's placement, in the bind pose.
#include "host/import/present/importnodes.h"
#include "host/import/present/skinplan.h"
#include "host/import/present/skinbinds.h"
#include "host/scene/bonereach.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

// Reaches measured already, for the presentations of one description (a scene source presents
// it once per clip): by plan, each bone's farthest vertex by host entry, and the Z extent.
struct SkinReachMemo
{
    struct Measured
    {
        std::vector<std::pair<int, double>> farthest;
        double low_z = 0, high_z = -1;
    };
    std::map<std::string, Measured> plans;
};

// With a memo, a plan measured before is not measured again.
BoneReach measure_reach(const source::Description& description, const SkinPlan& plan, const Binds& binds,
                        const HostNodes& host, const AxisConversion& axes, SkinReachMemo* memo = nullptr);
