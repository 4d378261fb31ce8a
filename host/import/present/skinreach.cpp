/*
 * Finds, for each bone of a plan and of the plans merged into it, the distance to the farthest
 * vertex assigned to it, and the Z range of all those vertices at bind. The measuring works in
 * description entries, and measure_reach maps them to host nodes afterwards, so a memoized result
 * holds nothing of one host scene and can serve the next presentation.
 */
#include "host/import/present/skinreach.h"

#include "host/import/present/heaviestjoints.h"
#include "host/scene/scenenode.h"

#include <algorithm>
#include <cmath>

namespace
{

// What makes a plan's vertices and their joints: its node, mesh, skin, primitives and joints,
// and those of the plans merged into it, with the axes.
std::string plan_key(const SkinPlan& plan, const AxisConversion& axes)
{
    // The key holds indices, not positions or weights, so a memo must serve one description only.
    // The separators keep lists apart: primitives 1 and 23 must not read like 12 and 3.
    std::string key = axes.turns() ? "t" : "k";
    for (const SkinPlan* part : plan_parts(plan))
    {
        key += "|" + std::to_string(part->source) + "," + std::to_string(part->mesh) + "," +
               std::to_string(part->skin) + "," + std::to_string(part->skeleton_root) + ":";
        for (size_t p : part->primitives)
            key += std::to_string(p) + " ";
        key += ":";
        for (int joint : part->joints)
            key += std::to_string(joint) + " ";
    }
    return key;
}

SkinReachMemo::Measured measure_plan(const source::Description& description, const SkinPlan& plan,
                                     const Binds& binds, const AxisConversion& axes)
{
    std::map<int, double> farthest;
    SkinReachMemo::Measured out;
    double low = 0, high = -1;
    bool any = false;
    const std::vector<const SkinPlan*> parts = plan_parts(plan);
    for (size_t k = 0; k < parts.size(); ++k)
    {
        const SkinPlan& part = *parts[k];
        const source::Mesh& mesh = description.meshes[size_t(part.mesh)];
        const int root = part.skeleton_root >= 0 ? part.skeleton_root : part.joints.front();
        // Per rank of the skin: the placement's Z column and the bone's inverse bind, made once,
        // in double (every vertex of the mesh goes through them); the farthest distance kept
        // squared until the end.
        struct Rank
        {
            double z[4];
            double to_bone[4][3];
            double* farthest;
        };
        std::vector<Rank> ranks;
        auto rank_of = [&](int joint)
        {
            Rank r;
            const Matrix3& placement = binds.placement[k].at(joint);
            // Points multiply from the left as rows, so this places the stored vertex in the world
            // first and then takes it into the bone's space; row 3 holds the translation.
            const Matrix3 to_bone = placement * binds.inverse.at(joint);
            for (int row = 0; row < 4; ++row)
            {
                r.z[row] = placement.m[row][2];
                for (int c = 0; c < 3; ++c)
                    r.to_bone[row][c] = to_bone.m[row][c];
            }
            // The pointer stays valid while later joints are added, because std::map does not move
            // its elements. The lookup also creates the entry at 0, so a joint without vertices is
            // still reported, and parts sharing a joint share one maximum.
            r.farthest = &farthest[joint];
            return r;
        };
        // A joint of -1 still takes a slot, filled with the root, because heaviest_joints' results
        // index this list by rank. With joints 7, -1, 9, rank 2 must find 9.
        for (int joint : part.joints)
            ranks.push_back(joint < 0 ? rank_of(root) : rank_of(joint));
        const Rank unbound = rank_of(root);
        for (size_t p : part.primitives)
        {
            const source::Primitive& primitive = mesh.primitives[p];
            const std::vector<int> best = heaviest_joints(primitive);
            for (size_t v = 0; v < primitive.positions.size(); ++v)
            {
                const Rank& r = best[v] < 0 ? unbound : ranks[size_t(best[v])];
                const Point3 source = axes.point(to_point3(primitive.positions[v]));
                const double x = source.x, y = source.y, w = source.z;
                const double z = x * r.z[0] + y * r.z[1] + w * r.z[2] + r.z[3];
                double squared = 0;
                for (int c = 0; c < 3; ++c)
                {
                    const double d =
                        x * r.to_bone[0][c] + y * r.to_bone[1][c] + w * r.to_bone[2][c] + r.to_bone[3][c];
                    // Squares order as distances do, so one root per bone at the end is enough: an
                    // offset of (3, 4, 0) is kept as 25 and reported as 5.
                    squared += d * d;
                }
                *r.farthest = std::max(*r.farthest, squared);
                // The first vertex sets both bounds, so a mesh between 10 and 20 does not get a
                // range stretched to the initial 0.
                low = any ? std::min(low, z) : z;
                high = any ? std::max(high, z) : z;
                any = true;
            }
        }
    }
    for (const auto& [joint, squared] : farthest)
        out.farthest.emplace_back(joint, std::sqrt(squared));
    out.low_z = low;
    out.high_z = any ? high : -1; // no extent
    return out;
}

} // namespace

BoneReach measure_reach(const source::Description& description, const SkinPlan& plan, const Binds& binds,
                        const HostNodes& host, const AxisConversion& axes, SkinReachMemo* memo)
{
    SkinReachMemo::Measured measured;
    if (memo)
    {
        const std::string key = plan_key(plan, axes);
        auto at = memo->plans.find(key);
        if (at == memo->plans.end())
            at = memo->plans.emplace(key, measure_plan(description, plan, binds, axes)).first;
        measured = at->second;
    }
    else
        measured = measure_plan(description, plan, binds, axes);
    BoneReach reach;
    reach.measured = true;
    for (const auto& [joint, distance] : measured.farthest)
        reach.farthest[host.node[size_t(joint)]] = distance;
    reach.low_z = measured.low_z;
    reach.high_z = measured.high_z;
    return reach;
}
