/*
 * Poses the written bones and the source's nodes at the same moments and compares where small
 * probe points land. The engine's side comes from the tree's keys through posed_world, the
 * expected side from a source::Pose, and the two are matched by bone and node name. A child's
 * expected place is built on its parent's written pose, so an error in a parent is not counted
 * again in its children.
 */
#include "sourcecompare.h"

#include "host/import/description/sourcemath.h"
#include "host/import/description/sourcepose.h"
#include "vornak/animfile.h"
#include "vornak/animobj.h"
#include "vornak/meshfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace
{

int node_named(const source::Description& d, const std::string& name)
{
    for (size_t n = 0; n < d.nodes.size(); ++n)
        if (d.nodes[n].name == name)
            return int(n);
    return -1;
}

// Host points (Z up) through a transform of the Y-up source: turned back, moved, turned again.
Vec3 through(const source::Mat4& m, const Vec3& p)
{
    // Undoes the turn made in the return below: host (0, 0, 1) is asked about as source (0, 1, 0),
    // and an identity m gives p back unchanged.
    const source::Vec3 q = source::transform_point(m, {p[0], p[2], -p[1]});
    return {q.x, -q.z, q.y};
}

float farthest(const Vec3& a, const Vec3& b)
{
    return std::max({std::fabs(a[0] - b[0]), std::fabs(a[1] - b[1]), std::fabs(a[2] - b[2])});
}

// A bone's placement, seen through points a short way along each of its axes.
constexpr Vec3 kProbes[] = {{0, 0, 0}, {0.1f, 0, 0}, {0, 0.1f, 0}, {0, 0, 0.1f}};

} // namespace

void expect_bones_posed_as_source(const MeshFile& file, const MeshFileMesh& mesh, const AnimObj& tree,
                                  const source::Description& source, int clip,
                                  const std::vector<KeyMoment>& moments, float tolerance)
{
    for (const KeyMoment& moment : moments)
    {
        const std::vector<RigidTransform> world =
            posed_world(file, mesh, key_transforms(tree, moment.engine_ms));
        const source::Pose pose(source, clip, moment.source_seconds);
        for (int b = 0; b < mesh.bone_count; ++b)
        {
            const MeshFileBone& bone = file.bone(mesh.first_bone + b);
            const int node = node_named(source, file.bone_name(bone));
            // A fatal check, because -1 must not reach pose.world; it ends the whole comparison,
            // later moments included.
            ASSERT_GE(node, 0) << file.bone_name(bone);
            // The file counts parents over all its bones, world only from this mesh's first: with
            // first_bone 10, parent 12 becomes 2.
            const int parent = bone.parent < 0 ? -1 : bone.parent - mesh.first_bone;
            const int parent_node =
                parent < 0 ? -1 : node_named(source, file.bone_name(file.bone(mesh.first_bone + parent)));
            const source::Mat4 relative =
                parent < 0 ? pose.world(node)
                           : source::multiply(source::inverse(pose.world(parent_node)), pose.world(node));
            for (const Vec3& probe : kProbes)
            {
                const Vec3 got = apply(world[size_t(b)], probe);
                const Vec3 in_parent = through(relative, probe);
                const Vec3 expected = parent < 0 ? in_parent : apply(world[size_t(parent)], in_parent);
                EXPECT_LT(farthest(got, expected), tolerance)
                    << file.bone_name(bone) << " at " << moment.source_seconds << " s";
            }
        }
    }
}

const AnimObj& most_keyed_bone(const AnimObj& tree)
{
    // Starting at the root means a tree without keys still gives a valid bone.
    const AnimObj* keyed = &tree;
    visit_depth_first(&tree, [&](const AnimObj* bone, int)
                      { keyed = bone->keys().count() > keyed->keys().count() ? bone : keyed; });
    return *keyed;
}
