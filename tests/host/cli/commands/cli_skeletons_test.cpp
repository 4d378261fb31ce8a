// A scene with several skeletons is exported as a file pair per skeleton, for the engine plays
// only the first bone tree of an animation file; one skeleton keeps the name asked for. The
// scene is a small glTF written by the test (characterfiles.h): two characters side by side,
// Hero (two joints) and a second of three joints, each with its own skinned triangle.
#include "characterfiles.h"
#include "host/cli/commands/skeletonoutputs.h"
#include "host/tools/writtenfile.h"
#include "runquorv.h"
#include "support/splitcharacters.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using quorv_test::run_quorv;

namespace
{

using cli_test::write_characters;

// The mesh file's one mesh and the animation file's first tree: the same bones, parent for
// parent, in the same depth-first order.
void expect_matching_pair(const std::string& mesh_path, const std::string& animation_path,
                          const std::string& root, int bones)
{
    SCOPED_TRACE(mesh_path);
    const WrittenFile mesh = load_written_file(mesh_path);
    const WrittenFile animation = load_written_file(animation_path);
    ASSERT_EQ(mesh.status, 0);
    ASSERT_EQ(animation.status, 0);
    ASSERT_EQ(mesh.mesh->mesh_count(), 1);
    ASSERT_EQ(mesh.mesh->bone_count(), bones);
    EXPECT_EQ(mesh.mesh->bone_name(mesh.mesh->bone(0)), root);
    ASSERT_EQ(animation.animation->tree_count(), 1);
    ASSERT_EQ(animation.animation->tree(0).bone_count, bones);
    for (int b = 0; b < bones; ++b)
        EXPECT_EQ(animation.animation->bone(b).parent, mesh.mesh->bone(b).parent) << b;
}

// The characters have no clip: their animation files hold the rest pose, and say so.
std::string rest_pose_warning(const std::string& scene)
{
    return "quorv: warning: " + scene + ": the scene has no clip: the animation file holds the rest pose\n";
}

TEST(CliSkeletons, EachSkeletonGetsItsOwnPairNamedByItsRoot)
{
    quorv_test::TempDir dir;
    const std::string scene = write_characters(dir, "Hips", "Horse Root");
    // The animation is named from -o as one file's is: the last letter made "a".
    for (const auto& [type, output, last] :
         {std::tuple{"mesh", "hero.vn3", '3'}, std::tuple{"animation", "hero.vna", 'a'}})
    {
        const auto run = run_quorv({"export", scene, "-o", dir.file(output), "--type", type});
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string note = "quorv: note: " + scene +
                                 ": 2 skeletons, a file pair each (the engine plays "
                                 "the first bone tree of a file only): " +
                                 dir.file(std::string("hero_Hips.vn") + last) + " (Hips), " +
                                 dir.file(std::string("hero_Horse_Root.vn") + last) + " (Horse Root)\n";
        EXPECT_EQ(run.err, note + (last == 'a' ? rest_pose_warning(scene) : ""));
        for (const char* file : {"hero_Hips.vn", "hero_Horse_Root.vn"})
            EXPECT_NE(run.out.find("wrote " + dir.file(std::string(file) + last) + " ("), std::string::npos)
                << run.out;
    }
    EXPECT_EQ(quorv_test::folder_entries(dir.path()),
              (std::vector<std::string>{"characters.bin", "characters.gltf", "hero_Hips.vn3", "hero_Hips.vna",
                                        "hero_Horse_Root.vn3", "hero_Horse_Root.vna"}));
    expect_matching_pair(dir.file("hero_Hips.vn3"), dir.file("hero_Hips.vna"), "Hips", 2);
    expect_matching_pair(dir.file("hero_Horse_Root.vn3"), dir.file("hero_Horse_Root.vna"), "Horse Root", 3);

    // One skeleton keeps the name asked for, and its pair is the one that skeleton gets
    // beside another.
    quorv_test::TempDir alone;
    const std::string hero = write_characters(alone, "Hips", "");
    for (const char* ext : {".vn3", ".vna"})
    {
        const auto run = run_quorv({"export", hero, "-o", alone.file(std::string("hero") + ext)});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, std::string(ext) == ".vna" ? rest_pose_warning(hero) : "");
        EXPECT_EQ(quorv_test::read_file(alone.file(std::string("hero") + ext)),
                  quorv_test::read_file(dir.file(std::string("hero_Hips") + ext)))
            << ext;
    }
}

// Prop carries the mesh without a skin, which is not exported and is said so.
TEST(CliSkeletons, ANodeBoundToTwoSkeletonsIsSplitIntoTheirPairs)
{
    quorv_test::TempDir dir;
    quorv_test::write_file(dir.file("split.bin"), quorv_test::split_characters_bin());
    const std::string scene = dir.file("split.gltf");
    quorv_test::write_file(scene, quorv_test::split_characters_gltf("split.bin", true));
    for (const char* type : {"mesh", "animation"})
    {
        // The prop left out (it would be bound to its joint), so that its note is said.
        const auto run =
            run_quorv({"export", scene, "-o", dir.file("body.vn3"), "--type", type, "--no-props", "-v"});
        ASSERT_EQ(run.status, 0) << run.err;
        // Both skeletons' scenes say it; it is printed once, as what was asked, not as a fault.
        EXPECT_EQ(run.err.find("Prop: a mesh without a skin"), std::string::npos) << run.err;
        const std::string warning = "quorv: note: " + scene + ": Prop: left out (--no-props)\n";
        const size_t first = run.err.find(warning);
        EXPECT_NE(first, std::string::npos) << run.err;
        EXPECT_EQ(run.err.find(warning, first + 1), std::string::npos) << run.err;
    }
    EXPECT_EQ(quorv_test::folder_entries(dir.path()),
              (std::vector<std::string>{"body_HipsA.vn3", "body_HipsA.vna", "body_HipsB.vn3",
                                        "body_HipsB.vna", "split.bin", "split.gltf"}));
    expect_matching_pair(dir.file("body_HipsA.vn3"), dir.file("body_HipsA.vna"), "HipsA", 2);
    expect_matching_pair(dir.file("body_HipsB.vn3"), dir.file("body_HipsB.vna"), "HipsB", 2);
    // Each pair holds its own character: the second's root stands 2 along x.
    const WrittenFile second = load_written_file(dir.file("body_HipsB.vn3"));
    ASSERT_EQ(second.mesh->mesh(0).vertex_count, 3);
    EXPECT_NEAR(second.mesh->bone(0).translation[0], 2.0f, 1e-5f);
}

TEST(CliSkeletons, RootNamesBecomeFileSafeAndCollisionsAreNumbered)
{
    const struct
    {
        std::vector<std::string> roots;
        std::vector<std::string> outputs;
    } cases[] = {
        {{"Hips"}, {"out/hero.vn3"}},
        {{}, {"out/hero.vn3"}},
        {{"Hips", "Horse"}, {"out/hero_Hips.vn3", "out/hero_Horse.vn3"}},
        {{"Hips", "hips", "HIPS"}, {"out/hero_Hips.vn3", "out/hero_hips_2.vn3", "out/hero_HIPS_3.vn3"}},
        {{"A", "A", "A_2"}, {"out/hero_A.vn3", "out/hero_A_2.vn3", "out/hero_A_2_2.vn3"}},
        {{"a/b", "..", "", "T\xc3\xaate\n"},
         {"out/hero_a_b.vn3", "out/hero_...vn3", "out/hero_skeleton.vn3", "out/hero_T__te_.vn3"}},
        {{std::string(70, 'x'), std::string(64, 'x') + "y"},
         {"out/hero_" + std::string(64, 'x') + ".vn3", "out/hero_" + std::string(64, 'x') + "_2.vn3"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(skeleton_outputs("out/hero.vn3", c.roots), c.outputs) << c.roots.size();
    EXPECT_EQ(skeleton_outputs("a.b/hero.vna", {"X", "Y"}),
              (std::vector<std::string>{"a.b/hero_X.vna", "a.b/hero_Y.vna"}));
}

TEST(CliSkeletons, InfoShowsTheSkeletonsAndTheirFiles)
{
    quorv_test::TempDir dir;
    const std::string scene = write_characters(dir, "Hips", "Hips");
    const auto text = run_quorv({"info", scene, "--brief"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("export: 2 skeletons, a file pair each: Hips (characters_Hips.vn3, "
                            "characters_Hips.vna), Hips (characters_Hips_2.vn3, characters_Hips_2.vna)\n"),
              std::string::npos)
        << text.out;
    const auto json = run_quorv({"info", scene, "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.out.find(R"("root": "Hips",)"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find(R"("characters_Hips_2.vna")"), std::string::npos) << json.out;

    // And the export writes exactly those, by itself or in a batch, whose table lists them.
    const auto run = run_quorv({"export", scene, "-o", dir.path() + "/"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(quorv_test::folder_entries(dir.path()),
              (std::vector<std::string>{"characters.bin", "characters.gltf", "characters_Hips.vn3",
                                        "characters_Hips_2.vn3"}));
    quorv_test::TempDir batch;
    const auto table = run_quorv({"export", scene, "-d", batch.path(), "--type", "animation"});
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_EQ(quorv_test::folder_entries(batch.path()),
              (std::vector<std::string>{"characters_Hips.vna", "characters_Hips_2.vna"}));
    EXPECT_NE(table.out.find(batch.file("characters_Hips.vna") + " (120 bytes: 2 bones, 2 keys)\n"),
              std::string::npos)
        << table.out;
    EXPECT_NE(table.out.find(batch.file("characters_Hips_2.vna") + " (176 bytes: 3 bones, 3 keys)\n"),
              std::string::npos)
        << table.out;
}

} // namespace
