#include "host/scene/keyreduce.h"

#include "host/scene/keybudget.h"
#include "host/scene/keychoice.h"
#include "host/scene/physique.h"
#include "host/scene/poolrun.h"
#include "host/scene/scene.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace
{

constexpr TimeValue kGridStep = 160;
// Below this many samples of reduced bones in all the keys are chosen on the calling thread:
// waking threads for every level of the tree would cost more than they save.
constexpr size_t kParallelSamples = 131072;

std::vector<PhysiqueModifier*> skins_of(Scene& scene)
{
    std::vector<PhysiqueModifier*> skins;
    for (size_t i = 0; i < scene.node_count(); ++i)
    {
        Object* object = scene.node(i).object();
        while (object && object->SuperClassID() == GEN_DERIVOB_CLASS_ID)
        {
            auto* derived = static_cast<IDerivedObject*>(object);
            for (int m = 0; m < derived->NumModifiers(); ++m)
                if (auto* skin = dynamic_cast<PhysiqueModifier*>(derived->GetModifier(m));
                    skin && skin->reach.measured)
                    skins.push_back(skin);
            object = derived->GetObjRef();
        }
    }
    return skins;
}

// True when the keys are exactly one per grid time from 0 to the last, or there are none.
template <class Controller> bool on_full_grid(const Controller* controller, size_t samples)
{
    if (!controller || controller->keys().empty())
        return true;
    const auto& keys = controller->keys();
    if (keys.size() != samples)
        return false;
    for (size_t j = 0; j < samples; ++j)
        if (keys[j].time != TimeValue(j) * kGridStep)
            return false;
    return true;
}

bool holds_full_bake(const SceneNode& node, size_t samples)
{
    const TransformController* c = node.controller();
    if (!c || (c->scale() && !c->scale()->keys().empty()))
        return false;
    const bool keyed = (c->position() && !c->position()->keys().empty()) ||
                       (c->rotation() && !c->rotation()->keys().empty());
    return keyed && on_full_grid(c->position(), samples) && on_full_grid(c->rotation(), samples);
}

// The node's local parts at every grid time, from its keys or its rest values, into `poses`
// (a thread's own, reused: fresh pages for every bone would cost more than the choice).
void grid_poses(const SceneNode& node, size_t samples, std::vector<LocalPose>& poses)
{
    poses.resize(samples);
    const TransformController* c = node.controller();
    const bool moves = c->position() && !c->position()->keys().empty();
    const bool turns = c->rotation() && !c->rotation()->keys().empty();
    for (size_t j = 0; j < samples; ++j)
    {
        const Point3 p = moves ? c->position()->keys()[j].value : node.rest_position();
        const Quat q = turns ? c->rotation()->keys()[j].value : node.rest_rotation();
        poses[j].position = {p.x, p.y, p.z};
        poses[j].rotation = {q.x, q.y, q.z, q.w};
    }
}

void present_keys(SceneNode& node, const KeyChoice& choice)
{
    TransformController* c = node.edit_controller();
    if (c->position() && !c->position()->keys().empty())
    {
        std::vector<PositionController::Key> keys;
        keys.reserve(choice.grid.size());
        for (size_t k = 0; k < choice.grid.size(); ++k)
        {
            const Vec3d& p = choice.poses[k].position;
            keys.push_back(
                {TimeValue(choice.grid[k]) * kGridStep, Point3(float(p[0]), float(p[1]), float(p[2]))});
        }
        c->position()->set_keys(std::move(keys));
    }
    if (c->rotation() && !c->rotation()->keys().empty())
    {
        std::vector<RotationController::Key> keys;
        keys.reserve(choice.grid.size());
        for (size_t k = 0; k < choice.grid.size(); ++k)
        {
            const Quat4d& q = choice.poses[k].rotation;
            Quat rotation{float(q[0]), float(q[1]), float(q[2]), float(q[3])};
            rotation.Normalize();
            keys.push_back({TimeValue(choice.grid[k]) * kGridStep, rotation});
        }
        c->rotation()->set_keys(std::move(keys));
    }
}

// The scene's nodes, its root first and parents before their children, as the budget sees
// them: which are a skin's bones, which hold the full bake, and which of those are reduced.
struct BakedTree
{
    std::vector<SceneNode*> nodes;
    std::vector<BudgetNode> tree;
    std::vector<bool> bone; // bound by a skin with a measured reach
    std::vector<bool> full; // its position or rotation keyed at every grid time, no scale keys
};

BakedTree baked_tree(Scene& scene, size_t samples)
{
    BakedTree baked;
    // Parents come before their children: a node is added under a parent that exists.
    std::vector<SceneNode*>& nodes = baked.nodes;
    nodes.push_back(&scene.root());
    for (size_t i = 0; i < scene.node_count(); ++i)
        nodes.push_back(&scene.node(i));
    std::unordered_map<const SceneNode*, int> index;
    for (size_t n = 0; n < nodes.size(); ++n)
        index.emplace(nodes[n], int(n));

    std::vector<BudgetNode>& tree = baked.tree;
    tree.resize(nodes.size());
    std::vector<bool>& bone = baked.bone;
    bone.assign(nodes.size(), false);
    std::vector<bool> root_bone(nodes.size(), false), above_root(nodes.size(), false);
    for (size_t n = 0; n < nodes.size(); ++n)
        tree[n].parent = nodes[n]->parent() ? index.at(nodes[n]->parent()) : -1;
    for (PhysiqueModifier* skin : skins_of(scene))
        for (size_t n = 1; n < nodes.size(); ++n)
        {
            if (!skin->has_bind(nodes[n]))
                continue;
            bone[n] = true;
            if (auto at = skin->reach.farthest.find(nodes[n]); at != skin->reach.farthest.end())
                tree[n].own_reach = std::max(tree[n].own_reach, at->second);
            if (skin->has_bind(nodes[n]->parent()))
                continue;
            // A skeleton's root: its keys hold the world transform of every node above it.
            root_bone[n] = true;
            for (int up = tree[n].parent; up >= 0; up = tree[size_t(up)].parent)
                above_root[size_t(up)] = true;
        }

    std::vector<bool>& full = baked.full;
    full.assign(nodes.size(), false);
    for (size_t n = 1; n < nodes.size(); ++n)
    {
        full[n] = holds_full_bake(*nodes[n], samples);
        tree[n].reduced = full[n] && bone[n] && !root_bone[n] && !above_root[n];
        const TransformController* c = nodes[n]->controller();
        double offset = 0;
        if (c && c->position() && !c->position()->keys().empty())
            for (const auto& key : c->position()->keys())
                offset = std::max(offset, double(key.value.Length()));
        tree[n].max_offset = std::max(offset, double(nodes[n]->rest_position().Length()));
    }

    return baked;
}

} // namespace

double measured_height(Scene& scene)
{
    double low = 0, high = 0;
    bool any = false;
    for (PhysiqueModifier* skin : skins_of(scene))
    {
        if (skin->reach.high_z < skin->reach.low_z)
            continue;
        low = any ? std::min(low, skin->reach.low_z) : skin->reach.low_z;
        high = any ? std::max(high, skin->reach.high_z) : skin->reach.high_z;
        any = true;
    }
    return any ? high - low : 0.0;
}

KeyReduction reduce_baked_keys(Scene& scene, double max_error)
{
    KeyReduction result;
    result.stated = max_error;
    const Interval range = scene.GetAnimRange();
    if (range.Start() != 0 || range.End() < 0 || range.End() % kGridStep != 0)
        return result;
    const size_t samples = size_t(range.End() / kGridStep) + 1;

    const BakedTree baked = baked_tree(scene, samples);
    const std::vector<SceneNode*>& nodes = baked.nodes;
    const std::vector<BudgetNode>& tree = baked.tree;
    const std::vector<bool>& bone = baked.bone;
    const std::vector<bool>& full = baked.full;

    const std::vector<double> reach = dependent_reach(tree);
    const std::vector<int> depth = reduced_depth(tree);
    // What each node and its ancestors spend at every grid sample; a node that keeps its keys
    // spends its parent's (it adds nothing of its own), so it points at its parent's row.
    std::vector<std::vector<double>> spent(1, std::vector<double>(samples, 0.0));
    std::vector<size_t> row(nodes.size(), 0);
    // A node's budget waits for its parent's keys; the nodes of one level of the tree are
    // chosen together, on the pool's threads.
    std::vector<int> level(nodes.size(), 0);
    std::vector<std::vector<size_t>> levels(1), kept_as_baked(1);
    for (size_t n = 1; n < nodes.size(); ++n)
    {
        level[n] = level[size_t(tree[n].parent)] + 1;
        if (levels.size() <= size_t(level[n]))
            levels.resize(size_t(level[n]) + 1), kept_as_baked.resize(size_t(level[n]) + 1);
        if (bone[n] && full[n])
            result.total += samples;
        if (!tree[n].reduced)
            result.kept += bone[n] && full[n] ? samples : 0;
        (tree[n].reduced ? levels : kept_as_baked)[size_t(level[n])].push_back(n);
    }
    size_t reduced = 0;
    for (const std::vector<size_t>& at : levels)
        reduced += at.size();
    // The threads the host lent for the run, when there is enough work.
    platform::WorkerPool* pool = reduced * samples >= kParallelSamples ? platform::lent_pool() : nullptr;
    for (size_t l = 1; l < levels.size(); ++l)
    {
        for (size_t n : kept_as_baked[l])
            row[n] = row[size_t(tree[n].parent)];
        const std::vector<size_t>& at = levels[l];
        std::vector<KeyChoice> choices(at.size());
        auto choose = [&](size_t part)
        {
            const size_t n = at[part];
            const std::vector<double>& above = spent[row[size_t(tree[n].parent)]];
            thread_local std::vector<LocalPose> poses;
            thread_local std::vector<double> budget;
            grid_poses(*nodes[n], samples, poses);
            budget.resize(samples);
            for (size_t j = 0; j < samples; ++j)
                budget[j] = node_budget(max_error, above[j], depth[n]);
            const PlayedTrack played(poses);
            choices[part] = choose_keys(played, reach[n], budget);
        };
        run_parts(pool, choices.size(), choose);
        for (size_t i = 0; i < at.size(); ++i)
        {
            const size_t n = at[i];
            KeyChoice& choice = choices[i];
            const std::vector<double>& above = spent[row[size_t(tree[n].parent)]];
            for (size_t j = 0; j < samples; ++j)
                choice.errors[j] += above[j];
            row[n] = spent.size();
            spent.push_back(std::move(choice.errors));
            result.kept += choice.grid.size();
            present_keys(*nodes[n], choice);
        }
    }
    for (size_t n = 1; n < nodes.size(); ++n)
        if (bone[n])
            for (double e : spent[row[n]])
                result.worst = std::max(result.worst, e);
    return result;
}
