// The preview: poses rebuilt from the files match the scene they were exported from, and the
// contact sheet matches a committed reference picture pixel for pixel, the same bytes on
// every run.
#include "exported.h"
#include "host/tools/png.h"
#include "host/tools/pose.h"
#include "vornak/animfile.h"
#include "vornak/animobj.h"
#include "vornak/meshfile.h"

#include <gtest/gtest.h>

namespace
{

using quorv_test::read_file;
using quorv_test::run_quorv;
using tools_test::Exported;

template <class File> void read_whole(File& file, const std::string& bytes)
{
    ASSERT_EQ(file.read(bytes.data(), std::uint32_t(bytes.size())), 0);
}

// The walk's Hips vertex sits on the Hips bone: at (1, 2, 3) bound, and where the scene's
// position keys put the bone: (2, 2, 4) at tick 800 (its key 1), (1, 3.5, 3.5) at tick 1600
// (key 2, halfway to the scene's (0, 5, 3) at 2400), and in between linearly.
TEST(ToolsPose, KeysPoseTheMeshWhereTheSceneHadIt)
{
    Exported files;
    MeshFile mesh;
    AnimFile animation;
    read_whole(mesh, read_file(files.file("walk.vn3")));
    read_whole(animation, read_file(files.file("walk.vna")));
    const MeshFileMesh& record = mesh.mesh(0);
    const AnimObj& tree = *animation.tree(0).engine;

    const std::vector<Vec3> bound = world_vertices(mesh, record, bind_world(mesh, record));
    EXPECT_NEAR(bound[0][0], 1, 1e-5);
    EXPECT_NEAR(bound[0][2], 3, 1e-5);

    struct Case
    {
        float time_ms;
        Vec3 expected;
    };
    const float key1 = float(tree.keys().at(1).time), key2 = float(tree.keys().at(2).time);
    for (const Case& c :
         {Case{key1, {2, 2, 4}}, Case{key2, {1, 3.5f, 3.5f}}, Case{(key1 + key2) / 2, {1.5f, 2.75f, 3.75f}}})
    {
        const auto world = posed_world(mesh, record, key_transforms(tree, c.time_ms));
        const Vec3 hips = world_vertices(mesh, record, world)[0];
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(hips[size_t(i)], c.expected[size_t(i)], 1e-4) << c.time_ms << " axis " << i;
    }
}

// The turn's Root spins 90 degrees about Z over one step, carrying Child (2 along X, turned 90
// degrees about X) round with it. A vertex one unit along Child's Z lies at (2, -1, 1) bound;
// at the last key at (1, 2, 1); halfway, the rotations interpolated, at 45 degrees.
TEST(ToolsPose, AChildBoneIsCarriedByItsParentsRotation)
{
    Exported files;
    MeshFile mesh;
    AnimFile animation;
    read_whole(mesh, read_file(files.file("turn.vn3")));
    read_whole(animation, read_file(files.file("turn.vna")));
    const MeshFileMesh& record = mesh.mesh(0);
    const AnimObj& tree = *animation.tree(0).engine;
    const float first = float(tree.keys().at(0).time), last = float(tree.keys().at(1).time);
    const float half = 0.70710678f;
    struct Case
    {
        const char* when;
        std::vector<RigidTransform> keys;
        Vec3 expected;
    };
    const Case cases[] = {
        {"bound", {}, {2, -1, 1}},
        {"first key", key_transforms(tree, first), {2, -1, 1}},
        {"last key", key_transforms(tree, last), {1, 2, 1}},
        {"halfway", key_transforms(tree, (first + last) / 2), {2 * half + half, 2 * half - half, 1}},
    };
    for (const Case& c : cases)
    {
        const Vec3 v = world_vertices(mesh, record, posed_world(mesh, record, c.keys))[1];
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(v[size_t(i)], c.expected[size_t(i)], 1e-5) << c.when << " axis " << i;
    }
}

RgbImage decode(const std::string& path)
{
    const std::string text = read_file(path);
    RgbImage image;
    std::string message;
    EXPECT_TRUE(decode_png(std::vector<std::uint8_t>(text.begin(), text.end()), image, message))
        << path << message;
    return image;
}

TEST(ToolsPreview, TheSheetMatchesTheReferencePictureAndRepeatsItsBytes)
{
    Exported files;
    const std::vector<std::string> arguments = {"preview",     files.file("walk.vn3"),
                                                "--animation", files.file("walk.vna"),
                                                "--frames",    "3",
                                                "--size",      "48x48",
                                                "-o"};
    auto with_output = [&](const std::string& out)
    {
        std::vector<std::string> all = arguments;
        all.push_back(out);
        return all;
    };
    const auto first = run_quorv(with_output(files.file("sheet.png")));
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(run_quorv(with_output(files.file("again.png"))).status, 0);
    EXPECT_EQ(read_file(files.file("sheet.png")), read_file(files.file("again.png")));

    const RgbImage sheet = decode(files.file("sheet.png"));
    const RgbImage reference = decode(std::string(QUORV_TOOLS_DIR) + "/reference/walk-3-frames-48.png");
    ASSERT_EQ(sheet.width, reference.width);
    ASSERT_EQ(sheet.height, reference.height);
    // Bind pose and three frames: two by two pictures of 48 pixels with 2-pixel gaps.
    EXPECT_EQ(sheet.width, 2 * 48 + 3 * 2);
    int differing = 0;
    for (size_t i = 0; i < sheet.pixels.size(); i += 3)
        differing += sheet.pixels[i] != reference.pixels[i] ||
                     sheet.pixels[i + 1] != reference.pixels[i + 1] ||
                     sheet.pixels[i + 2] != reference.pixels[i + 2];
    EXPECT_EQ(differing, 0) << "pixels unlike the reference";
}

TEST(ToolsPreview, APairThatDoesNotFitDrawsNothing)
{
    Exported files;
    const auto run = run_quorv({"preview", files.file("walk.vn3"), "--animation", files.file("one.vna"), "-o",
                                files.file("no.png")});
    EXPECT_EQ(run.status, 4);
    EXPECT_NE(run.err.find("does not fit"), std::string::npos) << run.err;
    EXPECT_EQ(read_file(files.file("no.png")), "");
    EXPECT_EQ(quorv_test::folder_entries(files.folder.path()).size(), 8u) << "nothing left behind";
}

} // namespace
