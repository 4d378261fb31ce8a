// What running the FBX reader supervised costs. Each iteration starts a fresh process, as a
// run of quorv is one, that reads a real character either in itself or through a child
// forked for it that sends a description of the same size back over a pipe (encoded, then
// decoded and checked in the parent). A fresh process matters: a fork from a process whose
// heap is already large pays a copy-on-write fault for every page the child touches, which
// quorv, forking at start, never does.
// The file is ozz's skeleton.fbx from the shared test data (53 bones, 1,415 vertices, a
// 1,149-key clip), or the one QUORV_BENCH_SCENE names. Run the two in turn, for medians:
//   build/bench/bin/supervise_bench --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true
//       --benchmark_report_aggregates_only=true
#include "host/import/assimp/assimploader.h"
#include "host/import/descriptionwire.h"
#include "host/import/supervise.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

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

// One read, in this process or supervised; the process then ends.
int read_once(bool supervised)
{
    // Either way the reader fills a description: the one the host's steps then take.
    if (!supervised)
    {
        benchmark::DoNotOptimize(read_scene_through_assimp(scene_path()));
        source::Description description = character_sized();
        benchmark::DoNotOptimize(description);
        benchmark::ClobberMemory();
        return 0;
    }
    const std::string bytes =
        run_supervised("FBX", scene_path(),
                       []
                       {
                           benchmark::DoNotOptimize(read_scene_through_assimp(scene_path()));
                           return source::encode_description(character_sized());
                       },
                       {});
    benchmark::DoNotOptimize(source::decode_description(bytes, scene_path()));
    return 0;
}

std::string g_self;

void run_fresh_process(benchmark::State& state, const char* mode)
{
    if (!std::filesystem::is_regular_file(scene_path()))
    {
        state.SkipWithError(("no scene at " + scene_path() + " (set QUORV_BENCH_SCENE)").c_str());
        return;
    }
    std::string self = g_self, word = mode;
    char* argv[] = {self.data(), word.data(), nullptr};
    for (auto _ : state)
    {
        pid_t child = 0;
        int status = 0;
        if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, environ) != 0 ||
            waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        {
            state.SkipWithError("the reading process failed");
            return;
        }
    }
}

void BM_FreshProcessReadsInItself(benchmark::State& state)
{
    run_fresh_process(state, "--read-once=in-process");
}

void BM_FreshProcessReadsSupervised(benchmark::State& state)
{
    run_fresh_process(state, "--read-once=supervised");
}

// The encoding and the checked decoding alone.
void BM_DescriptionWire(benchmark::State& state)
{
    const source::Description sized = character_sized();
    for (auto _ : state)
        benchmark::DoNotOptimize(source::decode_description(source::encode_description(sized), "x"));
}

} // namespace

BENCHMARK(BM_FreshProcessReadsInItself)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FreshProcessReadsSupervised)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DescriptionWire)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (argc == 2 && std::strncmp(argv[1], "--read-once=", 12) == 0)
        return read_once(std::strcmp(argv[1] + 12, "supervised") == 0);
    g_self = std::filesystem::canonical("/proc/self/exe").string();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
