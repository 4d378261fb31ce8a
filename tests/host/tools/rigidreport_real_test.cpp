// The rigid-skinning report on every shared character the exporter takes: every source vertex
// is found in the mesh file, the figures are finite and ordered, and where the source binds
// each vertex to one joint already the report finds no error beyond float rounding. The
// figures are printed, for the record. Skipped, saying so, where the shared data is absent.
#include "runquorv.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>

namespace
{

struct Character
{
    const char* path;
    const char* clip; // "" the first
    bool rigid;       // one influence per vertex: the export loses nothing
};

const Character kCharacters[] = {
    {"khronos/RiggedSimple/RiggedSimple.gltf", "", false},
    {"khronos/CesiumMan/CesiumMan.gltf", "", false},
    {"khronos/SimpleSkin/SimpleSkin.gltf", "", false},
    {"raylib/greenman/greenman.glb", "", false},
    {"assimp/fbx/animation_with_skeleton.fbx", "", false},
    {"assimp/fbx/huesitos.fbx", "", false},
    {"assimp/collada/box_nested_animation.dae", "", true},
    {"assimp/gltf/quad_skin.glb", "", false},
    {"ozz/pab/skeleton.fbx", "", false},
    {"ufbx/maya_game_sausage/maya_game_sausage_7500_binary_combined.fbx", "wiggle", true},
    {"ufbx/maya_game_sausage/maya_game_sausage_7500_binary_combined.fbx", "spin", true},
    {"ufbx/blender_279_sausage/blender_279_sausage_7400_binary.fbx", "", false},
};

TEST(RigidReportOnRealFiles, EveryVertexFoundAndRigidSourcesExact)
{
    if (quorv_test::testdata_dir().empty())
        GTEST_SKIP() << "no shared test data beside this clone (../shared/testdata)";
    quorv_test::TempDir folder;
    for (const Character& character : kCharacters)
    {
        SCOPED_TRACE(character.path);
        std::vector<std::string> arguments = {"export",   quorv_test::testdata_dir() + "/" + character.path,
                                              "-o",       folder.file("c.vna"),
                                              "--report", folder.file("r.json"),
                                              "-q",       "--key-error",
                                              "0"};
        if (*character.clip)
            arguments.insert(arguments.end(), {"--clip", character.clip});
        const auto run = quorv_test::run_quorv(arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        const auto report = nlohmann::json::parse(quorv_test::read_file(folder.file("r.json")));
        EXPECT_EQ(report["schema"], "quorv-report/1");
        const double height = report["height"].get<double>();
        EXPECT_GT(height, 0);
        for (const auto& mesh : report["meshes"])
        {
            EXPECT_EQ(mesh["unmatched"], 0) << mesh["name"];
            const double max = mesh["max"].get<double>(), mean = mesh["mean"].get<double>();
            EXPECT_LE(mean, max);
            ASSERT_FALSE(mesh["worst"].empty());
            EXPECT_EQ(mesh["worst"][0]["distance"].get<double>(), max);
            if (character.rigid)
            {
                EXPECT_LT(max, 1e-5 * height) << mesh["name"];
            }
            std::printf("[ rigid ] %-66s %-8s %-22s poses %3zu  max %.4g%%  mean %.4g%% of the height\n",
                        character.path, character.clip, mesh["name"].get<std::string>().c_str(),
                        report["times"].size(), 100 * max / height, 100 * mean / height);
        }
    }
}

} // namespace
