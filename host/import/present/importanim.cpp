#include "host/import/present/importanim.h"

#include "host/import/description/curvesample.h"
#include "host/import/description/sceneerror.h"
#include "host/import/description/sourcepose.h"
#include "host/import/present/cliplength.h"
#include "host/import/reshape/ancestormotion.h"
#include "host/scene/poolrun.h"
#include "host/scene/scene.h"
#include "hostsdk/decomp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

namespace
{

constexpr TimeValue kGridStep = kExportGridStep;

std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    for (size_t i = 0; i < names.size(); ++i)
        text += (i ? ", " : "") + names[i];
    return text;
}

TimeValue to_ticks(double seconds)
{
    return TimeValue(std::llround(seconds * TIME_TICKSPERSEC));
}

// The curves of one node in a clip (null where the clip leaves a part alone).
struct NodeCurves
{
    int node = -1;
    const source::Curve* translation = nullptr;
    const source::Curve* rotation = nullptr;
    const source::Curve* scale = nullptr;
};

// The animated nodes in the order the clip first names them.
std::vector<NodeCurves> curves_by_node(const source::Clip& clip)
{
    std::vector<NodeCurves> out;
    std::vector<int> slot;
    for (const source::Curve& curve : clip.curves)
    {
        if (size_t(curve.node) >= slot.size())
            slot.resize(size_t(curve.node) + 1, -1);
        int& at = slot[size_t(curve.node)];
        if (at < 0)
        {
            at = int(out.size());
            out.push_back({curve.node});
        }
        NodeCurves& entry = out[size_t(at)];
        (curve.path == source::Path::translation ? entry.translation
         : curve.path == source::Path::rotation  ? entry.rotation
                                                 : entry.scale) = &curve;
    }
    return out;
}

// The source's local transform from its parts, as a matrix in the host's axes: the rotation
// matrix's rows scaled by the scale's parts, the way the readers' own library composes it.
Matrix3 compose_local(const source::Vec3& s, const source::Quat& q, const source::Vec3& p,
                      const AxisConversion& axes)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float a1 = 1.0f - 2.0f * (y * y + z * z), a2 = 2.0f * (x * y - z * w), a3 = 2.0f * (x * z + y * w);
    const float b1 = 2.0f * (x * y + z * w), b2 = 1.0f - 2.0f * (x * x + z * z), b3 = 2.0f * (y * z - x * w);
    const float c1 = 2.0f * (x * z - y * w), c2 = 2.0f * (y * z + x * w), c3 = 1.0f - 2.0f * (x * x + y * y);
    source::Mat4 m{{a1 * s.x, b1 * s.y, c1 * s.z, 0, a2 * s.x, b2 * s.y, c2 * s.z, 0, a3 * s.x, b3 * s.y,
                    c3 * s.z, 0, p.x, p.y, p.z, 1}};
    return axes.transform(to_matrix3(m));
}

// A node's rigid local transform in host axes from its parts, scale baked as importnodes.h
// says. Where the scale is uniform, the rotation and translation are the parts themselves
// (turned into the host's axes); otherwise they are taken from the composed matrix.
RigidParts rigid_parts(const source::Vec3& s, const source::Quat& q, const source::Vec3& p,
                       const ImportedNode& entry, const AxisConversion& axes)
{
    const float spread = std::max(std::fabs(s.x - s.y), std::fabs(s.x - s.z));
    if (!(s.x > 0.0f) || spread > 1e-6f * s.x)
        return rigid_local(compose_local(s, q, p, axes), entry.parent_scale);
    const Point3 axis = axes.point(Point3(q.x, q.y, q.z));
    Quat rotation(axis.x, axis.y, axis.z, q.w);
    rotation.Normalize();
    rotation.MakeCanonical();
    return {axes.point(to_point3(p)) * entry.parent_scale, rotation};
}

// The same under a pinned node, whose children carry a correction after their own transform.
RigidParts corrected_parts(const source::Vec3& s, const source::Quat& q, const source::Vec3& p,
                           const ImportedNode& entry, const Matrix3& correction, const AxisConversion& axes)
{
    const Matrix3 placed =
        parts_matrix(rigid_local(compose_local(s, q, p, axes), entry.parent_scale)) * correction;
    AffineParts parts;
    decomp_affine(placed, &parts);
    return {parts.t, parts.q};
}

// The key times of one node: the grid, or the source's own.
std::vector<TimeValue> key_times(const NodeCurves& curves, bool moves, bool turns, bool source_keys,
                                 const std::vector<TimeValue>& grid, TimeValue end, double start)
{
    if (!source_keys)
        return grid;
    std::set<TimeValue> own;
    auto add = [&](const source::Curve* curve, bool used)
    {
        for (size_t k = 0; used && k < curve->times.size(); ++k)
            own.insert(std::clamp(to_ticks(curve->times[k] - start), TimeValue(0), end));
    };
    add(curves.translation, moves);
    add(curves.rotation, turns);
    return {own.begin(), own.end()};
}

// The source's evaluation of the whole scene at the times a node of another FBX inherit type
// is keyed (its local transform depends on its parent's scale), each time made once.
class OtherInheritance
{
public:
    OtherInheritance(const source::Description& description, int clip)
        : description_(description), clip_(clip)
    {
    }

    // The node's local parts at seconds of the file's clock.
    void parts(int node, double seconds, source::Vec3& p, source::Quat& q, source::Vec3& s)
    {
        const double after_start = seconds - description_.clips[size_t(clip_)].start;
        auto found = poses_.find(after_start);
        if (found == poses_.end())
            found = poses_.emplace(after_start, source::Pose(description_, clip_, after_start)).first;
        AffineParts parts;
        decomp_affine(to_matrix3(found->second.local(node)), &parts);
        p = {parts.t.x, parts.t.y, parts.t.z};
        q = {parts.q.x, parts.q.y, parts.q.z, parts.q.w};
        s = {parts.k.x * parts.f, parts.k.y * parts.f, parts.k.z * parts.f};
    }

private:
    const source::Description& description_;
    int clip_;
    std::map<double, source::Pose> poses_;
};

struct ClipLists
{
    std::vector<std::string> scaled;
    std::vector<std::string> pinned;
};

// What one node's keys are made from: the curves of the parts it animates (none for a bone
// keyed for the motion above it alone, which holds its rest).
struct NodeKeys
{
    const NodeCurves* curves = nullptr;
    bool moves = false;
    bool turns = false;
};

// The parts a node animates and the times it is keyed at (none where the host holds it still).
void plan_node(const NodeCurves& curves, const source::Node& node, const HostNodes& host, bool source_keys,
               const std::vector<TimeValue>& grid, TimeValue end, double start, ClipLists& lists,
               NodeKeys& keys, std::vector<TimeValue>& times)
{
    const size_t at = size_t(curves.node);
    if (host.pinned[at])
    {
        lists.pinned.push_back(node.name);
        return;
    }
    keys.curves = &curves;
    keys.moves = curves.translation && leaves_rest(*curves.translation, node.translation);
    keys.turns = curves.rotation && leaves_rest(*curves.rotation, node.rotation);
    if (curves.scale && leaves_rest(*curves.scale, node.scale, 1e-4f))
        lists.scaled.push_back(node.name);
    if (keys.moves || keys.turns)
        times = key_times(curves, keys.moves, keys.turns, source_keys, grid, end, start);
}

// Makes room for the node's keys, so that baking them allocates nothing, and drops the cached
// transforms of the node and its descendants: the part of a node's bake that touches more than
// its own keys. Returns the controller the keys go to.
TransformController* prepare_node(const NodeKeys& keys, SceneNode& node, bool corrected, size_t times)
{
    TransformController* controller = node.edit_controller();
    // A node held at rest gets position keys only (see bake_node).
    const bool at_rest = !keys.moves && !keys.turns;
    const bool key_position = at_rest || keys.moves || corrected;
    const bool key_rotation = !at_rest && (keys.turns || corrected);
    if (key_position)
        controller->position()->reserve_keys(controller->position()->keys().size() + times);
    if (key_rotation)
        controller->rotation()->reserve_keys(controller->rotation()->keys().size() + times);
    return controller;
}

void bake_node(const NodeKeys& keys, size_t at, const source::Node& node, const ImportedNode& entry,
               const HostNodes& host, const AxisConversion& axes, const std::vector<TimeValue>& times,
               double start, TransformController* controller, OtherInheritance& other_inheritance)
{
    if (!keys.moves && !keys.turns)
    {
        // Any key makes a key time for the exporter; the rest position is the node's own.
        for (TimeValue t : times)
            controller->position()->add_key(t, host.node[at]->rest_position());
        return;
    }
    const NodeCurves& curves = *keys.curves;
    const bool corrected = !host.correction[at].IsIdentity();
    const bool key_position = keys.moves || corrected;
    const bool key_rotation = keys.turns || corrected;
    CurveCursor translation, rotation, scale; // the times increase
    for (TimeValue t : times)
    {
        const double seconds = start + double(t) / TIME_TICKSPERSEC;
        source::Vec3 p =
            keys.moves ? sample_vector(*curves.translation, seconds, &translation) : node.translation;
        source::Quat q = keys.turns ? sample_rotation(*curves.rotation, seconds, &rotation) : node.rotation;
        source::Vec3 s = curves.scale ? sample_vector(*curves.scale, seconds, &scale) : node.scale;
        if (node.inherit != source::Inherit::normal)
            other_inheritance.parts(curves.node, seconds, p, q, s);
        const RigidParts parts = corrected ? corrected_parts(s, q, p, entry, host.correction[at], axes)
                                           : rigid_parts(s, q, p, entry, axes);
        if (key_position)
            controller->position()->add_key(t, parts.position);
        if (key_rotation)
            controller->rotation()->add_key(t, parts.rotation);
    }
}

// Below this many keys in all a clip is baked on the calling thread: a key bakes in about a
// twentieth of a microsecond, and below some two milliseconds of work starting and waking
// threads costs more processor time than they save.
constexpr size_t kParallelBakeKeys = 32768;

// Bakes the keys of every node in baked. Each node's keys depend on its own curves alone, so
// nodes are baked on several threads when there is enough work, after everything that
// allocates or reaches other nodes is done here. A clip with a node of another inherit type
// is baked here alone: its poses are made once for all nodes, in one shared map.
void bake_nodes(const std::vector<size_t>& baked, const std::vector<NodeKeys>& keys,
                const std::vector<std::vector<TimeValue>>& times, const source::Description& description,
                const NodeTable& table, const HostNodes& host, const AxisConversion& axes, double start,
                int threads, OtherInheritance& other_inheritance)
{
    std::vector<TransformController*> controllers(baked.size());
    size_t total = 0;
    bool shared_poses = false;
    for (size_t i = 0; i < baked.size(); ++i)
    {
        const size_t at = baked[i];
        controllers[i] =
            prepare_node(keys[at], *host.node[at], !host.correction[at].IsIdentity(), times[at].size());
        total += times[at].size();
        shared_poses |=
            (keys[at].moves || keys[at].turns) && description.nodes[at].inherit != source::Inherit::normal;
    }
    // Automatic: the threads the host lent for the run (--threads), else a few of the bake's own.
    platform::WorkerPool* lent = threads < 0 ? platform::lent_pool() : nullptr;
    if (shared_poses || (threads < 0 && total < kParallelBakeKeys))
        threads = 0;
    else if (threads < 0 && !lent)
        threads = int(std::min<size_t>(platform::spare_processors(platform::default_spare_threads), baked.size() - 1));
    std::optional<platform::WorkerPool> own;
    if (threads >= 0)
        own.emplace(unsigned(threads));
    auto bake = [&](size_t i)
    {
        const size_t at = baked[i];
        bake_node(keys[at], at, description.nodes[at], table.nodes()[at], host, axes, times[at], start,
                  controllers[i], other_inheritance);
    };
    run_parts(own ? &*own : lent, baked.size(), bake);
}

// The part of a clip an export takes, in the file's clock: all of it, or --range within it.
struct ClipSpan
{
    double start = 0;
    double end = 0;
};

std::string seconds_text(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g s", seconds);
    return text;
}

ClipSpan clip_span(const source::Description& description, const source::Clip& clip,
                   const ImportOptions& options, ImportReport& report)
{
    if (!options.has_range)
        return {clip.start, clip.end};
    const double length = clip.end - clip.start;
    const std::string range = "--range " + seconds_text(options.range_start) + " to " +
                              seconds_text(options.range_end) + ": clip '" + clip.name + "'";
    if (options.range_start >= length)
        throw SceneError(description.path + ": " + range + " is " + source_length_text(length) +
                         "; the range starts after its end");
    if (options.range_end > length)
        report.clip_warnings.push_back(range + " is " + source_length_text(length) +
                                       "; the range is cut there, exported as " +
                                       exported_range_text(exported_steps(length - options.range_start)));
    return {clip.start + options.range_start, clip.start + std::min(options.range_end, length)};
}

} // namespace

void describe_clips(const source::Description& description, int chosen, ImportReport& report)
{
    report.chosen_clip = chosen;
    for (const source::Clip& clip : description.clips)
    {
        ClipSummary summary;
        summary.name = clip.name;
        summary.seconds = clip.end - clip.start;
        summary.start = clip.start;
        summary.end = clip.end;
        std::set<int> nodes;
        for (const source::Curve& curve : clip.curves)
        {
            summary.source_keys += curve.times.size();
            nodes.insert(curve.node);
        }
        summary.channels = nodes.size();
        report.clips.push_back(summary);
    }
}

void import_clip(const source::Description& description, int index, const NodeTable& table,
                 const HostNodes& host, const std::vector<std::vector<int>>& mesh_bones,
                 const AxisConversion& axes, const ImportOptions& options, Scene& scene, ImportReport& report)
{
    if (index < 0)
    {
        scene.set_animation_range(0, 0);
        return;
    }
    const source::Clip& clip = description.clips[size_t(index)];
    const ClipSpan span = clip_span(description, clip, options, report);
    // A modelling host's range is whole frames: the clip's end is rounded up to the exporter's
    // grid, so that every bone, moved or not, gets keys at both ends and the engine, which
    // takes a clip's length from the root's keys, plays it for as long as the source. Past its
    // last key a curve holds its last value.
    const TimeValue end = exported_range_ticks(span.end - span.start);
    scene.set_animation_range(0, end);
    const std::string clip_name = "clip '" + clip.name + "'";
    report.notes.push_back(clip_name + (options.source_keys
                                            ? ": the source's own key times kept"
                                            : ": baked at every 1/30 s from the source's curves"));
    report.keys_baked = options.bake_clip;

    std::vector<TimeValue> grid;
    for (TimeValue t = 0; t <= end; t += kGridStep)
        grid.push_back(t);

    const size_t count = table.nodes().size();
    const std::vector<NodeCurves> animated = curves_by_node(clip);
    OtherInheritance other_inheritance(description, index);
    ClipLists lists;
    std::vector<NodeKeys> keys(count);
    std::vector<std::vector<TimeValue>> times(count);
    for (const NodeCurves& curves : animated)
    {
        const size_t at = size_t(curves.node);
        plan_node(curves, description.nodes[at], host, options.source_keys, grid, end, span.start, lists,
                  keys[at], times[at]);
    }
    times = carry_ancestor_motion(times, host.parent, mesh_bones);
    const bool still = std::all_of(times.begin(), times.end(), [](const auto& t) { return t.empty(); });
    std::vector<size_t> baked;
    for (size_t at = 0; at < count; ++at)
    {
        if (times[at].empty())
            continue;
        if (!options.bake_clip)
            report.planned_keys[host.node[at]] = std::move(times[at]);
        else
            baked.push_back(at);
    }
    bake_nodes(baked, keys, times, description, table, host, axes, span.start, options.bake_threads,
               other_inheritance);

    if (!lists.scaled.empty())
        report.dropped.scaled_line = clip_name + ": animated scale is not exported: " + joined(lists.scaled);
    report.dropped.scaled_nodes = lists.scaled;
    if (still && (clip.dropped_channels > 0 || !lists.scaled.empty()))
        report.dropped.still_clips.push_back(clip.name);
    if (!lists.pinned.empty())
        report.clip_warnings.push_back(
            clip_name + ": motion of skinned mesh nodes not used (their meshes follow their bones): " +
            joined(lists.pinned));
}
