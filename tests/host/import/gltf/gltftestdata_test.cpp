// The third-party characters of the shared test data through the glTF reader, as they are and
// as gltfpack writes them back (quantized, compressed, or neither).
#include "host/import/description/sceneerror.h"
#include "host/import/gltf/gltfreader.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace
{

// Runs read_gltf over the shared test data and compares what comes back with the counts in
// kAssets, one exact error text and a table of interpolation modes. kAssets drives two tests: one
// reads each entry directly, the other sends it through gltfpack with three option sets and
// compares each result with the unpacked reading. joint_count and vertex_count reduce a
// description to the totals compared. Each test skips first when testdata_dir() is empty, before a
// path is built from it.
struct Asset
{
    const char* path;
    size_t joints; // the manifest's counts
    size_t vertices;
    size_t clips;
};

// Paths are relative to testdata_dir(). The number of rows is also the least number of files the
// directory walk must find, so a new row raises that bound as well.
const Asset kAssets[] = {
    {"khronos/RiggedSimple/RiggedSimple.gltf", 2, 160, 1},
    {"khronos/CesiumMan/CesiumMan.gltf", 19, 3273, 1},
    {"khronos/SimpleSkin/SimpleSkin.gltf", 2, 10, 1},
    {"khronos/InterpolationTest/interpolation_test.gltf", 0, 220, 9},
    {"raylib/greenman/greenman.glb", 12, 196, 4},
    {"assimp/gltf/quad_skin.glb", 10, 4, 0},
};

// Sums over the skins, so a joint listed by two skins counts twice, and a file without skins gives
// 0.
size_t joint_count(const source::Description& description)
{
    size_t joints = 0;
    for (const source::Skin& skin : description.skins)
        joints += skin.joints.size();
    return joints;
}

// Counts the positions stored in each primitive; a mesh placed by several nodes still counts once.
size_t vertex_count(const source::Description& description)
{
    size_t vertices = 0;
    for (const source::Mesh& mesh : description.meshes)
        for (const source::Primitive& primitive : mesh.primitives)
            vertices += primitive.positions.size();
    return vertices;
}

// With an empty testdata_dir() the result would be a path from the filesystem root, which is why
// callers check for that first.
std::string asset_path(const char* relative)
{
    return quorv_test::testdata_dir() + "/" + relative;
}

// Every .gltf and .glb there (the damaged copies in bad/ aside) reads; those of the manifest
// with its counts.
TEST(GltfTestData, EverySharedGltfReadsWithTheManifestsCounts)
{
    if (quorv_test::testdata_dir().empty())
        GTEST_SKIP() << "no shared test data beside this clone (../shared/testdata)";
    size_t found = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(quorv_test::testdata_dir()))
    {
        const std::string path = entry.path().string();
        const std::string extension = entry.path().extension().string();
        if ((extension != ".gltf" && extension != ".glb") || path.find("/bad/") != std::string::npos)
            continue;
        ++found;
        // A SceneError is recorded and the walk goes on, so one run names every file that is
        // refused.
        try
        {
            read_gltf(path);
        }
        catch (const SceneError& error)
        {
            ADD_FAILURE() << error.what();
        }
    }
    // Without this bound an empty or half-filled directory would pass the walk with nothing read.
    // Additional files are welcome, hence at least and not equal.
    EXPECT_GE(found, std::size(kAssets));
    for (const Asset& asset : kAssets)
    {
        const source::Description description = read_gltf(asset_path(asset.path));
        EXPECT_EQ(joint_count(description), asset.joints) << asset.path;
        EXPECT_EQ(vertex_count(description), asset.vertices) << asset.path;
        EXPECT_EQ(description.clips.size(), asset.clips) << asset.path;
    }
}

// The damaged copies: a NaN is refused where it is; 1e38 is a float, read as it is (what it
// does to the pose is for the steps after the reader).
TEST(GltfTestData, TheDamagedCopiesAreRefusedWhereTheyAreNotFinite)
{
    if (quorv_test::testdata_dir().empty())
        GTEST_SKIP() << "no shared test data beside this clone (../shared/testdata)";
    const std::string nan = asset_path("bad/simpleskin-inverse-bind-nan.gltf");
    try
    {
        read_gltf(nan);
        ADD_FAILURE() << "read " << nan;
    }
    catch (const SceneError& error)
    {
        // The whole text is compared, so the path as it was passed in, the accessor, its user and
        // the element index are all fixed by this test.
        EXPECT_EQ(
            std::string(error.what()),
            nan +
                ": accessors[4] (skins[0].inverseBindMatrices): element 0 holds a value that is not finite");
    }
    // 1e38 lies below the largest float, about 3.4e38, so it stays finite.
    for (const char* finite : {"bad/riggedsimple-keyframe-1e38.gltf", "bad/simpleskin-inverse-bind-1e38.gltf",
                               "bad/simpleskin-node-translation-1e38.gltf"})
        EXPECT_NO_THROW(read_gltf(asset_path(finite))) << finite;
}

TEST(GltfTestData, TheCharactersWrittenByGltfpackReadWithTheirJointsAndClips)
{
    if (quorv_test::testdata_dir().empty())
        GTEST_SKIP() << "no shared test data beside this clone (../shared/testdata)";
    if (std::system("command -v gltfpack >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "gltfpack is not installed (Debian package gltfpack)";
    quorv_test::TempDir dir;
    for (const Asset& asset : kAssets)
    {
        const source::Description original = read_gltf(asset_path(asset.path));
        for (const char* options : {"", "-cc", "-noq"})
        {
            const std::string packed = dir.file("packed.glb");
            const std::string command = std::string("gltfpack -i '") + asset_path(asset.path) + "' -o '" +
                                        packed + "' " + options + " >/dev/null 2>&1";
            // Each run writes the same packed.glb. Going on after a failed run could read the
            // output of the previous options and pass on it, so the test stops here.
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
            try
            {
                const source::Description description = read_gltf(packed);
                // The unpacked reading is the reference. Vertex totals are not compared, since
                // gltfpack may merge vertices.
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
    // Rows follow the order of the clips in the file, because they are matched by index; width is
    // the number of floats in one value, 3 for a vector and 4 for a quaternion.
    const struct
    {
        const char* name;
        Interpolation interpolation;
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
    // Has to stop the test on a mismatch, as the loop indexes kClips by the clip's position.
    ASSERT_EQ(description.clips.size(), std::size(kClips));
    for (size_t c = 0; c < description.clips.size(); ++c)
    {
        const source::Clip& clip = description.clips[c];
        EXPECT_EQ(clip.name, kClips[c].name);
        ASSERT_EQ(clip.curves.size(), 1u) << clip.name;
        const source::Curve& curve = clip.curves[0];
        EXPECT_EQ(curve.interpolation, kClips[c].interpolation) << clip.name;
        // A cubic key stores an in-tangent, a value and an out-tangent. With 5 keys a cubic
        // rotation holds 5 * 3 * 4 = 60 floats, a step rotation 5 * 1 * 4 = 20.
        const size_t per_key = curve.interpolation == Interpolation::cubic ? 3 : 1;
        EXPECT_EQ(curve.times.size(), 5u) << clip.name;
        EXPECT_EQ(curve.values.size(), curve.times.size() * per_key * kClips[c].width) << clip.name;
        EXPECT_TRUE(std::is_sorted(curve.times.begin(), curve.times.end())) << clip.name;
        EXPECT_EQ(clip.end, curve.times.back()) << clip.name;
    }
}

} // namespace
