// What running the FBX reader supervised costs: the same read of a real character in this
// process, and in a child forked for it that sends a description of the same size back over
// a pipe (encoded, then decoded and checked here). The difference is the fork, the child's
// exit, the trip of the bytes and their checks.
// The file is ozz's skeleton.fbx from the shared test data (53 bones, 1,415 vertices, a
// 1,149-key clip), or the one QUORV_BENCH_SCENE names. Run the two in turn, for medians:
//   build/bench/bin/supervise_bench --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true
//       --benchmark_report_aggregates_only=true
#include "host/import/assimp/assimpimport.h"
#include "host/import/descriptionwire.h"
#include "host/import/supervise.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

std::string scene_path()
{
    if (const char* chosen = std::getenv("QUORV_BENCH_SCENE"))
        return chosen;
    return std::string(QUORV_TESTDATA_DIR) + "/ozz/pab/skeleton.fbx";
}

// A description the size of the character's: its bones, a skinned mesh of its vertex count,
// and a clip keying every bone's three parts at every key.
source::Description character_sized()
{
    source::Description d;
    d.path = scene_path();
    d.nodes.resize(54);
    for (size_t i = 1; i < d.nodes.size(); ++i)
        d.nodes[i].parent = static_cast<int>(i - 1);
    d.nodes[0].mesh = 0;
    d.nodes[0].skin = 0;
    source::Primitive p;
    p.positions.resize(1415);
    p.normals.resize(1415);
    p.uvs.resize(1415);
    p.indices.assign(3 * 2000, 0);
    p.influences = 4;
    p.joints.assign(4 * 1415, 0);
    p.weights.assign(4 * 1415, 0.25f);
    d.meshes = {source::Mesh{"body", {p}}};
    source::Skin skin;
    for (int j = 1; j < 54; ++j)
        skin.joints.push_back(j);
    skin.inverse_bind.resize(53);
    d.skins = {skin};
    source::Clip clip;
    for (int j = 1; j < 54; ++j)
        for (source::Path path : {source::Path::translation, source::Path::rotation, source::Path::scale})
        {
            source::Curve curve;
            curve.node = j;
            curve.path = path;
            curve.times.assign(1149, 0.0f);
            curve.values.assign(1149 * (path == source::Path::rotation ? 4 : 3), 0.0f);
            clip.curves.push_back(curve);
        }
    d.clips = {clip};
    return d;
}

void BM_ReadInProcess(benchmark::State& state)
{
    for (auto _ : state)
    {
        ImportReport report;
        benchmark::DoNotOptimize(import_assimp_scene(scene_path(), {}, report));
    }
}

void BM_ReadSupervised(benchmark::State& state)
{
    const source::Description sized = character_sized();
    for (auto _ : state)
    {
        const std::string bytes = run_supervised(
            "FBX", scene_path(),
            [&]
            {
                ImportReport report;
                benchmark::DoNotOptimize(import_assimp_scene(scene_path(), {}, report));
                return source::encode_description(sized);
            },
            {});
        benchmark::DoNotOptimize(source::decode_description(bytes, scene_path()));
    }
}

} // namespace

BENCHMARK(BM_ReadInProcess)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSupervised)->Unit(benchmark::kMillisecond);
