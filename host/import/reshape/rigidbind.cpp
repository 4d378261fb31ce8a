/*
 * Turns meshes that hang on one node into skinned ones. Where binds are given, bind_worlds
 * supplies the world transforms, give_binds stores their inverses and placed_in_world moves the
 * vertices by the same transforms, so at the bind moment skinning puts each vertex back where it
 * stood. Both must therefore get the same world array.
 */
#include "host/import/reshape/rigidbind.h"

#include "host/import/description/sourcemath.h"
#include "host/import/description/sourcepose.h"

#include <cmath>

source::Mesh wholly_bound(source::Mesh mesh, uint16_t bone)
{
    for (source::Primitive& p : mesh.primitives)
    {
        p.influences = 1;
        // Any earlier joints and weights are replaced, one entry per position, to agree with the
        // single influence.
        p.joints.assign(p.positions.size(), bone);
        p.weights.assign(p.positions.size(), 1.0f);
    }
    return mesh;
}

source::Mesh placed_in_world(source::Mesh mesh, const source::Mat4& world)
{
    // A normal moves by the inverse transpose, so that it stays square to its surface under
    // non-uniform scale: row i of that is column i of the inverse.
    const source::Mat4 inverse = source::inverse(world);
    const float* m = inverse.m;
    for (source::Primitive& p : mesh.primitives)
    {
        for (source::Vec3& position : p.positions)
            position = source::transform_point(world, position);
        for (source::Vec3& n : p.normals)
        {
            // With x scaled by 2, m[0] is 0.5: a normal along (1, 1, 0) becomes (0.5, 1, 0), then
            // about (0.45, 0.89, 0).
            const double x = m[0] * double(n.x) + m[1] * double(n.y) + m[2] * double(n.z);
            const double y = m[4] * double(n.x) + m[5] * double(n.y) + m[6] * double(n.z);
            const double z = m[8] * double(n.x) + m[9] * double(n.y) + m[10] * double(n.z);
            const double length = std::sqrt(x * x + y * y + z * z);
            if (length > 0)
                n = {float(x / length), float(y / length), float(z / length)};
        }
    }
    return mesh;
}

std::vector<source::Mat4> bind_worlds(const source::Description& description, int clip)
{
    source::Description moved;
    moved.nodes = description.nodes;
    if (clip >= 0)
    {
        // The chosen clip is copied in as the only one, hence index 0 below; the caller's clip
        // keeps its scale curves.
        source::Clip& start = moved.clips.emplace_back(description.clips[size_t(clip)]);
        std::erase_if(start.curves, [](const source::Curve& c) { return c.path == source::Path::scale; });
    }
    const source::Pose pose(moved, clip < 0 ? -1 : 0, 0);
    std::vector<source::Mat4> world(moved.nodes.size());
    for (size_t n = 0; n < world.size(); ++n)
        world[n] = pose.world(int(n));
    return world;
}

void give_binds(source::Skin& skin, const std::vector<source::Mat4>& world, int clip)
{
    skin.inverse_bind.clear();
    // Matrices follow joint order, since a vertex's bone number indexes both lists.
    for (int joint : skin.joints)
        skin.inverse_bind.push_back(source::inverse(world[size_t(joint)]));
    skin.binds_given = true;
    skin.bind_clip = clip;
}
