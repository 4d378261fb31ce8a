// Sampling one bone's motion into its key list, and its child bones' after it.
#include "quorvexport/animsampler.h"

#include "basic/chunkstream.h"
#include "basic/str.h"
#include "hostsdk/control.h"
#include "hostsdk/decomp.h"
#include "hostsdk/hostservices.h"
#include "hostsdk/inode.h"
#include "hostsdk/interface.h"
#include "platform/messagebox.h"
#include "platform/workers.h"
#include "quorvexport/exportmesh.h"
#include "quorvexport/exportmessage.h"
#include "quorvexport/exportstate.h"
#include "quorvexport/payloadwriter.h"
#include "quorvexport/sampledkey.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

namespace
{

// The usual step: 4800 ticks a second sampled 30 times a second.
constexpr int32_t default_sample_step = TIME_TICKSPERSEC / 30;
// Position, rotation and scale keys all count.
constexpr unsigned int any_key = KEYAT_POSITION | KEYAT_ROTATION | KEYAT_SCALE;

constexpr int32_t key_record_bytes = 36;

void show_missing_controller(INode* node)
{
    String text("No Controller in:");
    text.append(node_name(node));
    platform::message_box(nullptr, text.chars(), "Error", platform::mb::ok);
}

// The key rule of one node. Its three sub-controllers (the special-case node's standing in for a
// missing one, when it is set) are looked up once: the rule asks them at every grid time of
// the range, and a node's controllers stay as they are while an export runs.
class KeyRule
{
public:
    explicit KeyRule(INode* node) : node_(node)
    {
        for (int kind = subcontroller_position; kind <= subcontroller_scale; ++kind)
        {
            Control* control = get_transform_subcontroller(kind, node);
            if (!control && special_case_node)
                control = get_transform_subcontroller(kind, special_case_node);
            controls_[kind - subcontroller_position] = control;
        }
    }

    // Whether grid time t is a key. A missing sub-controller shows the message, sets *shown
    // and makes t no key.
    bool is_key_time(TimeValue t, TimeValue start, TimeValue end, bool* shown) const
    {
        for (Control* control : controls_)
        {
            if (!control)
            {
                show_missing_controller(node_);
                *shown = true;
                return false;
            }
            if (t == start || t == end || control->IsKeyAtTime(t, any_key))
                return true;
        }
        return false;
    }

private:
    INode* node_;
    Control* controls_[subcontroller_scale - subcontroller_position + 1];
};

// The grid of the range. The time runs in 64 bits so that a range ending near the largest
// tick value still ends instead of wrapping round.
class Grid
{
public:
    Grid(Interval range, int32_t step) : start_(range.Start()), end_(range.End()), step_(step) {}
    TimeValue start() const { return start_; }
    TimeValue end() const { return end_; }
    int32_t step() const { return step_; }
    // How many grid times the range holds (0 for a range that ends before it starts).
    int64_t size() const { return end_ < start_ ? 0 : (int64_t(end_) - start_) / step_ + 1; }
    TimeValue at(int64_t i) const { return TimeValue(start_ + i * step_); }

private:
    TimeValue start_;
    TimeValue end_;
    int32_t step_;
};

// Room for count values that are written before they are read, not made first: zeroing a
// key list's inputs, or a parent's inverses at every grid time of which a few are asked,
// cost as much as the work.
template <class T> class RawArray
{
public:
    RawArray() = default;
    explicit RawArray(int64_t count) { make(count); }
    ~RawArray() { std::free(values_); }
    RawArray(const RawArray&) = delete;
    RawArray& operator=(const RawArray&) = delete;

    // False (and no room) when there is no memory; no room either for a count of 0.
    bool make(int64_t count)
    {
        std::free(values_);
        values_ = count > 0 ? static_cast<T*>(std::malloc(sizeof(T) * size_t(count))) : nullptr;
        return values_ != nullptr;
    }
    void clear() { make(0); }
    T* values() const { return values_; }
    T& operator[](int64_t i) const { return values_[i]; }

private:
    T* values_ = nullptr;
};

// The inverse of a bone's world transform at each grid time, for its child bones: each child's
// key at t needs it, and with several children it is made once per time instead of once per
// child. Made as the first child asks for a time; empty (every child makes its own) for a
// bone with one child, or when there is no memory for it.
class InverseWorlds
{
public:
    InverseWorlds(const BoneRecord* bone, int64_t grid_size)
    {
        int children = 0;
        for (const BoneRecord* child = bone->first_child; child; child = child->next_sibling)
            ++children;
        if (children < 2 || !bone->node || grid_size <= 0 || grid_size > max_steps)
            return;
        known_.reset(new (std::nothrow) bool[size_t(grid_size)]());
        if (!inverses_.make(grid_size) || !known_)
            inverses_.clear(), known_.reset();
        node_ = bone->node;
    }

    // The table by grid step, for keys_from to fill and use; false when there is none for node.
    bool table(INode* node, Matrix3** inverses, bool** known)
    {
        if (!known_ || node != node_)
            return false;
        *inverses = inverses_.values();
        *known = known_.get();
        return true;
    }

    // Inverse(node->GetNodeTM(t)) for the node of the bone, t the grid time of step g.
    Matrix3 at(INode* node, int64_t g, TimeValue t)
    {
        if (!known_ || node != node_)
            return Inverse(node->GetNodeTM(t));
        if (!known_[g])
        {
            inverses_[g] = Inverse(node->GetNodeTM(t));
            known_[g] = true;
        }
        return inverses_[g];
    }

private:
    // About half an hour at 30 a second: 3.4 MB for each branching bone on the way down.
    static constexpr int64_t max_steps = int64_t(1) << 16;
    INode* node_ = nullptr;
    RawArray<Matrix3> inverses_; // written where known_ is set
    std::unique_ptr<bool[]> known_;
};

} // namespace

Control* get_transform_subcontroller(int kind, INode* node)
{
    Control* transform = node ? node->GetTMController() : nullptr;
    if (!transform)
        return nullptr;
    switch (kind)
    {
    case subcontroller_position:
        return transform->GetPositionController();
    case subcontroller_rotation:
        return transform->GetRotationController();
    case subcontroller_scale:
        return transform->GetScaleController();
    default:
        return transform;
    }
}

int32_t animation_sample_step()
{
    const int64_t step = int64_t(GetTicksPerFrame()) * GetFrameRate() / 30;
    return step > 0 && step <= INT32_MAX ? int32_t(step) : default_sample_step;
}

int animation_root_chunks(const Array<ExportMesh*>& meshes)
{
    int chunks = 0;
    for (int m = 0; m < meshes.count(); ++m)
        chunks += meshes.data()[m]->root_bone ? 1 : 0;
    return chunks;
}

int32_t animation_file_size_hint(const Array<ExportMesh*>& meshes, Interface* host)
{
    const Grid grid(host ? host->GetAnimRange() : Interval(), animation_sample_step());
    int64_t bytes = 8;
    for (int m = 0; m < meshes.count(); ++m)
        bytes += int64_t(meshes.data()[m]->bones.count()) * (8 + 8 + 4 + key_record_bytes * grid.size());
    const int64_t limit = int64_t(1) << 30;
    return bytes < 1024 ? 1024 : int32_t(bytes < limit ? bytes : limit);
}

namespace
{

// What the host gives for the bone's key at time t: its node's world transform, and the
// inverse of its bone parent's (the parent in the bone tree, which need not be the node's
// parent in the scene), which is left alone for a root.
struct KeyInputs
{
    Matrix3 world;
    Matrix3 parent_inverse;
};

bool has_parent_node(const BoneRecord* bone)
{
    return bone->parent && bone->parent->node;
}

KeyInputs key_inputs(const BoneRecord* bone, int64_t g, TimeValue t, InverseWorlds& parent_inverses)
{
    KeyInputs inputs;
    inputs.world = bone->node ? bone->node->GetNodeTM(t) : Matrix3(1);
    if (has_parent_node(bone))
        inputs.parent_inverse = parent_inverses.at(bone->parent->node, g, t);
    return inputs;
}

// The bone's key at time t: its transform relative to its bone parent's, from its bind pose.
SampledKey sample_key(const BoneRecord* bone, int64_t g, TimeValue t, const Matrix3& from_bind_local,
                      InverseWorlds& parent_inverses)
{
    const KeyInputs inputs = key_inputs(bone, g, t, parent_inverses);
    return key_from(inputs.world, has_parent_node(bone) ? &inputs.parent_inverse : nullptr, from_bind_local);
}

// Below this many keys a bone's keys are made on the exporter's thread alone: a key's
// arithmetic is a fraction of a microsecond, and waking a sleeping thread for a run and
// handing it the keys' inputs costs tens, so a shorter list takes more processor time shared
// than alone (and gains little time).
constexpr int parallel_keys = 4096;


// The keys at the given times: the host asked for each on this thread first, the arithmetic
// shared with the pool's threads; the same keys sample_key makes one at a time. False
// (nothing made) when there is no memory for the host's answers.
bool sample_keys_together(const BoneRecord* bone, const TimeValue* times, int count, const Grid& grid,
                          const Matrix3& from_bind_local, InverseWorlds& parent_inverses, platform::WorkerPool& pool,
                          SampledKey* keys)
{
    INode* parent = has_parent_node(bone) ? bone->parent->node : nullptr;
    RawArray<Matrix3> worlds(count);
    RawArray<Matrix3> parent_worlds(parent ? count : 0);
    if (!worlds.values() || (parent && !parent_worlds.values()))
        return false;
    for (int i = 0; i < count; ++i)
    {
        worlds[i] = bone->node ? bone->node->GetNodeTM(times[i]) : Matrix3(1);
        if (parent)
            parent_worlds[i] = parent->GetNodeTM(times[i]);
    }
    // The parent's inverses, when its children share them, by the steps of these keys.
    ParentInverses shared{};
    RawArray<int64_t> steps;
    if (parent && parent_inverses.table(parent, &shared.inverses, &shared.known))
    {
        if (!steps.make(count))
            return false;
        for (int i = 0; i < count; ++i)
            steps[i] = (int64_t(times[i]) - grid.start()) / grid.step();
        shared.steps = steps.values();
    }
    keys_from(pool, worlds.values(), parent_worlds.values(), size_t(count), from_bind_local, keys,
              shared.steps ? &shared : nullptr);
    return true;
}

void write_keys(ChunkStream& stream, const Array<SampledKey>& keys)
{
    PayloadWriter out(stream);
    out.i32(keys.count());
    for (int i = 0; i < keys.count(); ++i)
    {
        const SampledKey& key = keys.data()[i];
        const float record[key_record_bytes / 4] = {
            key.duration,       key.rotation[0],    key.rotation[1],    key.rotation[2], key.rotation[3],
            key.translation[0], key.translation[1], key.translation[2], key.rotation[0],
        };
        out.f32s(record, key_record_bytes / 4);
    }
}

// The first pass of a key list: the key times the rule picks from the grid, and the duration
// list, entry i the seconds from key i to key i + 1 (the last one grid step). False when memory
// ran out for a duration; times_kept false when it ran out for a time.
bool list_key_times(const Grid& grid, const KeyRule& rule, Array<float>& durations,
                    Array<TimeValue>& key_times, bool& shown, bool& times_kept)
{
    bool out_of_memory = false;
    TimeValue previous = 0;
    for (int64_t g = 0; g < grid.size(); ++g)
    {
        const TimeValue t = grid.at(g);
        if (!rule.is_key_time(t, grid.start(), grid.end(), &shown))
            continue;
        if (t != grid.start())
            out_of_memory |= durations.add(float(double(int64_t(t) - previous) / TIME_TICKSPERSEC)) < 0;
        times_kept &= key_times.add(t) >= 0;
        previous = t;
    }
    out_of_memory |= durations.add(float(double(grid.step()) / TIME_TICKSPERSEC)) < 0;
    return !out_of_memory;
}

// The bone's chunk 7. Returns 0, or 1 when its keys could not be held in memory (the chunk then
// holds the keys that could).
int write_key_list(ChunkStream& stream, BoneRecord* bone, Interface* host, InverseWorlds& parent_inverses,
                   platform::WorkerPool* pool)
{
    INode* node = bone->node;
    stream.chunk_begin(7);

    // Without a host there is no range: the bone gets an empty key list.
    const Grid grid(host ? host->GetAnimRange() : Interval(0, -1), animation_sample_step());

    // The bind transform relative to the parent bone's: the mesh file stores the same product.
    Matrix3 bind_local = bone->bind_tm;
    if (bone->parent)
        bind_local = bone->bind_tm * Inverse(bone->parent->bind_tm);
    const Matrix3 from_bind_local = Inverse(bind_local);

    // Room for a key at every grid time up to about half an hour, so that a long clip is not
    // copied as its keys grow; a longer range grows from there as before.
    const int room = int(std::min<int64_t>(grid.size() + 1, int64_t(1) << 16));

    // First pass: the duration list, entry i the seconds from key i to key i + 1, and the key
    // times themselves.
    Array<float> durations;
    durations.init(room, -1);
    Array<TimeValue> key_times;
    key_times.init(room, -1);
    bool shown = false;
    bool times_kept = true;
    const KeyRule rule(node);
    const float last_duration = float(double(grid.step()) / TIME_TICKSPERSEC);
    bool out_of_memory = !list_key_times(grid, rule, durations, key_times, shown, times_kept);

    // Second pass: the keys, by the same rule. The host answers the rule alike each time it is
    // asked, so the first pass's times are the second's; only a pass that showed messages runs
    // again, to show them again. The count is written once the keys are gathered, so it always
    // equals the records that follow.
    Array<SampledKey> keys;
    keys.init(room, -1);
    const bool replay = times_kept && !shown;
    RawArray<SampledKey> made(replay && pool && pool->threads() > 0 && key_times.count() >= parallel_keys
                                  ? key_times.count()
                                  : 0);
    const bool together =
        made.values() && sample_keys_together(bone, key_times.data(), key_times.count(), grid, from_bind_local,
                                              parent_inverses, *pool, made.values());
    for (int i = 0; together && i < key_times.count(); ++i)
    {
        SampledKey key = made[i];
        key.duration = i < durations.count() ? durations.data()[i] : last_duration;
        out_of_memory |= keys.add(key) < 0;
    }
    const int64_t passes = together ? 0 : replay ? key_times.count() : grid.size();
    for (int64_t g = 0; g < passes; ++g)
    {
        const TimeValue t = replay ? key_times.data()[g] : grid.at(g);
        if (!replay && !rule.is_key_time(t, grid.start(), grid.end(), &shown))
            continue;
        SampledKey key =
            sample_key(bone, (int64_t(t) - grid.start()) / grid.step(), t, from_bind_local, parent_inverses);
        const int i = keys.count();
        key.duration = i < durations.count() ? durations.data()[i] : last_duration;
        out_of_memory |= keys.add(key) < 0;
    }

    write_keys(stream, keys);
    stream.chunk_end();

    if (!out_of_memory)
        return 0;
    export_message("bone \"%s\": not enough memory to hold its keys", node_name(node));
    return 1;
}

} // namespace

namespace
{

// The bone's chunk 7 and its children's chunks 8, parent_inverses holding the parent bone's
// inverse world transforms.
int write_bone_tree(ChunkStream& stream, BoneRecord* bone, Interface* host, InverseWorlds& parent_inverses,
                    platform::WorkerPool* pool)
{
    if (!children_fit_chunk(*bone))
        return 1;
    // The key list's working arrays are gone before the children are visited, so a deep
    // tree holds one bone's keys at a time.
    int status = write_key_list(stream, bone, host, parent_inverses, pool);
    const Grid grid(host ? host->GetAnimRange() : Interval(0, -1), animation_sample_step());
    InverseWorlds inverses(bone, grid.size());
    for (BoneRecord* child = bone->first_child; child && status == 0; child = child->next_sibling)
    {
        stream.chunk_begin(8);
        status = write_bone_tree(stream, child, host, inverses, pool);
        stream.chunk_end();
    }
    return status;
}

} // namespace

int ExportMesh::write_bone_animation(ChunkStream& stream, BoneRecord* bone, Interface* host)
{
    if (!bone)
        return 0;
    InverseWorlds none(bone, 0);
    // Threads for the arithmetic of long key lists; a short range would not pay for them.
    const Grid grid(host ? host->GetAnimRange() : Interval(0, -1), animation_sample_step());
    if (grid.size() < parallel_keys)
        return write_bone_tree(stream, bone, host, none, nullptr);
    if (platform::WorkerPool* lent = platform::lent_pool())
        return write_bone_tree(stream, bone, host, none, lent);
    platform::WorkerPool pool(platform::spare_processors(platform::default_spare_threads));
    return write_bone_tree(stream, bone, host, none, &pool);
}
