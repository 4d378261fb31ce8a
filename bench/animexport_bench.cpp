// Sampling 128 bones over 60 seconds of animation (288,000 ticks, 1,801 grid times), built in
// memory through the host's scene model.
//   cmake --preset bench && cmake --build --preset bench && build/bench/bin/animexport_bench
//
// BM_SampleAnimation/<chain>/<keys every>: the bones hang in chains of <chain> bones (1: all
// under the scene root; 128: one chain, the deepest bone 128 levels down), each with position
// and rotation keys every <keys every> ticks (160: a key at every grid time). The scene's world
// transforms are dropped before every iteration, so each iteration evaluates them afresh. If
// the sampler re-evaluated a bone's whole ancestor chain for every query, the one-chain case
// would cost about 64 times the flat one; with the scene model's cache per node and time it
// costs the same.
//
// BM_SampleIntoSmallStream: the same dense case into a stream that starts at 1 KiB and grows
// 1 KiB at a time, as the stream did before it was sized from the range.
//
// BM_LoadAnimation/<keys every>: the animation manager loading the file of the chains-of-32
// case from disk (mapping, one walk, the AnimObj tree), a new manager each time.
#include "basic/chunkstream.h"
#include "basic/str.h"
#include "host/scene/scene.h"
#include "hostsdk/sdk.h"
#include "quorvexport/animsampler.h"
#include "quorvexport/exportmesh.h"
#include "vornak/animmgr.h"
#include "vornak/animobj.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

namespace
{

constexpr int bone_count = 128;
constexpr TimeValue sixty_seconds = 60 * 4800;

struct Skeleton
{
    Scene scene;
    ExportMesh mesh;

    Skeleton(int chain, TimeValue key_every)
    {
        scene.set_animation_range(0, sixty_seconds);
        SceneNode* parent = nullptr;
        BoneRecord* parent_bone = nullptr;
        for (int b = 0; b < bone_count; ++b)
        {
            if (b % chain == 0)
            {
                parent = nullptr;
                parent_bone = nullptr;
            }
            char name[16];
            std::snprintf(name, sizeof name, "Bone%03d", b);
            SceneNode& node = scene.add_node(name, parent);
            node.set_rest_transform(Point3(0, 0, 1.5f), Quat(), Point3(1, 1, 1));
            auto controller = std::make_unique<TransformController>();
            for (TimeValue t = 0; t <= sixty_seconds; t += key_every)
            {
                const float phase = float(t) / 4800.0f + float(b);
                controller->position()->add_key(t, Point3(0.1f * std::sin(phase), 0, 1.5f));
                controller->rotation()->add_key(t, QFromAngAxis(0.3f * std::sin(phase), Point3(1, 0.2f, 0)));
            }
            node.set_controller(std::move(controller));

            BoneRecord* bone = new BoneRecord(&node, node.evaluate_world_tm(0));
            mesh.bones.add(bone);
            if (parent_bone)
                parent_bone->add_child_sorted(bone, name);
            parent = &node;
            parent_bone = bone;
        }
        // Separate chains hang under the first bone's tree as one mesh would: link every
        // chain root under bone 0 so the whole skeleton is one tree.
        BoneRecord* root = mesh.bones.data()[0];
        for (int b = chain; b < bone_count; b += chain)
        {
            BoneRecord* chain_root = mesh.bones.data()[b];
            root->add_child_sorted(chain_root, chain_root->node->GetName());
        }
        mesh.root_bone = root;
    }

    void forget_transforms() { scene.root().set_rest_transform(Point3(), Quat(), Point3(1, 1, 1)); }
};

void sample(benchmark::State& state, ChunkStream& stream, Skeleton& skeleton, int32_t initial, int32_t growth)
{
    int64_t bytes = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        skeleton.forget_transforms();
        state.ResumeTiming();
        stream.open(initial, growth);
        stream.chunk_begin(0);
        skeleton.mesh.write_animation(stream, &skeleton.scene);
        stream.chunk_end();
        bytes = stream.size();
        benchmark::DoNotOptimize(stream.data());
    }
    state.counters["file_bytes"] = double(bytes);
    state.counters["bones"] = bone_count;
}

void BM_SampleAnimation(benchmark::State& state)
{
    Skeleton skeleton(int(state.range(0)), TimeValue(state.range(1)));
    ChunkStream stream;
    Array<ExportMesh*> meshes;
    meshes.add(&skeleton.mesh);
    const int32_t hint = animation_file_size_hint(meshes, &skeleton.scene);
    sample(state, stream, skeleton, hint, 1024);
}

void BM_SampleIntoSmallStream(benchmark::State& state)
{
    Skeleton skeleton(32, 160);
    ChunkStream stream;
    sample(state, stream, skeleton, 1024, 1024);
}

void BM_LoadAnimation(benchmark::State& state)
{
    Skeleton skeleton(32, TimeValue(state.range(0)));
    ChunkStream stream;
    stream.open(1024, 1024 * 1024);
    stream.chunk_begin(0);
    skeleton.mesh.write_animation(stream, &skeleton.scene);
    stream.chunk_end();
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("animexport_bench_" + std::to_string(state.range(0)) + ".vna");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(stream.data()), stream.size());
    const String name(path.string().c_str());

    int keys = 0;
    for (auto _ : state)
    {
        AnimManager manager;
        const int slot = manager.add_animation(name, 1);
        if (manager.load(slot) != 0 || !manager.tree(slot))
        {
            state.SkipWithError("the file did not load");
            break;
        }
        keys = manager.tree(slot)->keys().count();
        benchmark::DoNotOptimize(manager.duration(slot));
    }
    std::filesystem::remove(path);
    state.counters["file_bytes"] = double(stream.size());
    state.counters["root_keys"] = keys;
    state.SetBytesProcessed(int64_t(state.iterations()) * stream.size());
}

} // namespace

BENCHMARK(BM_SampleAnimation)
    ->ArgsProduct({{1, 32, 128}, {160, 4800}})
    ->ArgNames({"chain", "keys_every"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SampleIntoSmallStream)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LoadAnimation)->ArgName("keys_every")->Arg(160)->Arg(4800)->Unit(benchmark::kMillisecond);
