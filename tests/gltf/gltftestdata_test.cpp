// The third-party characters of the shared test data through the glTF reader, as they are and
// as gltfpack writes them back (quantized, compressed, or neither).
#include "host/import/gltf/gltfreader.h"
#include "host/import/sceneerror.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace
{

// Each row gives totals for a whole file: joints are summed over its skins and vertices over its
// primitives, so a row does not say how they are spread.
struct Asset
{
    const char* path;
    // Compared with the summed lengths of the skins' joint lists, so a node that two skins name
    // has to be counted twice here.
    size_t joints; // the manifest's counts
    size_t vertices;
    size_t clips;
};

// Both table-driven tests walk these rows, so a new file must also go through gltfpack in each
// mode. The zeros are cases of their own: interpolation_test has clips but no joints, quad_skin
// has joints but no clip.
const Asset kAssets[] = {
    {"khronos/RiggedSimple/RiggedSimple.gltf", 2, 160, 1},
    {"khronos/CesiumMan/CesiumMan.gltf", 19, 3273, 1},
    {"khronos/SimpleSkin/SimpleSkin.gltf", 2, 10, 1},
    {"khronos/InterpolationTest/interpolation_test.gltf", 0, 220, 9},
    {"raylib/greenman/greenman.glb", 12, 196, 4},
    {"assimp/gltf/quad_skin.glb", 10, 4, 0},
};

size_t joint_count(const source::Description& description)
{
    size_t joints = 0;
    for (const source::Skin& skin : description.skins)
        joints += skin.joints.size();
    return joints;
}

// Counts positions as the primitives hold them and ignores indices: a corner that several
// triangles share through indices counts once.
size_t vertex_count(const source::Description& description)
{
    size_t vertices = 0;
    for (const source::Mesh& mesh : description.meshes)
        for (const source::Primitive& primitive : mesh.primitives)
            vertices += primitive.positions.size();
    return vertices;
}

// Needs a non-empty test data folder: with an empty one the path would start at the file system's
// root. The tests therefore check testdata_dir() and skip before they call this.
std::string asset_path(const char* relative)
{
    return quorv_test::testdata_dir() + "/" + relative;
}

TEST(GltfTestData, EverySharedGltfReadsWithTheManifestsCounts)
{
    if (quorv_test::testdata_dir().empty())
        GTEST_SKIP() << "no shared test data beside this clone (../shared/testdata)";
    for (const Asset& asset : kAssets)
    {
        // A SceneError is not caught here, so the first file that cannot be read ends the test;
        // wrong counts only add a failure and the loop goes on.
        const source::Description description = read_gltf(asset_path(asset.path));
        EXPECT_EQ(joint_count(description), asset.joints) << asset.path;
        EXPECT_EQ(vertex_count(description), asset.vertices) << asset.path;
        EXPECT_EQ(description.clips.size(), asset.clips) << asset.path;
    }
}

TEST(GltfTestData, TheCharactersWrittenByGltfpackReadWithTheirJointsAndClips)
{
    if (quorv_test::testdata_dir().empty())
        GTEST_SKIP() << "no shared test data beside this clone (../shared/testdata)";
    // std::system goes through the shell, where "command -v" gives a non-zero status if no
    // gltfpack is on PATH.
    if (std::system("command -v gltfpack >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "gltfpack is not installed (Debian package gltfpack)";
    quorv_test::TempDir dir;
    for (const Asset& asset : kAssets)
    {
        // The original is read again as the measure, not the table. Vertices are left out of the
        // comparison because gltfpack may merge them.
        const source::Description original = read_gltf(asset_path(asset.path));
        for (const char* options : {"", "-cc", "-noq"})
        {
            // The name is the same in each round, so every run writes over the packed file of the
            // one before.
            const std::string packed = dir.file("packed.glb");
            // The quotes keep spaces in the paths together. The options stay unquoted, so that ""
            // adds no argument at all.
            const std::string command = std::string("gltfpack -i '") + asset_path(asset.path) + "' -o '" +
                                        packed + "' " + options + " >/dev/null 2>&1";
            // Has to stop the test: after a failed run, packed.glb could still be the previous
            // round's file and would be read as if it were this one's.
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
            // Turns an unreadable result into a failure that names the file and options, and lets
            // the remaining combinations run.
            try
            {
                const source::Description description = read_gltf(packed);
                EXPECT_EQ(joint_count(description), joint_count(original)) << asset.path << " " << options;
                EXPECT_EQ(description.clips.size(), original.clips.size()) << asset.path << " " << options;
            }
            catch (const SceneError& error)
            {
                ADD_FAILURE() << asset.path << " " << options << ": " << error.what();
            }
        }
    }
}

// The file's own names say what each clip shows, except "Linear Scale", which is stored as
// a cubic spline.
TEST(GltfTestData, InterpolationTestKeepsEachSamplersInterpolation)
{
    if (quorv_test::testdata_dir().empty())
        GTEST_SKIP() << "no shared test data beside this clone (../shared/testdata)";
    const source::Description description =
        read_gltf(asset_path("khronos/InterpolationTest/interpolation_test.gltf"));
    using source::Interpolation;
    // Matched to the file's clips by position, so the rows must stay in the file's order.
    const struct
    {
        const char* name;
        Interpolation interpolation;
        // Floats in one value: 3 for a scale or translation, 4 for a rotation quaternion.
        size_t width;
    } kClips[] = {
        {"Step Scale", Interpolation::step, 3},
        {"Linear Scale", Interpolation::cubic, 3},
        {"CubicSpline Scale", Interpolation::cubic, 3},
        {"Step Rotation", Interpolation::step, 4},
        {"CubicSpline Rotation", Interpolation::cubic, 4},
        {"Linear Rotation", Interpolation::linear, 4},
        {"Step Translation", Interpolation::step, 3},
        {"CubicSpline Translation", Interpolation::cubic, 3},
        {"Linear Translation", Interpolation::linear, 3},
    };
    // Guards kClips[c] below, which has no row for a tenth clip.
    ASSERT_EQ(description.clips.size(), std::size(kClips));
    for (size_t c = 0; c < description.clips.size(); ++c)
    {
        const source::Clip& clip = description.clips[c];
        EXPECT_EQ(clip.name, kClips[c].name);
        ASSERT_EQ(clip.curves.size(), 1u) << clip.name;
        const source::Curve& curve = clip.curves[0];
        EXPECT_EQ(curve.interpolation, kClips[c].interpolation) << clip.name;
        // A cubic spline key stores an in-tangent, the value and an out-tangent; the other kinds
        // store the value alone.
        const size_t per_key = curve.interpolation == Interpolation::cubic ? 3 : 1;
        EXPECT_EQ(curve.times.size(), 5u) << clip.name;
        // With 5 keys, a cubic scale holds 5 * 3 * 3 = 45 floats, a cubic rotation 5 * 3 * 4 = 60
        // and a step rotation 5 * 1 * 4 = 20.
        EXPECT_EQ(curve.values.size(), curve.times.size() * per_key * kClips[c].width) << clip.name;
        EXPECT_TRUE(std::is_sorted(curve.times.begin(), curve.times.end())) << clip.name;
        EXPECT_EQ(clip.end, curve.times.back()) << clip.name;
    }
}

} // namespace
