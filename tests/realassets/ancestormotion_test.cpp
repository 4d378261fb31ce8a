// Motion above a skeleton's root: a clip that moves a node above the root bone, but not the
// root, still moves the written root between the clip's ends, as the source does. A small
// generated glTF shows it under both key rules; the shared characters' own clips are held to
// their sources at mid-clip times.
#include "../host/cli/runquorv.h"
#include "sourcecompare.h"
#include "support/gltfbuilder.h"

#include "host/import/reshape/importunits.h"
#include "host/import/sceneloader.h"
#include "host/tools/writtenfile.h"
#include "support/tempdir.h"
#include "vornak/animfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace
{

using quorv_test::run_quorv;
using quorv_test::TempDir;

// "Carrier" (no joint) holds the skeleton: joint "Root" a metre up, joint "Tip" a metre above
// it; a triangle bound to both. The clip slides Carrier out and back along X (keys at 0, 0.5
// and 1 s) and turns it a quarter about Y over the second, so the root's path is no straight
// line between its ends. With `root_turns` the root tips about X by 0.2 s as well, a key
// time of its own. With `glove`, a second triangle is skinned to Tip alone: a skeleton of its
// own, below the first one's bones.
std::string carried_skeleton(bool root_turns, bool glove = false)
{
    gltf_test::DocBuilder doc;
    const gltf_test::SkinnedTriangle body =
        doc.skinned_triangle({0, 1, 0, 0.2f, 1.5f, 0, 0, 2, 0}, {0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0},
                             {1, 0, 0, 0, 0.6f, 0.4f, 0, 0, 1, 0, 0, 0});
    const int inverse_binds = doc.floats({1,      0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1,
                                          /**/ 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -2, 0, 1},
                                         "MAT4");
    const float s = std::sqrt(0.5f);
    const int slide_times = doc.floats({0, 0.5f, 1}, "SCALAR");
    const int slide = doc.floats({0, 0, 0, 1, 0, 0, 0, 0, 0}, "VEC3");
    const int turn_times = doc.floats({0, 1}, "SCALAR");
    const int turn = doc.floats({0, 0, 0, 1, 0, s, 0, s}, "VEC4");
    const int tip_times = doc.floats({0, 0.2f}, "SCALAR");
    const int tip = doc.floats({0, 0, 0, 1, 0.2588190f, 0, 0, 0.9659258f}, "VEC4");
    auto sampler = [](int input, int output)
    { return "{\"input\":" + std::to_string(input) + ",\"output\":" + std::to_string(output) + "}"; };
    auto channel = [](int sampler, int node, const char* path)
    {
        return "{\"sampler\":" + std::to_string(sampler) + ",\"target\":{\"node\":" + std::to_string(node) +
               ",\"path\":\"" + path + "\"}}";
    };
    doc.meshes = "[" + gltf_test::DocBuilder::mesh_json(body);
    doc.nodes = "[{\"name\":\"Carrier\",\"children\":[1]},"
                "{\"name\":\"Root\",\"translation\":[0,1,0],\"children\":[2]},"
                "{\"name\":\"Tip\",\"translation\":[0,1,0]},{\"name\":\"Body\",\"mesh\":0,\"skin\":0}";
    doc.skins = "[{\"joints\":[1,2],\"inverseBindMatrices\":" + std::to_string(inverse_binds) + "}";
    doc.scenes = "[{\"nodes\":[0,3]}]";
    if (glove)
    {
        gltf_test::SkinnedTriangle glove_triangle = body;
        glove_triangle.joints = doc.joints(std::vector<uint8_t>(12, 0));
        glove_triangle.weights = doc.floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4");
        const int tip_bind = doc.floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -2, 0, 1}, "MAT4");
        doc.meshes += "," + gltf_test::DocBuilder::mesh_json(glove_triangle);
        doc.nodes += ",{\"name\":\"Glove\",\"mesh\":1,\"skin\":1}";
        doc.skins += ",{\"joints\":[2],\"inverseBindMatrices\":" + std::to_string(tip_bind) + "}";
        doc.scenes = "[{\"nodes\":[0,3,4]}]";
    }
    doc.meshes += "]";
    doc.nodes += "]";
    doc.skins += "]";
    doc.animations = "[{\"name\":\"sway\",\"samplers\":[" + sampler(slide_times, slide) + "," +
                     sampler(turn_times, turn) + "," + sampler(tip_times, tip) + "],\"channels\":[" +
                     channel(0, 0, "translation") + "," + channel(1, 0, "rotation") +
                     (root_turns ? "," + channel(2, 1, "rotation") : std::string()) + "]}]";
    return doc.gltf();
}

struct Exported
{
    WrittenFile mesh;
    WrittenFile animation;
};

// The file pair written for OUT.vn3, or for the skeleton named `skeleton` (OUT_NAME.vn3).
Exported export_both(const TempDir& dir, const std::string& scene, const std::vector<std::string>& extra,
                     const std::string& skeleton = "")
{
    std::vector<std::string> args{"export", scene, "-o", dir.file("out.vn3"), "--type", "both"};
    args.insert(args.end(), extra.begin(), extra.end());
    const auto run = run_quorv(args);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string stem = dir.file(skeleton.empty() ? "out" : "out_" + skeleton);
    return {load_written_file(stem + ".vn3"), load_written_file(stem + ".vna")};
}

TEST(AncestorMotion, ARootBelowAMovingNodeFollowsItAtEveryKeyTime)
{
    struct Case
    {
        const char* name;
        bool root_turns;
        std::vector<std::string> options;
        std::vector<float> root_seconds; // the times the written root is keyed at
    };
    std::vector<float> grid;
    for (int k = 0; k <= 30; ++k)
        grid.push_back(k / 30.0f);
    const Case cases[] = {
        {"baked: the grid", false, {}, grid},
        // The carrier's keys joined to the root's own.
        {"source keys: the union", true, {"--source-keys"}, {0, 0.2f, 0.5f, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string scene = dir.file("carried.gltf");
        quorv_test::write_file(scene, carried_skeleton(c.root_turns));
        const Exported out = export_both(dir, scene, c.options);
        ASSERT_TRUE(out.mesh.mesh && out.animation.animation);
        const MeshFile& file = *out.mesh.mesh;
        ASSERT_EQ(file.mesh_count(), 1);
        ASSERT_EQ(file.mesh(0).bone_count, 2);
        const AnimObj& root = *out.animation.animation->tree(0).engine;
        EXPECT_EQ(root.keys().count(), int(c.root_seconds.size()));
        if (root.keys().count() != int(c.root_seconds.size()))
            continue;
        std::vector<KeyMoment> checked;
        for (size_t k = 0; k < c.root_seconds.size(); ++k)
            checked.push_back({float(root.keys().at(int(k)).time), double(c.root_seconds[k])});
        const source::Description source = read_scene_description(scene);
        expect_bones_posed_as_source(file, file.mesh(0), root, source, 0, checked, 1e-4f);
    }
}

// Kept a skeleton of its own (--separate-skeletons; by default it joins the body's), the
// glove's file pair holds Tip alone: Root, a bone of the body, is no bone there, and its own
// turn (at 0.2 s) joins the carrier's keys on the glove's root.
TEST(AncestorMotion, ASkeletonBelowAnotherSkeletonsBonesFollowsThem)
{
    TempDir dir;
    const std::string scene = dir.file("gloved.gltf");
    quorv_test::write_file(scene, carried_skeleton(true, true));
    const Exported out = export_both(dir, scene, {"--source-keys", "--separate-skeletons"}, "Tip");
    ASSERT_TRUE(out.mesh.mesh && out.animation.animation);
    const MeshFile& file = *out.mesh.mesh;
    ASSERT_EQ(file.mesh(0).bone_count, 1);
    const AnimObj& tip = *out.animation.animation->tree(0).engine;
    ASSERT_EQ(tip.keys().count(), 4);
    std::vector<KeyMoment> moments;
    for (int k = 0; k < 4; ++k)
        moments.push_back({float(tip.keys().at(k).time), std::vector<double>{0, 0.2, 0.5, 1}[size_t(k)]});
    expect_bones_posed_as_source(file, file.mesh(0), tip, read_scene_description(scene), 0, moments, 1e-4f);
}

// Every bone of a shared character, root in the world, at mid-clip times of its own clip.
// (Characters whose armature is scaled, as Blender's FBX files are, are left out: the probes
// would see the source's scaled axes, which the rigid written bones bake into lengths.)
TEST(AncestorMotion, SharedCharactersPoseAsTheirSourcesMidClip)
{
    if (quorv_test::testdata_dir().empty())
        GTEST_SKIP() << "no shared test data beside this clone (../shared/testdata)";
    for (const char* path : {"ozz/pab/skeleton.fbx", "khronos/CesiumMan/CesiumMan.gltf",
                             "khronos/RiggedSimple/RiggedSimple.gltf"})
    {
        SCOPED_TRACE(path);
        TempDir dir;
        const std::string scene = quorv_test::testdata_dir() + "/" + path;
        // Every baked key: the probes read sample k at key k.
        const Exported out = export_both(dir, scene, {"--key-error", "0"});
        ASSERT_TRUE(out.mesh.mesh && out.animation.animation);
        source::Description source = read_scene_description(scene);
        scale_lengths(source, source.metres_per_unit); // the files are in metres
        const AnimObj& tree = *out.animation.animation->tree(0).engine;
        const AnimObj& keyed = most_keyed_bone(tree);
        const int keys = keyed.keys().count();
        ASSERT_GT(keys, 2);
        std::vector<KeyMoment> moments;
        for (int key : {keys / 4, keys / 2, 3 * keys / 4})
            moments.push_back({float(keyed.keys().at(key).time), key / 30.0});
        expect_bones_posed_as_source(*out.mesh.mesh, out.mesh.mesh->mesh(0), tree, source, 0, moments, 1e-4f);
    }
}

} // namespace
