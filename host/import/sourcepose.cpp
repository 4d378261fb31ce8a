#include "host/import/sourcepose.h"

#include "host/import/sourcemath.h"

#include <algorithm>
#include <cmath>

namespace source
{
namespace
{

size_t width_of(const Curve& curve)
{
    return curve.path == Path::rotation ? 4 : 3;
}

// The floats of key k's value; a cubic key stores in-tangent, value, out-tangent.
const float* key_value(const Curve& curve, size_t k, size_t part = 1)
{
    const size_t w = width_of(curve);
    return curve.interpolation == Interpolation::cubic ? &curve.values[(3 * k + part) * w]
                                                       : &curve.values[k * w];
}

void hermite(const Curve& curve, size_t k, double span, double s, float* out)
{
    const size_t w = width_of(curve);
    const double s2 = s * s;
    const double s3 = s2 * s;
    const float* p0 = key_value(curve, k, 1);
    const float* m0 = key_value(curve, k, 2);
    const float* p1 = key_value(curve, k + 1, 1);
    const float* m1 = key_value(curve, k + 1, 0);
    for (size_t i = 0; i < w; ++i)
        out[i] = float((2 * s3 - 3 * s2 + 1) * p0[i] + (s3 - 2 * s2 + s) * span * m0[i] +
                       (-2 * s3 + 3 * s2) * p1[i] + (s3 - s2) * span * m1[i]);
}

} // namespace

void evaluate(const Curve& curve, double time, float* out)
{
    const size_t w = width_of(curve);
    const size_t keys = curve.times.size();
    size_t k = 0;
    double fraction = 0;
    bool between = false;
    if (keys > 1 && time > curve.times.front())
    {
        if (time >= curve.times.back())
            k = keys - 1;
        else
        {
            k = size_t(std::upper_bound(curve.times.begin(), curve.times.end(), time) - curve.times.begin()) -
                1;
            const double span = double(curve.times[k + 1]) - curve.times[k];
            between = span > 0 && curve.interpolation != Interpolation::step;
            fraction = between ? (time - curve.times[k]) / span : 0;
            if (between && curve.interpolation == Interpolation::cubic)
            {
                hermite(curve, k, span, fraction, out);
                if (w == 4)
                {
                    const Quat q = normalize({out[0], out[1], out[2], out[3]});
                    out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
                }
                return;
            }
        }
    }
    const float* a = key_value(curve, k);
    if (!between)
    {
        std::copy(a, a + w, out);
        return;
    }
    const float* b = key_value(curve, k + 1);
    if (w == 4)
    {
        const Quat q = slerp({a[0], a[1], a[2], a[3]}, {b[0], b[1], b[2], b[3]}, float(fraction));
        out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
        return;
    }
    for (size_t i = 0; i < w; ++i)
        out[i] = float(a[i] + (double(b[i]) - a[i]) * fraction);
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
    for (size_t n = 0; n < count; ++n)
    {
        // A node the clip leaves alone keeps its matrix exactly as the file gives it.
        local_[n] = animated[n] ? compose(translation[n], rotation[n], scale[n]) : scene.nodes[n].matrix;
        const int parent = scene.nodes[n].parent;
        world_[n] = parent < 0 ? local_[n] : multiply(world_[size_t(parent)], local_[n]);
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
