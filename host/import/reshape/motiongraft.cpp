#include "host/import/reshape/motiongraft.h"

#include "host/import/description/sceneerror.h"
#include "host/import/description/sourcemath.h"
#include "host/import/reshape/bonematch.h"
#include "host/import/reshape/bonematchwords.h"
#include "host/import/reshape/motionframe.h"
#include "host/import/reshape/rootmotion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace
{

bool near(float a, float b)
{
    return std::fabs(a - b) <= 1e-6f * (1.0f + std::fabs(a) + std::fabs(b));
}

bool same_part(const source::Node& a, const source::Node& b, source::Path path)
{
    if (path == source::Path::translation)
        return near(a.translation.x, b.translation.x) && near(a.translation.y, b.translation.y) &&
               near(a.translation.z, b.translation.z);
    if (path == source::Path::scale)
        return near(a.scale.x, b.scale.x) && near(a.scale.y, b.scale.y) && near(a.scale.z, b.scale.z);
    const float dot = a.rotation.x * b.rotation.x + a.rotation.y * b.rotation.y +
                      a.rotation.z * b.rotation.z + a.rotation.w * b.rotation.w;
    return near(std::fabs(dot), 1.0f); // q and -q are one rotation
}

// One key holding the motion node's rest part, from the clip's start.
source::Curve rest_curve(const source::Node& rest, int node, source::Path path, double start)
{
    source::Curve curve;
    curve.node = node;
    curve.path = path;
    curve.interpolation = source::Interpolation::step;
    curve.times = {float(start)};
    if (path == source::Path::translation)
        curve.values = {rest.translation.x, rest.translation.y, rest.translation.z};
    else if (path == source::Path::rotation)
        curve.values = {rest.rotation.x, rest.rotation.y, rest.rotation.z, rest.rotation.w};
    else
        curve.values = {rest.scale.x, rest.scale.y, rest.scale.z};
    return curve;
}

// A missing bone's pose: its bind transform against its parent's, where one skin lists both
// (inverse bind of the parent times the bind of the bone); otherwise its rest, as stored.
source::Node bind_pose(const source::Description& character, int bone)
{
    source::Node pose = character.nodes[size_t(bone)];
    const int parent = pose.parent;
    for (const source::Skin& skin : character.skins)
    {
        const auto b = std::find(skin.joints.begin(), skin.joints.end(), bone);
        const auto p = std::find(skin.joints.begin(), skin.joints.end(), parent);
        if (parent < 0 || b == skin.joints.end() || p == skin.joints.end())
            continue;
        const source::Mat4 local =
            source::multiply(skin.inverse_bind[size_t(p - skin.joints.begin())],
                             source::inverse(skin.inverse_bind[size_t(b - skin.joints.begin())]));
        // A degenerate or mirroring bind keeps the rest.
        if (source::decompose(local, pose.translation, pose.rotation, pose.scale))
            pose.matrix = local;
        break;
    }
    return pose;
}

// What each character node holds where a clip leaves it alone: for the bones, the motion's
// rest where matched and the bind pose where missing; nothing for other nodes (a mesh node
// keeps its own place, and the nodes above a root keep theirs: the root carries what the
// motion holds above it, rootmotion.h).
std::vector<std::optional<source::Node>>
held_poses(const BoneMatch& match, const source::Description& character, const source::Description& motion)
{
    std::vector<std::optional<source::Node>> held(character.nodes.size());
    for (size_t c = 0; c < held.size(); ++c)
        if (match.bone[c] && match.motion_node[c] >= 0)
            held[c] = motion.nodes[size_t(match.motion_node[c])];
        else if (match.bone[c])
            held[c] = bind_pose(character, int(c));
    return held;
}

source::Clip grafted_clip(const source::Clip& clip, const std::vector<int>& motion_node,
                          const std::vector<std::optional<source::Node>>& held,
                          const source::Description& character, const source::Description& motion)
{
    std::vector<int> character_node(motion.nodes.size(), -1);
    for (size_t c = 0; c < motion_node.size(); ++c)
        if (motion_node[c] >= 0)
            character_node[size_t(motion_node[c])] = int(c);
    source::Clip out;
    out.name = clip.name;
    out.start = clip.start;
    out.end = clip.end;
    // Per character node, the parts the clip animates (translation, rotation, scale).
    std::vector<std::array<bool, 3>> animated(character.nodes.size(), {false, false, false});
    for (const source::Curve& curve : clip.curves)
    {
        const int c = curve.node >= 0 && size_t(curve.node) < character_node.size()
                          ? character_node[size_t(curve.node)]
                          : -1;
        if (c < 0)
            continue;
        out.curves.push_back(curve);
        out.curves.back().node = c;
        animated[size_t(c)][size_t(curve.path)] = true;
    }
    for (size_t c = 0; c < held.size(); ++c)
        for (source::Path path : {source::Path::translation, source::Path::rotation, source::Path::scale})
            if (held[c] && !animated[c][size_t(path)] && !same_part(*held[c], character.nodes[c], path))
                out.curves.push_back(rest_curve(*held[c], int(c), path, clip.start));
    return out;
}

} // namespace

source::Description graft_motion(const source::Description& character,
                                 const std::vector<bool>& character_bones, const source::Description& motion,
                                 const GraftOptions& options, std::vector<std::string>& notes)
{
    std::string frame_note;
    const source::Description converted = motion_in_frame_of(motion, character, frame_note);
    if (!frame_note.empty())
        notes.push_back(frame_note);
    const BoneMatch match = match_bones(character, character_bones, converted, options.bone_map);
    const BoneMatchWords words =
        judge_bone_match(match, character, motion, options.strict_bones, options.each_bone);
    notes.insert(notes.begin(), words.notes.begin(), words.notes.end());

    source::Description grafted = character;
    // The clips are the motion file's, so messages about them (a --clip it lacks) name it.
    grafted.path = motion.path;
    grafted.clips.clear();
    const std::vector<std::optional<source::Node>> held = held_poses(match, character, converted);
    const float world_ratio = float(motion_world_ratio(motion, character));
    for (size_t k = 0; k < converted.clips.size(); ++k)
    {
        grafted.clips.push_back(
            grafted_clip(converted.clips[k], match.motion_node, held, character, converted));
        for (const auto& [character_root, motion_root] : match.roots)
            carry_root_motion(converted, int(k), motion_root, character, character_root, world_ratio,
                              grafted.clips.back());
    }
    grafted.notes.insert(grafted.notes.end(), motion.notes.begin(), motion.notes.end());
    grafted.warnings.insert(grafted.warnings.end(), motion.warnings.begin(), motion.warnings.end());
    grafted.warnings.insert(grafted.warnings.end(), words.warnings.begin(), words.warnings.end());
    grafted.inputs = motion.inputs;
    grafted.inputs.push_back(character.path);
    grafted.inputs.insert(grafted.inputs.end(), character.inputs.begin(), character.inputs.end());
    // A build that depends on the animation depends on the map that shaped it.
    if (options.bone_map)
        grafted.inputs.push_back(options.bone_map->path);
    return grafted;
}
