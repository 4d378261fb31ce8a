/*
 * Turns Assimp's animations into the description's clips, with key times in seconds. read_clips
 * resolves each channel to a node, reads the parts that have keys through a ChannelReader, applies
 * the node's folded pivot transform where there is one, and lets apply_facts correct the
 * interpolation from the source file's facts. The nodes and skins of the description must be
 * filled in first, because the joints found there help to resolve channel names. Bad times or
 * values throw, while unknown nodes and unreadable tangents only add warnings.
 */
#include "host/import/assimp/assimpparts.h"

#include "host/import/description/sceneerror.h"

#include <assimp/scene.h>

#include <algorithm>
#include <cmath>

namespace assimp_reader
{

namespace
{

// Ticks per second of a clip whose file gives none (Assimp's stated default).
constexpr double kDefaultTicksPerSecond = 25.0;

// Takes the later of the stated duration and the last key of each part, in ticks: a duration of 40
// with a rotation key at 48 gives 48. Only the last key of each part is looked at, so keys must be
// in time order. A negative end becomes 0.
double clip_end_ticks(const aiAnimation& clip)
{
    double end = clip.mDuration;
    for (unsigned c = 0; c < clip.mNumChannels; ++c)
    {
        const aiNodeAnim& ch = *clip.mChannels[c];
        if (ch.mNumPositionKeys)
            end = std::max(end, ch.mPositionKeys[ch.mNumPositionKeys - 1].mTime);
        if (ch.mNumRotationKeys)
            end = std::max(end, ch.mRotationKeys[ch.mNumRotationKeys - 1].mTime);
        if (ch.mNumScalingKeys)
            end = std::max(end, ch.mScalingKeys[ch.mNumScalingKeys - 1].mTime);
    }
    return std::max(end, 0.0);
}

// The pivot transform folded above an animated node, applied to its keys: F * T(p) R(q) S(s)
// is T(F p) R(Fq q) S(f s) for F = T(Ft) R(Fq) S(f), f uniform.
struct Fold
{
    aiMatrix4x4 matrix;
    aiQuaternion rotation;
    float scale = 1;
};

struct ChannelReader
{
    const std::string& path;
    const std::string what; // "clip 'NAME', channel NODE" for messages
    // Ticks per second; times() divides by it, so it must be above zero, which read_clips ensures
    // by its default.
    double tps;

    template <class Key> std::vector<float> times(const Key* keys, unsigned count) const
    {
        std::vector<float> out(count);
        for (unsigned k = 0; k < count; ++k)
        {
            // Tested before the order check below, since a comparison with NaN is false and would
            // let it through.
            if (!std::isfinite(keys[k].mTime))
                throw SceneError(path + ": " + what + " has a key time that is not finite");
            // Ticks to seconds: tick 50 at 25 ticks per second is 2.0.
            out[k] = float(keys[k].mTime / tps);
            // Equal neighbouring times pass; only a step back throws. The comparison uses the
            // original doubles, so rounding to float cannot affect it.
            if (k && keys[k].mTime < keys[k - 1].mTime)
                throw SceneError(path + ": " + what + " has key times that go back");
        }
        return out;
    }

    source::Curve vectors(int node, source::Path part, const aiVectorKey* keys, unsigned count,
                          const Fold* fold) const
    {
        source::Curve curve{node, part, source::Interpolation::linear, times(keys, count), {}};
        curve.values.reserve(size_t(count) * 3);
        for (unsigned k = 0; k < count; ++k)
        {
            aiVector3D v = keys[k].mValue;
            // A position takes the whole matrix, a scale key only the uniform factor. With a fold
            // that doubles and then moves by 1 in x, position (3, 0, 0) becomes (7, 0, 0) and
            // scale (1, 1, 1) becomes (2, 2, 2).
            if (fold)
                v = part == source::Path::translation ? fold->matrix * v : v * fold->scale;
            curve.values.insert(curve.values.end(), {v.x, v.y, v.z});
        }
        // Checked after the fold, so a product that overflows is caught as well as a bad stored
        // value.
        require_finite(curve.values.data(), curve.values.size(), path, what);
        return curve;
    }

    source::Curve rotations(int node, const aiQuatKey* keys, unsigned count, const Fold* fold) const
    {
        source::Curve curve{
            node, source::Path::rotation, source::Interpolation::linear, times(keys, count), {}};
        curve.values.reserve(size_t(count) * 4);
        for (unsigned k = 0; k < count; ++k)
        {
            aiQuaternion q = keys[k].mValue;
            // The fold stands above the node, so its rotation goes on the left and acts after the
            // key's own.
            if (fold)
                q = fold->rotation * q;
            curve.values.insert(curve.values.end(), {q.x, q.y, q.z, q.w});
        }
        require_finite(curve.values.data(), curve.values.size(), path, what);
        return curve;
    }
};

// glTF's interpolation of one part, and its cubic curve as stored where the file gives one.
// Returns false for a cubic curve whose tangents could not be read (evaluated linearly).
bool apply_facts(const SourceFacts& facts, unsigned clip, const std::string& node, const char* part,
                 source::Curve& curve)
{
    // No entry for this clip, node and part means there is nothing to correct, which counts as
    // success.
    auto kind = facts.interpolation.find({clip, node, part});
    if (kind == facts.interpolation.end())
        return true;
    if (kind->second == "STEP")
        curve.interpolation = source::Interpolation::step;
    // STEP leaves here too, with the keys Assimp gave; a kind other than these two stays linear.
    if (kind->second != "CUBICSPLINE")
        return true;
    auto cubic = facts.cubic.find({clip, node, part});
    if (cubic == facts.cubic.end())
        return false;
    curve.interpolation = source::Interpolation::cubic;
    // Times and values are replaced together, since the number of one must fit the other; the keys
    // read through Assimp are dropped.
    curve.times = cubic->second.times;
    curve.values = cubic->second.data;
    return true;
}

} // namespace

void read_clips(const aiScene& scene, const NodeIndex& nodes, const SourceFacts& facts,
                source::Description& out)
{
    std::vector<bool> is_joint(out.nodes.size(), false);
    for (const source::Skin& skin : out.skins)
        for (int joint : skin.joints)
            is_joint[size_t(joint)] = true;
    for (unsigned a = 0; a < scene.mNumAnimations; ++a)
    {
        const aiAnimation& clip = *scene.mAnimations[a];
        source::Clip entry;
        entry.name = clip.mName.C_Str();
        const std::string clip_name = "clip '" + entry.name + "'";
        const double tps = clip.mTicksPerSecond > 0.0 ? clip.mTicksPerSecond : kDefaultTicksPerSecond;
        // Written as a negated test so that a NaN rate also takes the default. An infinite rate
        // passes here and is refused by the finite check below.
        if (!(clip.mTicksPerSecond > 0.0))
            out.warnings.push_back(clip_name + " gives no time unit; 25 ticks per second assumed");
        if (!std::isfinite(clip.mDuration) || !std::isfinite(tps))
            throw SceneError(out.path + ": " + clip_name + " has a length that is not finite");
        std::vector<std::string> unknown;
        std::vector<std::string> linear_cubic;
        for (unsigned c = 0; c < clip.mNumChannels; ++c)
        {
            const aiNodeAnim& ch = *clip.mChannels[c];
            const std::string name = ch.mNodeName.C_Str();
            const int node = channel_node(nodes, is_joint, name);
            if (node < 0)
            {
                // The channel gives no curve, yet clip_end_ticks still counts its keys, so the
                // clip keeps its full length.
                unknown.push_back(name);
                continue;
            }
            Fold fold;
            const bool folded = nodes.has_folded[size_t(node)];
            if (folded)
            {
                fold.matrix = nodes.folded[size_t(node)];
                aiVector3D s, t;
                fold.matrix.Decompose(s, fold.rotation, t);
                // The cube root of the product reduces the three factors to one: (2, 2, 2) gives 8
                // and so 2. It also keeps the sign of a mirrored fold, where a square root could
                // not.
                fold.scale = std::cbrt(s.x * s.y * s.z);
            }
            const ChannelReader read{out.path, clip_name + ", channel " + name, tps};
            const Fold* f = folded ? &fold : nullptr;
            bool tangents = true;
            if (ch.mNumPositionKeys)
            {
                entry.curves.push_back(
                    read.vectors(node, source::Path::translation, ch.mPositionKeys, ch.mNumPositionKeys, f));
                // apply_facts stands left of the && so that it runs even when an earlier part has
                // already set tangents to false.
                tangents = apply_facts(facts, a, name, "translation", entry.curves.back()) && tangents;
            }
            if (ch.mNumRotationKeys)
            {
                entry.curves.push_back(read.rotations(node, ch.mRotationKeys, ch.mNumRotationKeys, f));
                tangents = apply_facts(facts, a, name, "rotation", entry.curves.back()) && tangents;
            }
            if (ch.mNumScalingKeys)
            {
                entry.curves.push_back(
                    read.vectors(node, source::Path::scale, ch.mScalingKeys, ch.mNumScalingKeys, f));
                apply_facts(facts, a, name, "scale", entry.curves.back());
            }
            if (!tangents)
                linear_cubic.push_back(name);
        }
        entry.end = clip_end_ticks(clip) / tps;
        if (!unknown.empty())
            out.warnings.push_back(clip_name +
                                   ": channels of nodes not in the scene ignored: " + name_list(unknown));
        if (!linear_cubic.empty())
            out.warnings.push_back(clip_name +
                                   ": cubic-spline curves whose tangents could not be read, evaluated "
                                   "linearly between their keys: " +
                                   name_list(linear_cubic));
        out.clips.push_back(std::move(entry));
    }
}

} // namespace assimp_reader
