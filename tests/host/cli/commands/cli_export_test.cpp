// quorv export on JSON scenes: the files written, their names, what is printed.
#include "runquorv.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

namespace
{

using quorv_test::cli_scene;
using quorv_test::read_file;
using quorv_test::run_quorv;
using quorv_test::TempDir;

// The plug-in's reason while its animation sampler is not built in.
constexpr const char* no_sampler = "animation export is not available in this build";

// one-bone.json: one bone "B", one triangle with texture coordinates, so the mesh file is
// chunk 0 (8) + chunk 1 (8 + positions 60 + normals 48 + texture coordinates 36 + indices 18)
// + chunk 6 (8 + chunk 7: 8 + 4 + 4 + 4 + 2 name bytes "B\0" + 16 rotation + 12 translation
// + 4 rotation x again) = 8 + 170 + 62 = 240 bytes.
TEST(CliExport, MeshFileOfAJsonSceneHasTheExpectedSizeAndBeginsWithChunk0)
{
    TempDir dir;
    const auto run = run_quorv({"export", cli_scene("one-bone.json"), "-o", dir.file("out.vn3")});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string bytes = read_file(dir.file("out.vn3"));
    ASSERT_EQ(bytes.size(), 240u);
    // size 240, id 0, two sub-chunks (the mesh and its root bone)
    EXPECT_EQ(bytes.substr(0, 8), std::string("\xF0\x00\x00\x00\x00\x00\x02\x00", 8));
    EXPECT_EQ(run.out,
              "wrote " + dir.file("out.vn3") + " (240 bytes: 1 mesh, 3 vertices, 1 triangle, 1 bone)\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(quorv_test::folder_entries(dir.path()), std::vector<std::string>{"out.vn3"});

    // The same scene gives the same bytes.
    const auto again = run_quorv({"export", cli_scene("one-bone.json"), "-o", dir.file("again.vn3")});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(read_file(dir.file("again.vn3")), bytes);
}

TEST(CliExport, StatsPrintTheStatisticsDialogsBeforeAndAfterCounts)
{
    TempDir dir;
    const auto run = run_quorv(
        {"export", cli_scene("one-bone.json"), "-o", dir.file("out.vn3"), "--stats", "--special-case"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Export Stats\n"
                       "  Before: Num Verts: 3, Num Faces: 1\n"
                       "  After: Num Verts: 3, Num Faces: 1\n"
                       "wrote " +
                           dir.file("out.vn3") + " (240 bytes: 1 mesh, 3 vertices, 1 triangle, 1 bone)\n");
}

TEST(CliExport, VerboseShowsTheOptionsDialogAsAnswered)
{
    TempDir dir;
    const auto run = run_quorv(
        {"export", cli_scene("one-bone.json"), "-o", dir.file("out.vn3"), "--special-case", "--verbose"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("[Vornak Exporter]"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("(o) Mesh"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("[x] Special Case"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("[ ] Display Stats"), std::string::npos) << run.err;
}

TEST(CliExport, AnimationIsWrittenUnderTheNameEndingInA)
{
    TempDir dir;
    const auto run =
        run_quorv({"export", cli_scene("one-bone.json"), "-o", dir.file("walk.vn3"), "--type", "animation"});
    if (run.err.find(no_sampler) != std::string::npos)
        GTEST_SKIP() << "the module has no animation sampler yet: " << run.err;
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(quorv_test::folder_entries(dir.path()), std::vector<std::string>{"walk.vna"});
    // Keys where the controller has them on the 30 Hz grid (0 and 320): chunk 0 (8) + the
    // bone's chunk 8 (8) + its key list chunk 7 (8 + count 4 + 2 x 36) = 100 bytes.
    EXPECT_EQ(run.out, "wrote " + dir.file("walk.vna") + " (100 bytes: 1 bone, 2 keys)\n");
    const std::string bytes = read_file(dir.file("walk.vna"));
    ASSERT_EQ(bytes.size(), 100u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x64\x00\x00\x00\x00\x00\x01\x00", 8)); // chunk 0
}

TEST(CliExport, AnimationWithStatsWarnsThatNoStatisticsAreShown)
{
    TempDir dir;
    const auto run = run_quorv(
        {"export", cli_scene("one-bone.json"), "-o", dir.file("walk.vna"), "--type", "animation", "--stats"});
    EXPECT_EQ(
        run.err.rfind("quorv: warning: --stats: the exporter shows statistics after a mesh export only\n", 0),
        0u)
        << run.err;
    EXPECT_EQ(run.out.find("Export Stats"), std::string::npos) << run.out;
}

} // namespace

// A GLB named .gltf is known by its magic and read as what it is, saying so: the same files
// as from its right name, and the note in the report.
TEST(CliExport, AGlbNamedGltfIsReadAsGlbWithANote)
{
    TempDir dir;
    const std::string glb = std::string(QUORV_SOURCE_DIR) + "/examples/walker.glb";
    const std::string misnamed = dir.file("walker.gltf");
    quorv_test::write_file(misnamed, read_file(glb));
    const auto info = run_quorv({"info", misnamed});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find(
                  "  named .gltf, but its first bytes are a binary glTF (GLB) container's: read as GLB\n"),
              std::string::npos)
        << info.out;
    for (const auto& [scene, out] :
         {std::pair{glb, dir.file("right.vn3")}, std::pair{misnamed, dir.file("misnamed.vn3")}})
        ASSERT_EQ(run_quorv({"export", scene, "-o", out, "--type", "both"}).status, 0) << scene;
    EXPECT_EQ(read_file(dir.file("right.vn3")), read_file(dir.file("misnamed.vn3")));
    EXPECT_EQ(read_file(dir.file("right.vna")), read_file(dir.file("misnamed.vna")));
}
