#include "host/import/description/sourcepose.h"

#include "host/import/description/curvesample.h"
#include "host/import/description/sourcemath.h"

#include <algorithm>

namespace source
{
void evaluate(const Curve& curve, double time, float* out)
{
    // The importer's own sampler: the export and this reference read a curve alike, and the
    // reference is held to meshes another evaluator made (tests/host/import/assimp).
    if (curve.path == Path::rotation)
    {
        const Quat q = sample_rotation(curve, time);
        out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
        return;
    }
    const Vec3 v = sample_vector(curve, time);
    out[0] = v.x, out[1] = v.y, out[2] = v.z;
}

namespace
{

Vec3 times(const Vec3& a, const Vec3& b)
{
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}

// The node whose inherited scale a node that leaves its parent's scale out still takes:
// above a chain of such nodes, the parent of a componentwise one (whose scale reaches its
// children only through that node), else none (-1: the parent's world holds all of it).
int scale_source(const Description& scene, const std::vector<int>& source_of, size_t n)
{
    const int parent = scene.nodes[n].parent;
    if (parent < 0)
        return -1;
    switch (scene.nodes[size_t(parent)].inherit)
    {
    case Inherit::componentwise_scale:
        return scene.nodes[size_t(parent)].parent;
    case Inherit::ignore_parent_scale:
        return source_of[size_t(parent)];
    case Inherit::normal:
        break;
    }
    return -1;
}

} // namespace

Pose::Pose(const Description& scene, int clip, double seconds) : scene_(scene)
{
    const size_t count = scene.nodes.size();
    local_.resize(count);
    world_.resize(count);
    std::vector<Vec3> translation(count);
    std::vector<Quat> rotation(count);
    std::vector<Vec3> scale(count);
    std::vector<bool> animated(count, false);
    for (size_t n = 0; n < count; ++n)
    {
        translation[n] = scene.nodes[n].translation;
        rotation[n] = scene.nodes[n].rotation;
        scale[n] = scene.nodes[n].scale;
    }
    if (clip >= 0 && size_t(clip) < scene.clips.size())
    {
        const Clip& c = scene.clips[size_t(clip)];
        for (const Curve& curve : c.curves)
        {
            if (curve.node < 0 || size_t(curve.node) >= count || curve.times.empty())
                continue;
            float v[4];
            evaluate(curve, c.start + seconds, v);
            const size_t n = size_t(curve.node);
            animated[n] = true;
            if (curve.path == Path::translation)
                translation[n] = {v[0], v[1], v[2]};
            else if (curve.path == Path::rotation)
                rotation[n] = {v[0], v[1], v[2], v[3]};
            else
                scale[n] = {v[0], v[1], v[2]};
        }
    }
    // FBX's other inherit types compose from the parent's world without its scale, the
    // scale the node inherits kept apart as a vector (ufbx's model of what Maya shows).
    const bool plain = std::all_of(scene.nodes.begin(), scene.nodes.end(),
                                   [](const Node& node) { return node.inherit == Inherit::normal; });
    std::vector<Mat4> unscaled(plain ? 0 : count);
    std::vector<Vec3> inherited(plain ? 0 : count);
    std::vector<int> source_of(plain ? 0 : count, -1);
    for (size_t n = 0; n < count; ++n)
    {
        const Node& node = scene.nodes[n];
        const int parent = node.parent;
        if (parent < 0 || node.inherit == Inherit::normal)
        {
            // A node the clip leaves alone keeps its matrix exactly as the file gives it.
            local_[n] = animated[n] ? compose(translation[n], rotation[n], scale[n]) : node.matrix;
            world_[n] = parent < 0 ? local_[n] : multiply(world_[size_t(parent)], local_[n]);
            if (plain)
                continue;
            const Mat4 turned = compose(translation[n], rotation[n], {1, 1, 1});
            unscaled[n] = parent < 0 ? turned : multiply(world_[size_t(parent)], turned);
            inherited[n] = scale[n];
            continue;
        }
        const Vec3 moved = times(translation[n], inherited[size_t(parent)]);
        Vec3 grown = scale[n];
        if (node.inherit == Inherit::componentwise_scale)
        {
            grown = times(grown, inherited[size_t(parent)]);
            inherited[n] = grown;
        }
        else
        {
            source_of[n] = scale_source(scene, source_of, n);
            if (source_of[n] >= 0)
                grown = times(grown, inherited[size_t(source_of[n])]);
            inherited[n] = scale[n];
        }
        world_[n] = multiply(unscaled[size_t(parent)], compose(moved, rotation[n], grown));
        unscaled[n] = multiply(unscaled[size_t(parent)], compose(moved, rotation[n], {1, 1, 1}));
        local_[n] = multiply(inverse(world_[size_t(parent)]), world_[n]);
    }
}

Vec3 Pose::rigid_position(int node, const Primitive& primitive, size_t vertex, int joint) const
{
    const Skin& skin = scene_.skins[size_t(scene_.nodes[size_t(node)].skin)];
    const int j = skin.joints[size_t(joint)];
    return transform_point(multiply(world(j), skin.inverse_bind[size_t(joint)]), primitive.positions[vertex]);
}

Vec3 Pose::skinned_position(int node, const Primitive& primitive, size_t vertex) const
{
    const Node& holder = scene_.nodes[size_t(node)];
    const Vec3& p = primitive.positions[vertex];
    if (holder.skin < 0 || primitive.influences == 0)
        return transform_point(world(node), p);
    double sum[3] = {0, 0, 0};
    double total = 0;
    for (unsigned k = 0; k < primitive.influences; ++k)
    {
        const size_t i = vertex * primitive.influences + k;
        const float weight = primitive.weights[i];
        if (!(weight > 0))
            continue;
        const Vec3 moved = rigid_position(node, primitive, vertex, primitive.joints[i]);
        sum[0] += weight * double(moved.x);
        sum[1] += weight * double(moved.y);
        sum[2] += weight * double(moved.z);
        total += weight;
    }
    if (!(total > 0))
        return transform_point(world(node), p);
    return {float(sum[0] / total), float(sum[1] / total), float(sum[2] / total)};
}

} // namespace source
