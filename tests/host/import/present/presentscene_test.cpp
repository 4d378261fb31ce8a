// The shared import steps on small hand-built descriptions, where a fault shows at once: the
// bind-shape placement, a joint whose parent is not a joint, and the weld's order.
#include "host/import/present/importscene.h"
#include "importhelpers.h"
#include "support/sourcebuild.h"

#include <gtest/gtest.h>

using namespace import_test;

namespace
{

using source_build::node;

// Root > Joint, and Mesh (at x = 5) with one triangle bound wholly to Joint (at z = 1).
// Z up, so that no axis turn enters the numbers.
source::Description one_joint(source::BindShape shape)
{
    source::Description d;
    d.path = "hand.fbx";
    d.format = shape == source::BindShape::as_stored ? source::Format::gltf : source::Format::fbx;
    d.up = source::Up::z;
    d.bind_shape = shape;
    d.nodes = {node("Root", -1, {}), node("Joint", 0, {0, 0, 1}), node("Mesh", -1, {5, 0, 0})};
    d.nodes[2].mesh = 0;
    d.nodes[2].skin = 0;
    d.meshes.push_back(
        {"Mesh", {source_build::rigid_triangle({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0})}});
    source::Skin skin;
    skin.joints = {1};
    source::Mat4 inverse_bind;
    inverse_bind.m[14] = -1; // the joint at z = 1
    skin.inverse_bind = {inverse_bind};
    d.skins.push_back(skin);
    return d;
}

TEST(PresentScene, TheBindShapeSaysWhetherTheMeshNodePlacesTheMesh)
{
    const struct
    {
        source::BindShape shape;
        float x; // where the first vertex and the joint's bind land along x
    } cases[] = {{source::BindShape::as_stored, 0}, {source::BindShape::mesh_node_world, 5}};
    for (const auto& c : cases)
    {
        ImportReport report;
        auto scene = present_scene(one_joint(c.shape), ImportOptions{}, report);
        SceneNode* mesh = skinned_node(*scene);
        ASSERT_NE(mesh, nullptr);
        const SceneMesh& host = mesh_of(*mesh);
        ASSERT_EQ(host.vertices.size(), 3u);
        EXPECT_LT(largest_distance(host.vertices[0], Point3(c.x + 1, 0, 0)), 1e-6f) << c.x;
        // The inverse bind speaks the space the vertices are stored in, so the joint is bound
        // where the mesh is placed, and the offset is the same either way.
        PhysiqueModifier& skin = skin_of(*mesh);
        SceneNode* joint = find_node(*scene, "Joint");
        EXPECT_EQ(skin.vertices[0]->bone, joint);
        EXPECT_LT(largest_distance(bind_of(skin, *joint).GetTrans(), Point3(c.x, 0, 1)), 1e-6f) << c.x;
        EXPECT_LT(largest_distance(skin.vertices[0]->offset, Point3(1, 0, -1)), 1e-6f) << c.x;
    }
}

TEST(PresentScene, ANodeBetweenTwoJointsAnswersTheBindQuery)
{
    // Root (joint) > Gap (no joint, at z = 2) > Tip (joint, 1 above Gap).
    source::Description d = one_joint(source::BindShape::as_stored);
    d.nodes = {node("Root", -1, {}), node("Gap", 0, {0, 0, 2}), node("Tip", 1, {0, 0, 1}),
               node("Mesh", -1, {})};
    d.nodes[3].mesh = 0;
    d.nodes[3].skin = 0;
    source::Mat4 root_inverse, tip_inverse;
    tip_inverse.m[14] = -3;
    d.skins[0].joints = {0, 2};
    d.skins[0].inverse_bind = {root_inverse, tip_inverse};
    d.meshes[0].primitives[0].joints = {0, 1, 1};
    ImportReport report;
    auto scene = present_scene(d, ImportOptions{}, report);
    PhysiqueModifier& skin = skin_of(*skinned_node(*scene));
    SceneNode* gap = find_node(*scene, "Gap");
    EXPECT_EQ(bones_of(*scene, skin),
              (std::vector<SceneNode*>{find_node(*scene, "Root"), gap, find_node(*scene, "Tip")}));
    EXPECT_LT(largest_distance(bind_of(skin, *gap).GetTrans(), Point3(0, 0, 2)), 1e-6f);
    bool noted = false;
    for (const std::string& note : report.notes)
        noted = noted || note == "Mesh: bones added between the skeleton's root and its joints: Gap";
    EXPECT_TRUE(noted);
}

TEST(PresentScene, WeldingKeepsTheOrderOfFirstAppearance)
{
    // Corners 0 and 2 share a position and a joint: one vertex. Corner 4 shares corner 1's
    // position but not its joint: a vertex of its own, after the others.
    source::Description d = one_joint(source::BindShape::as_stored);
    d.nodes.push_back(node("Other", 0, {}));
    d.skins[0].joints = {1, 3};
    d.skins[0].inverse_bind.push_back({});
    source::Primitive& p = d.meshes[0].primitives[0];
    p.positions = {{1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {2, 2, 2}};
    p.indices = {0, 1, 3, 2, 4, 5};
    p.joints = {0, 0, 0, 0, 1, 0};
    p.weights = {1, 1, 1, 1, 1, 1};
    ImportReport report;
    auto scene = present_scene(d, ImportOptions{}, report);
    SceneNode* mesh = skinned_node(*scene);
    const SceneMesh& host = mesh_of(*mesh);
    const std::vector<Point3> expected = {{1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 1, 0}, {2, 2, 2}};
    EXPECT_EQ(host.vertices, expected);
    ASSERT_EQ(host.faces.size(), 2u);
    EXPECT_EQ(host.faces[1].v[0], 0u);
    EXPECT_EQ(host.faces[1].v[1], 3u);
    EXPECT_EQ(skin_of(*mesh).vertices[3]->bone, find_node(*scene, "Other"));
}

} // namespace
