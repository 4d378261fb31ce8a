// A motion library onto a character: ozz's locomotions.fbx (a skeleton and three takes, no
// mesh) exported with --skeleton skeleton.fbx (the man it was made for). The animation files
// fit the man's mesh file bone for bone, and each bone stands where the motion file's own
// evaluation puts it (host/import/description/sourcepose.h), the bones read back the engine's way.
#include "../host/cli/runquorv.h"
#include "sourcecompare.h"

#include "host/import/reshape/importunits.h"
#include "host/import/sceneloader.h"
#include "host/tools/writtenfile.h"
#include "support/tempdir.h"
#include "vornak/animfile.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(RealAssetMotionGraft, LocomotionsOnTheManFitHisMeshFileAndPoseAsTheMotionDoes)
{
    if (quorv_test::testdata_dir().empty())
        GTEST_SKIP() << "no shared test data beside this clone (../shared/testdata)";
    const std::string folder = quorv_test::testdata_dir() + "/ozz/pab/";
    quorv_test::TempDir dir;
    const auto mesh_run =
        quorv_test::run_quorv({"export", folder + "skeleton.fbx", "-o", dir.file("man.vn3")});
    ASSERT_EQ(mesh_run.status, 0) << mesh_run.err;
    // The takes animate the finger tips and footsteps helpers that the man's file names
    // otherwise ("Bip01 L Finger0Nub"): extra motion, left out by name, with no flag.
    const auto run =
        quorv_test::run_quorv({"export", folder + "locomotions.fbx", "--skeleton", folder + "skeleton.fbx",
                               "-o", dir.file("man.vna"), "--clip", "all", "--key-error", "0"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("quorv: warning: " + folder +
                           "locomotions.fbx: 14 animated nodes with no node of the "
                           "same name path in " +
                           folder + "skeleton.fbx: Bip01 Footsteps, Bip01HeadNub, "),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(": motion left out\n"), std::string::npos) << run.err;
    const auto check = quorv_test::run_quorv({"check", dir.file("man.vn3"), dir.file("man_jog.vna"),
                                              dir.file("man_run.vna"), dir.file("man_walk.vna")});
    EXPECT_EQ(check.status, 0) << check.out << check.err;

    source::Description motion = read_scene_description(folder + "locomotions.fbx");
    scale_lengths(motion, motion.metres_per_unit); // the files are in metres
    const WrittenFile mesh = load_written_file(dir.file("man.vn3"));
    ASSERT_TRUE(mesh.mesh);
    const MeshFile& file = *mesh.mesh;
    ASSERT_EQ(file.mesh_count(), 1);
    const MeshFileMesh& man = file.mesh(0);
    ASSERT_EQ(man.bone_count, 53);
    for (const auto& [clip, name] : {std::pair{0, "jog"}, std::pair{1, "run"}, std::pair{2, "walk"}})
    {
        SCOPED_TRACE(name);
        const WrittenFile animation = load_written_file(dir.file(std::string("man_") + name + ".vna"));
        ASSERT_TRUE(animation.animation);
        ASSERT_EQ(animation.animation->tree_count(), 1);
        const AnimObj& tree = *animation.animation->tree(0).engine;
        // A bone keyed at every grid time gives the engine's time of each: key k of grid time
        // k / 30 s carries the time of the one after it. A bone with fewer keys holds still.
        // The root stands in the world: the clip moves Hips, above it, which the root carries.
        const AnimObj& keyed = most_keyed_bone(tree);
        const int keys = keyed.keys().count();
        ASSERT_GT(keys, 2);
        std::vector<KeyMoment> moments;
        for (int key : {0, keys / 3, keys / 2, keys - 1})
            moments.push_back({float(keyed.keys().at(key).time), key / 30.0});
        expect_bones_posed_as_source(file, man, tree, motion, clip, moments, 1e-4f);
    }
}

// One rig in two formats: the man's COLLADA file names its scene node nothing (Assimp makes a
// name up) and holds no geometry, only a skeleton and its clip: a motion file, not a character
// (no mesh of bone shapes is made up for it). Its motion reaches the FBX man's skeleton, all 53
// bones matched by name; as a character it is refused, and a mesh export of it says how to use it.
TEST(RealAssetMotionGraft, OneRigInTwoFormatsMatchesBothWaysAndTakesTheLocomotions)
{
    if (quorv_test::testdata_dir().empty())
        GTEST_SKIP() << "no shared test data beside this clone (../shared/testdata)";
    const std::string folder = quorv_test::testdata_dir() + "/ozz/pab/";
    quorv_test::TempDir dir;
    const auto mesh_run =
        quorv_test::run_quorv({"export", folder + "skeleton.dae", "-o", dir.file("dae.vn3")});
    EXPECT_EQ(mesh_run.status, 2) << mesh_run.err;
    EXPECT_NE(mesh_run.err.find("--skeleton CHARACTER"), std::string::npos) << mesh_run.err;

    const auto onto_fbx =
        quorv_test::run_quorv({"export", folder + "skeleton.dae", "--skeleton", folder + "skeleton.fbx", "-o",
                               dir.file("both.vna"), "--clip", "all"});
    EXPECT_EQ(onto_fbx.status, 0) << onto_fbx.err;
    EXPECT_NE(onto_fbx.err.find(folder + "skeleton.fbx's skeleton: 53 of 53 bones matched by name\n"),
              std::string::npos)
        << onto_fbx.err;

    const auto onto_dae =
        quorv_test::run_quorv({"export", folder + "locomotions.fbx", "--skeleton", folder + "skeleton.dae",
                               "-o", dir.file("dae.vna"), "--clip", "all"});
    EXPECT_EQ(onto_dae.status, 2) << onto_dae.err;
    EXPECT_NE(onto_dae.err.find("skeleton.dae: no skinned mesh, so no skeleton to put the motion on"),
              std::string::npos)
        << onto_dae.err;
    EXPECT_EQ(quorv_test::folder_entries(dir.path()),
              std::vector<std::string>{"both_Hips.vna"}); // its clip Hips
}

} // namespace
