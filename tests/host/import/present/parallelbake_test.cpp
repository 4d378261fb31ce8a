// Baking a clip and filling the grid of world transforms on several threads give the very
// bits the calling thread alone gives: keys, and world transforms at every grid time of a
// range, leaves and a node without keys included.
#include "host/import/present/importscene.h"
#include "host/scene/gridfill.h"
#include "platform/workers.h"
#include "support/sourcebuild.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{

using source_build::node;

// Root > Spine > (ArmL, ArmR > HandR), and Still under Root, which the clip leaves alone.
// Every moving node wanders on curves of its own over 12 s, ending between grid times.
source::Description branching_clip()
{
    source::Description d;
    d.path = "branching.glb";
    d.format = source::Format::gltf;
    d.up = source::Up::z;
    d.nodes = {node("Root", -1, {}),        node("Spine", 0, {0, 0, 1}),  node("ArmL", 1, {1, 0, 0}),
               node("ArmR", 1, {-1, 0, 0}), node("HandR", 3, {-1, 0, 0}), node("Still", 0, {0, 2, 0})};
    source::Clip clip;
    clip.name = "Wander";
    clip.end = 12.01;
    for (int target = 0; target < 5; ++target)
    {
        source::Curve move, turn;
        move.node = turn.node = target;
        move.path = source::Path::translation;
        turn.path = source::Path::rotation;
        for (int k = 0; k <= 97; ++k)
        {
            const float t = float(k) * 0.1238f, a = 0.37f * float(k + target);
            move.times.push_back(t);
            turn.times.push_back(t);
            move.values.insert(move.values.end(), {std::sin(a), std::cos(1.3f * a), 0.1f * float(target)});
            const float half = 0.5f * std::sin(0.7f * a), c = std::cos(half), s = std::sin(half);
            turn.values.insert(turn.values.end(), {s * 0.6f, s * 0.8f, 0, c});
        }
        clip.curves.push_back(move);
        clip.curves.push_back(turn);
    }
    d.clips.push_back(clip);
    return d;
}

std::unique_ptr<Scene> baked_on(int threads)
{
    ImportOptions options;
    options.bake_threads = threads;
    ImportReport report;
    return present_scene(branching_clip(), options, report);
}

template <class Key> bool same_keys(const std::vector<Key>& a, const std::vector<Key>& b)
{
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Key)) == 0);
}

bool same_bits(const Matrix3& a, const Matrix3& b)
{
    return std::memcmp(&a, &b, sizeof(Matrix3)) == 0;
}

TEST(ParallelBake, KeysAndFilledWorldTransformsEqualTheSerialOnes)
{
    auto parallel = baked_on(3);
    auto serial = baked_on(0);
    ASSERT_EQ(parallel->node_count(), serial->node_count());
    for (size_t n = 0; n < serial->node_count(); ++n)
    {
        const TransformController* p = parallel->node(n).controller();
        const TransformController* s = serial->node(n).controller();
        ASSERT_TRUE(p && s);
        EXPECT_TRUE(same_keys(p->position()->keys(), s->position()->keys())) << serial->node(n).name();
        EXPECT_TRUE(same_keys(p->rotation()->keys(), s->rotation()->keys())) << serial->node(n).name();
    }
    ASSERT_GT(serial->node(0).controller()->rotation()->keys().size(), 300u);

    // The imported range, one ending between grid times, one starting between them.
    const Interval ranges[] = {serial->GetAnimRange(), Interval(0, 1000), Interval(330, 1930)};
    for (const Interval& range : ranges)
    {
        parallel->set_animation_range(range.Start(), range.End());
        platform::WorkerPool pool(3);
        GridFillLimits always_shared;
        always_shared.parallel_from = 0;
        ASSERT_TRUE(fill_grid_world_transforms(*parallel, &pool, always_shared));
        for (TimeValue t = range.Start() / 160 * 160; t <= range.End() + 160; t += 80)
            for (size_t n = 0; n < serial->node_count(); ++n)
                EXPECT_TRUE(same_bits(parallel->node(n).GetNodeTM(t), serial->node(n).GetNodeTM(t)))
                    << serial->node(n).name() << " at " << t;
    }
}

TEST(ParallelBake, AFillPastTheMemoryCapLeavesTheLazyCache)
{
    auto scene = baked_on(0);
    GridFillLimits small;
    small.memory_cap = 1024;
    EXPECT_FALSE(fill_grid_world_transforms(*scene, nullptr, small));
    const Matrix3 direct = scene->node(4).evaluate_world_tm(800);
    EXPECT_TRUE(same_bits(scene->node(4).GetNodeTM(800), direct));
}

} // namespace
