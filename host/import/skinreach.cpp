/*
 * Finds how far each bone's vertices lie from it in the bind pose, and the lowest and highest z of
 * all vertices together. Every vertex counts towards a single joint, its heaviest.
 */
#include "host/import/skinreach.h"

#include "host/import/heaviestjoints.h"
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
        // Takes the vertices without a usable joint: with joints {4, 7} and no skeleton root, that
        // is joint 4.
        const int root = part.skeleton_root >= 0 ? part.skeleton_root : part.joints.front();
        for (size_t p : part.primitives)
        {
            const source::Primitive& primitive = mesh.primitives[p];
            const std::vector<int> best = heaviest_joints(primitive);
            for (size_t v = 0; v < primitive.positions.size(); ++v)
            {
                const int rank = best[v];
                const int joint =
                    rank < 0 || part.joints[size_t(rank)] < 0 ? root : part.joints[size_t(rank)];
                const Point3 position =
                    axes.point(to_point3(primitive.positions[v])) * binds.placement[k].at(joint);
                // In the joint's own space the joint is the origin, so the length is the distance
                // from it.
                const Point3 offset = position * binds.inverse.at(joint);
                double& farthest = reach.farthest[host.node[size_t(joint)]];
                farthest = std::max(farthest, double(offset.Length()));
                // The first vertex sets both ends; starting from 0 would stretch a mesh spanning
                // 10 to 40 down to 0.
                reach.low_z = any ? std::min(reach.low_z, double(position.z)) : position.z;
                reach.high_z = any ? std::max(reach.high_z, double(position.z)) : position.z;
                any = true;
            }
        }
    }
    if (!any)
        reach.high_z = -1, reach.low_z = 0; // no extent
    return reach;
}
