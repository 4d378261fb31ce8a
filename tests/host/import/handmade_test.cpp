// A small glTF written by the test, for what the shared characters do not show at once: an
// armature scaled by 100, two nodes of one name, a joint left out of the skin between two
// weighted ones, a mesh node inside the skeleton and a weight tie.
#include "host/import/sceneloader.h"
#include "importhelpers.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace import_test;

namespace
{

// Armature (scale 100) > Bone > Bone > Tip > Mesh; the skin's joints are the first Bone and
// Tip (the second Bone carries no weight and is not listed). Vertices in world units.
std::string scaled_armature_gltf()
{
    std::string bin;
    append<float>(bin, {10, 0, 0, 0, 0, 10, 10, 200, 0, 0, 200, 10});                // 0: positions, 48 bytes
    append<uint8_t>(bin, {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});          // 48: joints, 16
    append<float>(bin, {1, 0, 0, 0, 0.5f, 0.5f, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});      // 64: weights, 64
    append<uint16_t>(bin, {0, 1, 2, 1, 3, 2});                                       // 128: indices, 12
    append<uint16_t>(bin, {0, 0});                                                   // padding to 144
    append<float>(bin, {0.01f, 0, 0, 0, 0, 0.01f, 0, 0, 0, 0, 0.01f, 0, 0, 0,  0, 1, // 144: bind matrices
                        0.01f, 0, 0, 0, 0, 0.01f, 0, 0, 0, 0, 0.01f, 0, 0, -2, 0, 1});
    // Vertex 1 weighs 0.5 on each joint, joint 1 listed first: the tie goes to joint 0.
    return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
  "nodes": [
    {"name": "Armature", "scale": [100, 100, 100], "children": [1]},
    {"name": "Bone", "children": [2]},
    {"name": "Bone", "translation": [0, 1, 0], "children": [3]},
    {"name": "Tip", "translation": [0, 1, 0], "children": [4]},
    {"name": "Mesh", "mesh": 0, "skin": 0}],
  "skins": [{"joints": [1, 3], "inverseBindMatrices": 4}],
  "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "JOINTS_0": 1, "WEIGHTS_0": 2}, "indices": 3}]}],
  "buffers": [{"byteLength": 272, "uri": "data:application/octet-stream;base64,)" +
           base64(bin) + R"("}],
  "bufferViews": [
    {"buffer": 0, "byteOffset": 0, "byteLength": 48},
    {"buffer": 0, "byteOffset": 48, "byteLength": 16},
    {"buffer": 0, "byteOffset": 64, "byteLength": 64},
    {"buffer": 0, "byteOffset": 128, "byteLength": 12},
    {"buffer": 0, "byteOffset": 144, "byteLength": 128}],
  "accessors": [
    {"bufferView": 0, "componentType": 5126, "count": 4, "type": "VEC3", "min": [0, 0, 0], "max": [10, 200, 10]},
    {"bufferView": 1, "componentType": 5121, "count": 4, "type": "VEC4"},
    {"bufferView": 2, "componentType": 5126, "count": 4, "type": "VEC4"},
    {"bufferView": 3, "componentType": 5123, "count": 6, "type": "SCALAR"},
    {"bufferView": 4, "componentType": 5126, "count": 2, "type": "MAT4"}]})";
}

bool mentions(const std::vector<std::string>& lines, const std::string& part)
{
    for (const std::string& line : lines)
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}

TEST(HandmadeSkin, ScaleIsBakedTheSkeletonIsOneTreeAndTheMeshNodeMovesOut)
{
    quorv_test::TempDir dir;
    const std::string path = dir.file("armature.gltf");
    quorv_test::write_file(path, scaled_armature_gltf());
    ImportReport report;
    auto scene = import_scene_file(path, ImportOptions{}, report);

    ASSERT_EQ(scene->node_count(), 5u);
    SceneNode& armature = scene->node(0);
    SceneNode& bone = scene->node(1);
    SceneNode& middle = scene->node(2);
    SceneNode& tip = scene->node(3);
    EXPECT_EQ(bone.name(), "Bone");
    EXPECT_EQ(middle.name(), "Bone"); // duplicate names are kept
    EXPECT_EQ(armature.rest_scale(), Point3(1, 1, 1));
    EXPECT_TRUE(
        mentions(report.notes, "uniform scale baked into translations and vertex positions: Armature (100)"));
    // Translations carry the armature's scale; glTF's y is the host's z.
    EXPECT_LT(largest_distance(middle.rest_position(), Point3(0, 0, 100)), 1e-4f);
    EXPECT_LT(largest_distance(tip.world_tm(0).GetTrans(), Point3(0, 0, 200)), 1e-4f);

    // The mesh node sat under Tip; it goes where its parent holds the whole skeleton.
    SceneNode* mesh = skinned_node(*scene);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->name(), "Mesh");
    EXPECT_EQ(mesh->parent(), &bone);
    EXPECT_TRUE(mentions(report.notes, "Mesh placed under Bone"));
    EXPECT_TRUE(mesh->world_tm(0).IsIdentity() ||
                largest_distance(mesh->world_tm(0).GetTrans(), Point3(0, 0, 0)) < 1e-4f);

    // The unweighted middle Bone answers the bind query with its bind-pose world transform.
    PhysiqueModifier& skin = skin_of(*mesh);
    EXPECT_EQ(bones_of(*scene, skin), (std::vector<SceneNode*>{&bone, &middle, &tip}));
    EXPECT_TRUE(mentions(report.notes, "bones added between the skeleton's root and its joints: Bone"));
    const Matrix3 middle_bind = bind_of(skin, middle);
    EXPECT_LT(largest_distance(middle_bind.GetTrans(), Point3(0, 0, 100)), 1e-4f);
    EXPECT_LT(largest_distance(middle_bind.GetRow(0), Point3(1, 0, 0)), 1e-6f); // scale removed

    // Rigid offsets in the bones' unscaled spaces; the 0.5/0.5 tie goes to joint 0.
    ASSERT_EQ(skin.vertices.size(), 4u);
    const SceneNode* expected_bone[] = {&bone, &bone, &tip, &tip};
    const Point3 expected_offset[] = {{10, 0, 0}, {0, -10, 0}, {10, 0, 0}, {0, -10, 0}};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(skin.vertices[i]->bone, expected_bone[i]) << i;
        EXPECT_LT(largest_distance(skin.vertices[i]->offset, expected_offset[i]), 1e-4f) << i;
    }
}

} // namespace
