/*
 * Carries one animation clip of an Assimp scene over to the host scene as position and rotation
 * keys. choose_clip turns the requested name or number into an index, and describe_clips lists the
 * file's clips in the report. import_clip then finds the node of each channel, picks key times,
 * samples the source curves, converts the local matrix and splits it into keys. Three time units
 * meet here: the clip's own ticks, seconds for cubic splines, and host ticks counted by
 * TIME_TICKSPERSEC. SourceFacts supplies the interpolation kinds and spline tangents.
 */
#include "host/import/importanim.h"

#include "host/import/json/jsonscene.h"
#include "host/scene/scene.h"
#include "hostsdk/decomp.h"

#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace
{

// Ticks per second of a clip whose file gives none (Assimp's stated default).
constexpr double kDefaultTicksPerSecond = 25.0;
// Spacing of the baked keys in host ticks. The note written by import_clip describes it as 1/30 s,
// so the two have to change together.
constexpr TimeValue kGridStep = 160;

// How the Assimp keys of one channel part are read between two keys. A part whose CubicCurve is
// available bypasses this and is evaluated from its tangents.
enum class Curve
{
    linear,
    step,
    cubic, // values only: evaluated as linear
};

// Clip length, key times and sampling must share this one rate; a zero or negative rate falls back
// to the default, and import_clip warns about it.
double ticks_per_second(const aiAnimation& clip)
{
    return clip.mTicksPerSecond > 0.0 ? clip.mTicksPerSecond : kDefaultTicksPerSecond;
}

// Binary search over keys sorted by time. Invariant: keys[high] is after time or past the end, and
// keys[low] is at or before time unless low is still 0. For key times 0, 10, 20, 30 and time 15,
// high drops to 2, low rises to 1, and 1 is returned. Among keys at one time the last is found.
template <class Key> size_t segment(const Key* keys, unsigned count, double time)
{
    // The last key at or before time (0 when time is before the first).
    size_t low = 0;
    size_t high = count;
    while (high - low > 1)
    {
        const size_t mid = (low + high) / 2;
        if (keys[mid].mTime <= time)
            low = mid;
        else
            high = mid;
    }
    return low;
}

// The keys around `time` and how far it lies between them; `next` is null where the curve
// holds `key` (before the first key, after the last, on a step, between keys at one time).
template <class Key> struct Bracket
{
    const Key* key;
    const Key* next;
    float fraction;
};

template <class Key> Bracket<Key> bracket(const Key* keys, unsigned count, double time, Curve curve)
{
    // Reads the first key unconditionally, so callers must pass at least one key.
    if (time <= keys[0].mTime)
        return {&keys[0], nullptr, 0.0f};
    if (time >= keys[count - 1].mTime)
        return {&keys[count - 1], nullptr, 0.0f};
    // The two returns above leave time strictly between the first and last key, so with sorted
    // keys i + 1 is still a valid index.
    const size_t i = segment(keys, count, time);
    const Key& a = keys[i];
    const Key& b = keys[i + 1];
    const double span = b.mTime - a.mTime;
    if (curve == Curve::step || span <= 0.0)
        return {&a, nullptr, 0.0f};
    // Keys at 10 and 20 with time 15 give a fraction of 0.5.
    return {&a, &b, float((time - a.mTime) / span)};
}

aiVector3D evaluate(const aiVectorKey* keys, unsigned count, double time, Curve curve)
{
    const Bracket<aiVectorKey> at = bracket(keys, count, time, curve);
    if (!at.next)
        return at.key->mValue;
    return at.key->mValue + (at.next->mValue - at.key->mValue) * at.fraction;
}

aiQuaternion evaluate(const aiQuatKey* keys, unsigned count, double time, Curve curve)
{
    const Bracket<aiQuatKey> at = bracket(keys, count, time, curve);
    if (!at.next)
        return at.key->mValue;
    aiQuaternion out;
    // Spherical interpolation along the shorter arc; normalizing afterwards removes the small
    // length error that would otherwise reach the matrix.
    aiQuaternion::Interpolate(out, at.key->mValue, at.next->mValue, at.fraction);
    return out.Normalize();
}

// A glTF cubic-spline curve at seconds: the Hermite segment between the keys around it
// (values and tangents as stored; tangents scaled by the segment's length).
std::vector<float> evaluate(const CubicCurve& curve, double seconds)
{
    const size_t keys = curve.times.size();
    const size_t w = size_t(curve.width);
    // Each key stores three groups of w floats: in-tangent (part 0), value (1), out-tangent (2).
    // With w = 3, the value of key 2 starts at data[(3 * 2 + 1) * 3] = data[21].
    auto value = [&](size_t k, size_t part) { return &curve.data[(3 * k + part) * w]; };
    std::vector<float> out(w);
    if (seconds <= curve.times.front() || keys == 1)
    {
        std::copy(value(0, 1), value(0, 1) + w, out.begin());
        return out;
    }
    if (seconds >= curve.times.back())
    {
        std::copy(value(keys - 1, 1), value(keys - 1, 1) + w, out.begin());
        return out;
    }
    const size_t k = size_t(std::upper_bound(curve.times.begin(), curve.times.end(), float(seconds)) -
                            curve.times.begin()) -
                     1;
    const double span = double(curve.times[k + 1]) - curve.times[k];
    const double s = span > 0 ? (seconds - curve.times[k]) / span : 0.0;
    const double s2 = s * s;
    const double s3 = s2 * s;
    // The four Hermite weights. Tangents are rates per second while s runs from 0 to 1, hence the
    // factor span. At s = 0.5 both values weigh 0.5, the out-tangent of key k weighs span / 8 and
    // the in-tangent of key k + 1 weighs -span / 8. Components are blended independently, so a
    // rotation comes out unnormalized.
    for (size_t i = 0; i < w; ++i)
        out[i] = float((2 * s3 - 3 * s2 + 1) * value(k, 1)[i] + (s3 - 2 * s2 + s) * span * value(k, 2)[i] +
                       (-2 * s3 + 3 * s2) * value(k + 1, 1)[i] + (s3 - s2) * span * value(k + 1, 0)[i]);
    return out;
}

// Curves are keyed by clip index, source node name and glTF path. The pointer refers into facts;
// null means that no spline is held for this part and the Assimp keys have to serve.
const CubicCurve* cubic_of(const SourceFacts& facts, unsigned clip, const std::string& node, const char* path)
{
    auto it = facts.cubic.find({clip, node, path});
    return it == facts.cubic.end() ? nullptr : &it->second;
}

// A part with no recorded interpolation, or with a name not tested here, counts as linear.
Curve curve_of(const SourceFacts& facts, unsigned clip, const std::string& node, const char* path)
{
    auto it = facts.interpolation.find({clip, node, path});
    if (it == facts.interpolation.end())
        return Curve::linear;
    if (it->second == "STEP")
        return Curve::step;
    if (it->second == "CUBICSPLINE")
        return Curve::cubic;
    return Curve::linear;
}

// Assimp fills a part the source does not animate with one key holding the rest value; a
// part counts as animated only when one of its keys leaves the rest value.
bool leaves_rest(const aiVectorKey* keys, unsigned count, const aiVector3D& rest, float tolerance = 1e-6f)
{
    for (unsigned k = 0; k < count; ++k)
    {
        const aiVector3D d = keys[k].mValue - rest;
        // The tolerance grows with the rest value, so float noise on large offsets is not taken
        // for motion: a rest vector of length 9 allows a summed difference of 1e-5 at the default.
        // An empty key list never leaves rest.
        if (std::fabs(d.x) + std::fabs(d.y) + std::fabs(d.z) > tolerance * (1.0f + rest.Length()))
            return true;
    }
    return false;
}

bool leaves_rest(const aiQuatKey* keys, unsigned count, const aiQuaternion& rest)
{
    for (unsigned k = 0; k < count; ++k)
    {
        const aiQuaternion& q = keys[k].mValue;
        const float dot = q.x * rest.x + q.y * rest.y + q.z * rest.z + q.w * rest.w;
        // q and -q are the same rotation, so the sign of the dot product is dropped. For unit
        // quaternions the threshold corresponds to a turn of roughly 0.05 degrees.
        if (std::fabs(dot) < 1.0f - 1e-7f)
            return true;
    }
    return false;
}

std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    for (size_t i = 0; i < names.size(); ++i)
        text += (i ? ", " : "") + names[i];
    return text;
}

// At most nine digits are accepted, so the std::stoul calls in choose_clip cannot overflow or
// throw.
bool all_digits(const std::string& s)
{
    return !s.empty() && s.size() < 10 &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Goes through seconds and rounds to the nearest host tick, so a tiny division error does not land
// a key one tick early. At 25 source ticks per second, 12.5 becomes half of TIME_TICKSPERSEC.
TimeValue to_ticks(double source_time, double tps)
{
    return TimeValue(std::llround(source_time / tps * TIME_TICKSPERSEC));
}

// The stated duration may fall short of the last key, so the later of the two wins. Looking at
// just the final key of a track relies on keys sorted by time. The result is not negative, which
// import_clip needs for its grid.
double clip_end(const aiAnimation& clip)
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

} // namespace

// Names are tried before numbers, so a clip called '2' wins over the clip at index 2. An empty
// request takes the first clip, or gives -1 when the file has none, which import_clip accepts. In
// a file of three clips without such names, '2' selects the last and '3' throws with the list of
// choices.
int choose_clip(const aiScene& scene, const std::string& clip, const std::string& path)
{
    const unsigned count = scene.mNumAnimations;
    if (clip.empty())
        return count ? 0 : -1;
    for (unsigned i = 0; i < count; ++i)
        if (clip == scene.mAnimations[i]->mName.C_Str())
            return int(i);
    if (all_digits(clip) && std::stoul(clip) < count)
        return int(std::stoul(clip));
    std::string known;
    for (unsigned i = 0; i < count; ++i)
        known += std::string(i ? ", " : "") + "'" + scene.mAnimations[i]->mName.C_Str() + "'";
    throw SceneError(path + ": no clip '" + clip + "' (" +
                     (count
                          ? "the clips are " + known + ", or an index from 0 to " + std::to_string(count - 1)
                          : std::string("the file has no clips")) +
                     ")");
}

void describe_clips(const aiScene& scene, int chosen, ImportReport& report)
{
    report.chosen_clip = chosen;
    for (unsigned i = 0; i < scene.mNumAnimations; ++i)
    {
        const aiAnimation& clip = *scene.mAnimations[i];
        ClipSummary summary;
        summary.name = clip.mName.C_Str();
        // Uses the same end and rate as import_clip, so the reported length matches the imported
        // range up to tick rounding.
        summary.seconds = clip_end(clip) / ticks_per_second(clip);
        summary.channels = clip.mNumChannels;
        for (unsigned c = 0; c < clip.mNumChannels; ++c)
        {
            const aiNodeAnim& ch = *clip.mChannels[c];
            summary.source_keys += ch.mNumPositionKeys + ch.mNumRotationKeys + ch.mNumScalingKeys;
        }
        report.clips.push_back(summary);
    }
}

// index must come from choose_clip for the same scene. The vectors in host run parallel to
// table.nodes(), so one entry number serves both.
void import_clip(const aiScene& source, int index, const NodeTable& table, const HostNodes& host,
                 const AxisConversion& axes, const SourceFacts& facts, bool source_keys, Scene& scene,
                 ImportReport& report)
{
    if (index < 0)
    {
        scene.set_animation_range(0, 0);
        return;
    }
    const aiAnimation& clip = *source.mAnimations[index];
    const double tps = ticks_per_second(clip);
    const TimeValue end = to_ticks(clip_end(clip), tps);
    scene.set_animation_range(0, end);
    if (clip.mTicksPerSecond <= 0.0)
        report.warnings.push_back("clip '" + std::string(clip.mName.C_Str()) +
                                  "' gives no time unit; 25 ticks per second assumed");

    std::vector<TimeValue> grid;
    for (TimeValue t = 0; t <= end; t += kGridStep)
        grid.push_back(t);
    // Keeps the clip's end on the grid when it is no multiple of the step: an end of 400 gives 0,
    // 160, 320, 400. Since end is at least 0, the grid holds at least the key at 0 and back() is
    // valid.
    if (grid.back() != end)
        grid.push_back(end);

    // Node names are gathered per problem during the loop, so that each problem gives one warning
    // at the end and not one per channel.
    std::vector<std::string> cubic;
    std::vector<std::string> scaled;
    std::vector<std::string> unknown;
    std::vector<std::string> pinned;
    const std::vector<ImportedNode>& nodes = table.nodes();
    for (unsigned c = 0; c < clip.mNumChannels; ++c)
    {
        const aiNodeAnim& ch = *clip.mChannels[c];
        const std::string name = ch.mNodeName.C_Str();
        const int entry = table.find(name);
        if (entry < 0)
        {
            unknown.push_back(name);
            continue;
        }
        if (host.pinned[size_t(entry)])
        {
            pinned.push_back(name);
            continue;
        }
        const ImportedNode& node = nodes[size_t(entry)];
        // The rest pose stands in for the parts that the channel does not animate.
        aiVector3D rest_scale;
        aiQuaternion rest_rotation;
        aiVector3D rest_position;
        node.source->mTransformation.Decompose(rest_scale, rest_rotation, rest_position);

        const Curve position_curve = curve_of(facts, unsigned(index), name, "translation");
        const Curve rotation_curve = curve_of(facts, unsigned(index), name, "rotation");
        const Curve scale_curve = curve_of(facts, unsigned(index), name, "scale");
        const bool moves = leaves_rest(ch.mPositionKeys, ch.mNumPositionKeys, rest_position);
        const bool turns = leaves_rest(ch.mRotationKeys, ch.mNumRotationKeys, rest_rotation);
        const CubicCurve* position_spline = cubic_of(facts, unsigned(index), name, "translation");
        const CubicCurve* rotation_spline = cubic_of(facts, unsigned(index), name, "rotation");
        const CubicCurve* scale_spline = cubic_of(facts, unsigned(index), name, "scale");
        // Warns only where the missing tangents matter, which is on a part that really moves.
        if ((moves && position_curve == Curve::cubic && !position_spline) ||
            (turns && rotation_curve == Curve::cubic && !rotation_spline))
            cubic.push_back(name);
        if (leaves_rest(ch.mScalingKeys, ch.mNumScalingKeys, rest_scale, 1e-4f))
            scaled.push_back(name);
        // The correction is multiplied into the matrix before it is split, so it can affect both
        // parts. Both are then keyed, even if the source animates just one.
        const bool corrected = !host.correction[size_t(entry)].IsIdentity();
        if (!moves && !turns)
            continue;
        const bool key_position = moves || corrected;
        const bool key_rotation = turns || corrected;

        std::vector<TimeValue> times;
        if (source_keys)
        {
            // The set sorts the times and merges position and rotation keys that round to the same
            // host tick. Keys outside the clip are clamped to its ends.
            std::set<TimeValue> own;
            auto add = [&](double time) { own.insert(std::clamp(to_ticks(time, tps), TimeValue(0), end)); };
            // Testing moves in the loop condition keeps the filler key of an unanimated part from
            // adding a time of its own.
            for (unsigned k = 0; moves && k < ch.mNumPositionKeys; ++k)
                add(ch.mPositionKeys[k].mTime);
            for (unsigned k = 0; turns && k < ch.mNumRotationKeys; ++k)
                add(ch.mRotationKeys[k].mTime);
            times.assign(own.begin(), own.end());
        }
        else
            times = grid;

        TransformController* controller = host.node[size_t(entry)]->edit_controller();
        for (TimeValue t : times)
        {
            // Assimp keys are looked up in source ticks, splines in seconds. At 25 ticks per
            // second, half a second is time 12.5 and seconds 0.5.
            const double time = double(t) / TIME_TICKSPERSEC * tps;
            const double seconds = double(t) / TIME_TICKSPERSEC;
            aiVector3D p = rest_position;
            if (moves && position_spline)
            {
                const std::vector<float> v = evaluate(*position_spline, seconds);
                p = aiVector3D(v[0], v[1], v[2]);
            }
            else if (moves)
                p = evaluate(ch.mPositionKeys, ch.mNumPositionKeys, time, position_curve);
            aiQuaternion q = rest_rotation;
            if (turns && rotation_spline)
            {
                const std::vector<float> v = evaluate(*rotation_spline, seconds); // x, y, z, w
                // The aiQuaternion constructor takes w first, while the curve stores it last. The
                // spline result has to be normalized before it can serve as a rotation.
                q = aiQuaternion(v[3], v[0], v[1], v[2]).Normalize();
            }
            else if (turns)
                q = evaluate(ch.mRotationKeys, ch.mNumRotationKeys, time, rotation_curve);
            aiVector3D s = rest_scale;
            // Scale gets no keys, but it is still sampled because the local matrix is built from
            // all three parts. Testing the key count protects evaluate, which needs at least one
            // key.
            if (ch.mNumScalingKeys && scale_spline)
            {
                const std::vector<float> v = evaluate(*scale_spline, seconds);
                s = aiVector3D(v[0], v[1], v[2]);
            }
            else if (ch.mNumScalingKeys)
                s = evaluate(ch.mScalingKeys, ch.mNumScalingKeys, time, scale_curve);
            // The order of the products matters: axis conversion first, then the folded matrix,
            // then rigid_local with the parent's scale, and the host correction last, just before
            // the split.
            const Matrix3 local = axes.transform(to_matrix3(aiMatrix4x4(s, q, p))) * node.folded;
            const Matrix3 placed =
                parts_matrix(rigid_local(local, node.parent_scale)) * host.correction[size_t(entry)];
            AffineParts parts;
            decomp_affine(placed, &parts);
            // A part that is not keyed keeps whatever its controller already holds.
            if (key_position)
                controller->position()->add_key(t, parts.t);
            if (key_rotation)
                controller->rotation()->add_key(t, parts.q);
        }
    }

    const std::string clip_name = "clip '" + std::string(clip.mName.C_Str()) + "'";
    report.notes.push_back(clip_name + (source_keys ? ": the source's own key times kept"
                                                    : ": baked at every 1/30 s from the source's curves"));
    if (!cubic.empty())
        report.warnings.push_back(
            clip_name +
            ": cubic-spline curves whose tangents could not be read, evaluated linearly "
            "between their keys: " +
            joined(cubic));
    if (!scaled.empty())
        report.warnings.push_back(clip_name + ": animated scale is not exported: " + joined(scaled));
    if (!unknown.empty())
        report.warnings.push_back(clip_name +
                                  ": channels of nodes not in the scene ignored: " + joined(unknown));
    if (!pinned.empty())
        report.warnings.push_back(
            clip_name +
            ": motion of skinned mesh nodes not used (their meshes follow their bones): " + joined(pinned));
}
