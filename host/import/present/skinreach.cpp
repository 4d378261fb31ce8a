#include "host/import/present/skinreach.h"

#include "host/import/present/heaviestjoints.h"
#include "host/scene/scenenode.h"

#include <algorithm>

BoneReach measure_reach(const source::Description& description, const SkinPlan& plan, const Binds& binds,
                        const HostNodes& host, const AxisConversion& axes)
{
    BoneReach reach;
    reach.measured = true;
    bool any = false;
    const std::vector<const SkinPlan*> parts = plan_parts(plan);
    for (size_t k = 0; k < parts.size(); ++k)
    {
        const SkinPlan& part = *parts[k];
        const source::Mesh& mesh = description.meshes[size_t(part.mesh)];
        const int root = part.skeleton_root >= 0 ? part.skeleton_root : part.joints.front();
        // Per rank of the skin: the placement and the bone's inverse bind, made once.
        struct Rank
        {
            Matrix3 placement;
            Matrix3 to_bone;
            double* farthest;
        };
        std::vector<Rank> ranks;
        auto rank_of = [&](int joint)
        {
            Rank r;
            r.placement = binds.placement[k].at(joint);
            r.to_bone = r.placement * binds.inverse.at(joint);
            r.farthest = &reach.farthest[host.node[size_t(joint)]];
            return r;
        };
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
                const double z = (source * r.placement).z;
                *r.farthest = std::max(*r.farthest, double((source * r.to_bone).Length()));
                reach.low_z = any ? std::min(reach.low_z, z) : z;
                reach.high_z = any ? std::max(reach.high_z, z) : z;
                any = true;
            }
        }
    }
    if (!any)
        reach.high_z = -1, reach.low_z = 0; // no extent
    return reach;
}
