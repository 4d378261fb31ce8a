// What running the FBX reader supervised costs. Each iteration starts a fresh process, as a
// run of quorv is one, that reads a real character either in itself or as quorv does: in a
// child forked for it that sends the description back over a pipe (encoded, then decoded and
// checked in the parent), the parent going on once the whole description has arrived. A
// fresh process matters: a fork from a process whose heap is already large pays a
// copy-on-write fault for every page the child touches, which quorv, forking at start, never
// does; and a reader's heap torn down at the end is part of what a run costs.
// The file is ozz's skeleton.fbx from the shared test data (53 bones, 1,415 vertices, a
// 1,149-key clip), or the one QUORV_BENCH_SCENE names (skeleton.dae, for one). Run the two in
// turn, for medians:
//   build/bench/bin/supervise_bench --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true
//       --benchmark_report_aggregates_only=true
// `bench/import_bench.sh` times whole exports against `assimp info` on the same files.
#include "host/import/assimp/assimploader.h"
#include "host/import/assimp/supervise.h"
#include "host/import/description/descriptionwire.h"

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

// One read, in this process or supervised; the process then ends. Either way the host gets
// the description its steps then take.
int read_once(bool supervised)
{
    const source::Description description =
        supervised ? read_scene_supervised(scene_path(), {}) : read_scene_through_assimp(scene_path());
    benchmark::DoNotOptimize(description);
    return description.nodes.empty() ? 1 : 0;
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

// The encoding and the checked decoding alone, of the character's description.
void BM_DescriptionWire(benchmark::State& state)
{
    if (!std::filesystem::is_regular_file(scene_path()))
    {
        state.SkipWithError(("no scene at " + scene_path() + " (set QUORV_BENCH_SCENE)").c_str());
        return;
    }
    const source::Description read = read_scene_through_assimp(scene_path());
    for (auto _ : state)
        benchmark::DoNotOptimize(source::decode_description(source::encode_description(read), "x"));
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
