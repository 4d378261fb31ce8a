/*
 * Works out where a source scene's nodes and vertices stand at a moment of a clip. The Pose
 * constructor starts from each node's rest values, lays the clip's curves over them and chains the
 * results into world matrices, which the two position methods then read.
 */
#include "host/import/sourcepose.h"

#include "host/import/curvesample.h"
#include "host/import/sourcemath.h"

namespace source
{
// `out` needs room for four floats for a rotation, three for other paths.
void evaluate(const Curve& curve, double time, float* out)
{
    // The importer's own sampler: the export and this reference read a curve alike, and the
    // reference is held to meshes another evaluator made (tests/source).
    if (curve.path == Path::rotation)
    {
        const Quat q = sample_rotation(curve, time);
        out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
        return;
    }
    const Vec3 v = sample_vector(curve, time);
    out[0] = v.x, out[1] = v.y, out[2] = v.z;
}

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
    // Any index outside the clips, such as -1, leaves the rest pose.
    if (clip >= 0 && size_t(clip) < scene.clips.size())
    {
        const Clip& c = scene.clips[size_t(clip)];
        for (const Curve& curve : c.curves)
        {
            if (curve.node < 0 || size_t(curve.node) >= count || curve.times.empty())
                continue;
            float v[4];
            // `seconds` counts from the clip's start: 0.25 in a clip starting at 1.5 samples at
            // 1.75.
            evaluate(curve, c.start + seconds, v);
            const size_t n = size_t(curve.node);
            // One curve is enough to have the node composed from its parts; those without a curve
            // keep their rest values.
            animated[n] = true;
            if (curve.path == Path::translation)
                translation[n] = {v[0], v[1], v[2]};
            else if (curve.path == Path::rotation)
                rotation[n] = {v[0], v[1], v[2], v[3]};
            else
                scale[n] = {v[0], v[1], v[2]};
        }
    }
    for (size_t n = 0; n < count; ++n)
    {
        // A node the clip leaves alone keeps its matrix exactly as the file gives it.
        local_[n] = animated[n] ? compose(translation[n], rotation[n], scale[n]) : scene.nodes[n].matrix;
        const int parent = scene.nodes[n].parent;
        // Needs every parent to come before its children in the node list, or its world matrix
        // would not be filled yet.
        world_[n] = parent < 0 ? local_[n] : multiply(world_[size_t(parent)], local_[n]);
    }
}

// `joint` indexes the skin's list, not the nodes: with joints {4, 7}, joint 1 is node 7. The node
// must have a skin.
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
        // Written this way round, the test skips NaN as well as zero and negative weights.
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
    // Dividing by the total lets weights such as 0.5 and 0.3 count as 0.625 and 0.375.
    return {float(sum[0] / total), float(sum[1] / total), float(sum[2] / total)};
}

} // namespace source
