// A real character in-process: how the time of an export splits between reading the file
// (Assimp's own read alone; our reader, Assimp's read into the scene description), presenting
// it (the shared steps: welding, binding and, for an animation, baking the clip at 30 Hz) and
// the exporter's work (DoExport of the mesh file, of the animation file).
// The file is the largest skinned character of the shared test data (ozz's skeleton.fbx,
// 1.7 MB: 53 bones, 1,415 vertices, a 1,149-key clip), or the one QUORV_BENCH_SCENE names.
//   cmake --preset bench && cmake --build --preset bench && build/bench/bin/realassets_bench
// bench/realassets_bench.sh times the command line against Assimp's own tool;
// bench/import_bench.sh runs both over several characters.
#include "bench/answeroptions.h"
#include "host/import/assimp/assimploader.h"
#include "host/import/json/jsonscene.h"
#include "host/import/present/importscene.h"
#include "host/import/sceneloader.h"
#include "host/scene/sceneservices.h"
#include "quorvexport/quorvexport.h"

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace
{

std::string scene_path()
{
    if (const char* chosen = std::getenv("QUORV_BENCH_SCENE"))
        return chosen;
    return std::string(QUORV_TESTDATA_DIR) + "/ozz/pab/skeleton.fbx";
}

bool have_scene(benchmark::State& state)
{
    if (std::filesystem::is_regular_file(scene_path()))
        return true;
    state.SkipWithError(("no scene at " + scene_path() + " (set QUORV_BENCH_SCENE)").c_str());
    return false;
}

std::unique_ptr<Scene> import_scene()
{
    ImportReport report;
    return import_scene_file(scene_path(), ImportOptions{}, report);
}

// Assimp's read alone, with the options our importer gives it.
void BM_AssimpRead(benchmark::State& state)
{
    if (!have_scene(state))
        return;
    for (auto _ : state)
    {
        Assimp::Importer importer;
        importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
        importer.SetPropertyBool(AI_CONFIG_IMPORT_COLLADA_IGNORE_UP_DIRECTION, true);
        const aiScene* scene = importer.ReadFile(scene_path(), aiProcess_Triangulate | aiProcess_SortByPType |
                                                                   aiProcess_ValidateDataStructure);
        if (!scene)
            state.SkipWithError(importer.GetErrorString());
        benchmark::DoNotOptimize(scene);
    }
}

// Our reader: Assimp's read into the scene description (the library loaded once, before).
void BM_Read(benchmark::State& state)
{
    if (!have_scene(state))
        return;
    for (auto _ : state)
    {
        source::Description description = read_scene_through_assimp(scene_path());
        benchmark::DoNotOptimize(description.nodes.data());
    }
}

// The shared steps on a description read once: state.range(0) says whether the clip is
// baked (an animation export) or not (a mesh export).
void BM_Present(benchmark::State& state)
{
    if (!have_scene(state))
        return;
    const source::Description description = read_scene_through_assimp(scene_path());
    ImportOptions options;
    options.bake_clip = state.range(0) != 0;
    for (auto _ : state)
    {
        ImportReport report;
        std::unique_ptr<Scene> scene = present_scene(description, options, report);
        benchmark::DoNotOptimize(scene.get());
    }
    state.SetLabel(options.bake_clip ? "clip baked" : "no keys");
}

// The whole import: the read and the scene model built from it.
void BM_Import(benchmark::State& state)
{
    if (!have_scene(state))
        return;
    for (auto _ : state)
    {
        std::unique_ptr<Scene> scene = import_scene();
        benchmark::DoNotOptimize(scene.get());
    }
}

// DoExport on the imported scene: state.range(0) is the file type (mesh or animation).
void BM_DoExport(benchmark::State& state)
{
    if (!have_scene(state))
        return;
    std::unique_ptr<Scene> scene = import_scene();
    SceneServices services(scene->frame_rate());
    bench_file_type = int32_t(state.range(0));
    set_export_options_function(answer_bench_options);
    // On tmpfs where there is one: the file system's cost is not the exporter's.
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    const std::filesystem::path folder = base / "quorv-realassets-bench";
    std::filesystem::create_directories(folder);
    const std::string out = (folder / "character.vn3").string();
    QuorvExport exporter;
    for (auto _ : state)
        if (exporter.DoExport(out.c_str(), nullptr, scene.get()) != 1)
            state.SkipWithError("export failed");
    set_export_options_function(nullptr);
    std::filesystem::remove_all(folder);
    state.SetLabel(state.range(0) == file_type_mesh ? "mesh" : "animation");
}

} // namespace

BENCHMARK(BM_AssimpRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Present)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DoExport)->Arg(file_type_mesh)->Arg(file_type_animation)->Unit(benchmark::kMillisecond);
