// How each stage of an export grows with the scene: a scene and its double (twice the vertices,
// or a clip twice as long) timed in-process, stage by stage, and the ratio of their medians.
//   build/bench/bin/stages_bench [--runs N] BASE DOUBLED [BASE DOUBLED ...]
// bench/stages_bench.sh makes the generated pairs and runs them. Stages:
//   read     the file into the scene description (our glTF reader);
//   present  the shared steps without keys (nodes, skins, welding), as a mesh export presents;
//   bake     the same with the clip baked at 30 Hz, less the present stage of the same run;
//   mesh     DoExport of the mesh file on the presented scene;
//   anim     DoExport of the animation file on the baked scene, after the host fills its grid
//            of world transforms, as an animation export does.
// Each run takes the two scenes in turn, so the machine's load falls on both alike; a ratio
// of at most 2.2 means the stage is no worse than linear in what was doubled.
#include "bench/answeroptions.h"
#include "host/cli/heapsetup.h"
#include "host/import/present/importscene.h"
#include "host/import/sceneloader.h"
#include "host/scene/gridfill.h"
#include "host/scene/sceneservices.h"
#include "platform/workers.h"
#include "quorvexport/quorvexport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

enum Stage
{
    read_stage,
    present_stage,
    bake_stage,
    mesh_stage,
    anim_stage,
    stage_count
};
const char* const stage_names[stage_count] = {"read", "present", "bake", "mesh", "anim"};

double seconds_of(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

std::unique_ptr<Scene> present(const source::Description& description, bool bake)
{
    ImportOptions options;
    options.bake_clip = bake;
    ImportReport report;
    return present_scene(description, options, report);
}

void export_scene(Scene& scene, int32_t file_type, const std::string& out)
{
    SceneServices services(scene.frame_rate());
    bench_file_type = file_type;
    QuorvExport exporter;
    if (exporter.DoExport(out.c_str(), nullptr, &scene) != 1)
    {
        std::fprintf(stderr, "stages_bench: the export to %s failed\n", out.c_str());
        std::exit(1);
    }
}

// One run of every stage on one scene: the seconds of each. Each presentation is timed the
// second time it is made, on the memory the first one freed, so that the two presentations
// whose difference is the bake meet the heap alike.
std::vector<double> time_stages(const std::string& path, const std::string& out)
{
    std::vector<double> seconds(stage_count);
    source::Description description;
    seconds[read_stage] = seconds_of([&] { description = read_scene_description(path); });
    std::unique_ptr<Scene> scene = present(description, false);
    scene.reset();
    seconds[present_stage] = seconds_of([&] { scene = present(description, false); });
    seconds[mesh_stage] = seconds_of([&] { export_scene(*scene, file_type_mesh, out); });
    scene = present(description, true);
    scene.reset();
    // The bake is what presenting with keys adds to presenting without, in the same run.
    seconds[bake_stage] =
        std::max(0.0, seconds_of([&] { scene = present(description, true); }) - seconds[present_stage]);
    seconds[anim_stage] = seconds_of(
        [&]
        {
            platform::WorkerPool pool(platform::spare_processors(platform::default_spare_threads));
            const platform::PoolLoan loan(pool);
            fill_grid_world_transforms(*scene, &pool);
            export_scene(*scene, file_type_animation, out);
        });
    return seconds;
}

// The medians of each stage over the runs, for the two scenes (taken in turn).
void compare(const std::string& base, const std::string& doubled, int runs, const std::string& out)
{
    std::vector<std::vector<double>> times[2];
    for (int s = 0; s < 2; ++s)
        times[s].assign(stage_count, {});
    time_stages(base, out); // warm-up: the first run pays for faults and caches
    for (int run = 0; run < runs; ++run)
        for (int s = 0; s < 2; ++s)
        {
            const std::vector<double> seconds = time_stages(s == 0 ? base : doubled, out);
            for (int stage = 0; stage < stage_count; ++stage)
                times[s][size_t(stage)].push_back(seconds[size_t(stage)]);
        }
    std::printf("%s -> %s (%d runs, medians)\n", std::filesystem::path(base).filename().c_str(),
                std::filesystem::path(doubled).filename().c_str(), runs);
    double medians[2][stage_count];
    for (int s = 0; s < 2; ++s)
        for (int stage = 0; stage < stage_count; ++stage)
            medians[s][stage] = median(times[s][size_t(stage)]);
    for (int stage = 0; stage < stage_count; ++stage)
    {
        const double a = medians[0][stage], b = medians[1][stage];
        std::printf("  %-8s %9.3f ms %9.3f ms  ratio %5.2f%s\n", stage_names[stage], a * 1e3, b * 1e3,
                    a > 0 ? b / a : 0.0, a > 0 && b / a > 2.2 ? "  (over 2.2)" : "");
    }
}

} // namespace

int main(int argc, char** argv)
{
    set_up_the_heap(); // as quorv does
    int runs = 9;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--runs") == 0)
    {
        runs = std::max(1, std::atoi(argv[2]));
        first = 3;
    }
    if (argc - first < 2 || (argc - first) % 2 != 0)
    {
        std::fprintf(stderr, "usage: stages_bench [--runs N] BASE DOUBLED [BASE DOUBLED ...]\n");
        return 1;
    }
    set_export_options_function(answer_bench_options);
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    const std::filesystem::path folder = base / ("quorv-stages-bench." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string out = (folder / "character.vn3").string();
    try
    {
        for (int i = first; i + 1 < argc; i += 2)
            compare(argv[i], argv[i + 1], runs, out);
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "stages_bench: %s\n", error.what());
        std::filesystem::remove_all(folder);
        return 1;
    }
    std::filesystem::remove_all(folder);
    return 0;
}
