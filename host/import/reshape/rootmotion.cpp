#include "host/import/reshape/rootmotion.h"

#include "host/import/description/sourcemath.h"
#include "host/import/description/sourcepose.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>

namespace
{

bool is_ancestor_or_self(const source::Description& d, int ancestor, int node)
{
    for (int n = node; n >= 0; n = d.nodes[size_t(n)].parent)
        if (n == ancestor)
            return true;
    return false;
}

// The key times, in the clip's own clock, of every curve on the root or above it; the clip's
// start where there is none.
std::vector<float> carried_times(const source::Clip& clip, const source::Description& motion, int root)
{
    std::set<float> times;
    for (const source::Curve& curve : clip.curves)
        if (curve.node >= 0 && is_ancestor_or_self(motion, curve.node, root))
            for (float t : curve.times)
                if (t >= clip.start && t <= clip.end)
                    times.insert(t);
    // The baking grid too, so that keys baked from the samples are the motion's own whatever
    // the curves' interpolation between their keys.
    for (int64_t k = 0; clip.start + double(k) / 30 <= clip.end; ++k)
        times.insert(float(clip.start + double(k) / 30));
    times.insert(float(clip.end));
    return {times.begin(), times.end()};
}

bool near_identity(const source::Mat4& m)
{
    const source::Mat4 identity;
    for (int i = 0; i < 16; ++i)
        if (std::fabs(m.m[i] - identity.m[i]) > 1e-5f * (i >= 12 ? 1 + std::fabs(m.m[i]) : 1))
            return false;
    return true;
}

source::Mat4 rest_world(const source::Description& d, int node)
{
    source::Mat4 world;
    for (int n = node; n >= 0; n = d.nodes[size_t(n)].parent)
        world = source::multiply(d.nodes[size_t(n)].matrix, world);
    return world;
}

source::Curve sampled(int node, source::Path path, const std::vector<float>& times)
{
    source::Curve curve;
    curve.node = node;
    curve.path = path;
    curve.times = times;
    return curve;
}

} // namespace

void carry_root_motion(const source::Description& motion, int clip, int motion_root,
                       const source::Description& character, int character_root, float world_ratio,
                       source::Clip& grafted)
{
    const source::Clip& source_clip = motion.clips[size_t(clip)];
    const int motion_parent = motion.nodes[size_t(motion_root)].parent;
    // From the motion's world into the character's, then into the root's parent's space.
    source::Mat4 from_world =
        source::inverse(rest_world(character, character.nodes[size_t(character_root)].parent));
    from_world =
        source::multiply(from_world, source::compose({}, {}, {world_ratio, world_ratio, world_ratio}));
    // Where nothing above the root moves and both files place it alike, the root's own curves
    // say it all, with their own interpolation.
    const bool above_moves = std::any_of(source_clip.curves.begin(), source_clip.curves.end(),
                                         [&](const source::Curve& c) {
                                             return c.node >= 0 && motion_parent >= 0 &&
                                                    is_ancestor_or_self(motion, c.node, motion_parent);
                                         });
    if (!above_moves && near_identity(source::multiply(from_world, rest_world(motion, motion_parent))))
        return;
    const std::vector<float> times = carried_times(source_clip, motion, motion_root);
    source::Curve translation = sampled(character_root, source::Path::translation, times);
    source::Curve rotation = sampled(character_root, source::Path::rotation, times);
    source::Curve scale = sampled(character_root, source::Path::scale, times);
    source::Node parts = character.nodes[size_t(character_root)];
    for (float t : times)
    {
        const source::Pose pose(motion, clip, double(t) - source_clip.start);
        // Where the world motion has no rigid reading (a mirroring scale above the root), the
        // key before it stands.
        const source::Quat previous = parts.rotation;
        source::decompose(source::multiply(from_world, pose.world(motion_root)), parts.translation,
                          parts.rotation, parts.scale);
        // q and -q are one rotation; the samples keep to one hemisphere so that interpolation
        // between them takes the short way.
        if (previous.x * parts.rotation.x + previous.y * parts.rotation.y + previous.z * parts.rotation.z +
                previous.w * parts.rotation.w <
            0)
            parts.rotation = {-parts.rotation.x, -parts.rotation.y, -parts.rotation.z, -parts.rotation.w};
        translation.values.insert(translation.values.end(),
                                  {parts.translation.x, parts.translation.y, parts.translation.z});
        rotation.values.insert(rotation.values.end(),
                               {parts.rotation.x, parts.rotation.y, parts.rotation.z, parts.rotation.w});
        scale.values.insert(scale.values.end(), {parts.scale.x, parts.scale.y, parts.scale.z});
    }
    std::vector<source::Curve>& curves = grafted.curves;
    curves.erase(std::remove_if(curves.begin(), curves.end(),
                                [&](const source::Curve& c)
                                { return is_ancestor_or_self(character, c.node, character_root); }),
                 curves.end());
    curves.push_back(std::move(translation));
    curves.push_back(std::move(rotation));
    curves.push_back(std::move(scale));
}
