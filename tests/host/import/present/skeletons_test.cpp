// Skeletons of a description: a node whose primitives are weighted to two separate skeletons
// (as Assimp gives a node's meshes one skin) is split into one skinned mesh per skeleton, and
// each skeleton is presented on its own; primitives within one skeleton stay together.
#include "host/import/assimp/assimploader.h"
#include "host/import/description/sceneerror.h"
#include "host/import/present/importscene.h"
#include "host/import/present/skeletons.h"
#include "host/tools/sceneinfo.h"
#include "importhelpers.h"
#include "support/sourcebuild.h"
#include "support/splitcharacters.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

using namespace import_test;

namespace
{

using source_build::node;

source::Primitive triangle(float x, uint16_t joint)
{
    return source_build::rigid_triangle({{x, 0, 1}, {x + 1, 0, 1}, {x, 1, 1}}, {joint, joint, joint});
}

// HipsA > HeadA at the origin, HipsB > HeadB at x = 5, and Body: one mesh whose first
// triangle is weighted to HeadA, its second to HeadB (skin ranks 1 and 3), its third to
// nothing. Z up, so that no axis turn enters the numbers.
source::Description two_skeletons_one_node()
{
    source::Description d;
    d.path = "pair.fbx";
    d.format = source::Format::fbx;
    d.up = source::Up::z;
    d.nodes = {node("HipsA", -1, {}), node("HeadA", 0, {0, 0, 1}), node("HipsB", -1, {5, 0, 0}),
               node("HeadB", 2, {0, 0, 1}), node("Body", -1, {})};
    d.nodes[4].mesh = 0;
    d.nodes[4].skin = 0;
    source::Primitive bare = triangle(0, 0);
    bare.influences = 0;
    bare.joints.clear();
    bare.weights.clear();
    d.meshes.push_back({"Body", {triangle(0, 1), triangle(5, 3), bare}});
    source::Skin skin;
    skin.joints = {0, 1, 2, 3};
    for (source::Vec3 at : {source::Vec3{0, 0, 0}, {0, 0, 1}, {5, 0, 0}, {5, 0, 1}})
    {
        source::Mat4 inverse_bind;
        inverse_bind.m[12] = -at.x;
        inverse_bind.m[14] = -at.z;
        skin.inverse_bind.push_back(inverse_bind);
    }
    d.skins.push_back(skin);
    return d;
}

std::vector<SceneNode*> skinned_nodes(Scene& scene)
{
    std::vector<SceneNode*> found;
    for (size_t i = 0; i < scene.node_count(); ++i)
        if (find_skin(scene.node(i)))
            found.push_back(&scene.node(i));
    return found;
}

bool has_line(const std::vector<std::string>& lines, const std::string& wanted)
{
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

TEST(Skeletons, ANodeWeightedToTwoSkeletonsIsSplitAndEachIsPresentedAlone)
{
    const source::Description d = two_skeletons_one_node();
    EXPECT_EQ(skeleton_names(d, true), (std::vector<std::string>{"HipsA", "HipsB"}));

    ImportReport all;
    auto every = present_scene(d, ImportOptions{}, all);
    EXPECT_EQ(skinned_nodes(*every).size(), 2u);
    EXPECT_EQ(all.skeletons, (std::vector<std::string>{"HipsA", "HipsB"}));
    EXPECT_TRUE(has_line(all.notes,
                         "Body: its meshes are bound to 2 skeletons (HipsA, HipsB): one mesh per skeleton"));

    const struct
    {
        const char* root;
        const char* head;
        float x; // where the skeleton's triangle starts
        bool warns_unskinned;
    } cases[] = {{"HipsA", "HeadA", 0, true}, {"HipsB", "HeadB", 5, false}};
    for (int k = 0; k < 2; ++k)
    {
        SCOPED_TRACE(cases[k].root);
        ImportOptions options;
        options.skeleton = k;
        ImportReport report;
        auto scene = present_scene(d, options, report);
        const std::vector<SceneNode*> skinned = skinned_nodes(*scene);
        ASSERT_EQ(skinned.size(), 1u);
        EXPECT_STREQ(skinned[0]->GetName(), "Body");
        PhysiqueModifier& skin = skin_of(*skinned[0]);
        SceneNode* head = find_node(*scene, cases[k].head);
        EXPECT_EQ(bones_of(*scene, skin), (std::vector<SceneNode*>{find_node(*scene, cases[k].root), head}));
        const SceneMesh& mesh = mesh_of(*skinned[0]);
        ASSERT_EQ(mesh.vertices.size(), 3u);
        EXPECT_LT(largest_distance(mesh.vertices[0], Point3(cases[k].x, 0, 1)), 1e-6f);
        for (const auto& vertex : skin.vertices)
            EXPECT_EQ(vertex->bone, head);
        // Said by one skeleton's presentation only, so an export says it once.
        EXPECT_EQ(
            has_line(report.warnings, "Body: 1 unskinned meshes of the node left out of its skinned mesh"),
            cases[k].warns_unskinned);
    }

    ImportOptions beyond;
    beyond.skeleton = 2;
    ImportReport report;
    EXPECT_THROW(present_scene(d, beyond, report), SceneError);
}

TEST(Skeletons, PrimitivesWeightedWithinOneSkeletonStayOneMesh)
{
    // The second triangle weighted to HipsA, which holds HeadA: one skeleton.
    source::Description d = two_skeletons_one_node();
    d.meshes[0].primitives[1].joints = {0, 0, 0};
    d.skins[0].joints = {0, 1};
    d.skins[0].inverse_bind.resize(2);
    EXPECT_EQ(skeleton_names(d, true), (std::vector<std::string>{"HipsA"}));
    ImportReport report;
    auto scene = present_scene(d, ImportOptions{}, report);
    ASSERT_EQ(skinned_nodes(*scene).size(), 1u);
    EXPECT_EQ(mesh_of(*skinned_nodes(*scene)[0]).faces.size(), 2u);
}

TEST(Skeletons, TheAssimpReadersNodeOfTwoSkeletonsIsSplit)
{
    quorv_test::TempDir dir;
    const std::string path = dir.file("split.gltf");
    // The same two characters as a glTF file read through Assimp, which gives the node's two
    // primitives as two meshes under one skin (as it does for FBX and COLLADA).
    quorv_test::write_file(path, quorv_test::split_characters_gltf("", false));
    const source::Description d = read_scene_through_assimp(path);
    ASSERT_EQ(skeleton_names(d, true), (std::vector<std::string>{"HipsA", "HipsB"}));
    ImportOptions options;
    options.skeleton = 1;
    ImportReport report;
    auto scene = present_scene(d, options, report);
    const std::vector<SceneNode*> skinned = skinned_nodes(*scene);
    ASSERT_EQ(skinned.size(), 1u);
    PhysiqueModifier& skin = skin_of(*skinned[0]);
    EXPECT_EQ(bones_of(*scene, skin),
              (std::vector<SceneNode*>{find_node(*scene, "HipsB"), find_node(*scene, "HeadB")}));
    EXPECT_EQ(mesh_of(*skinned[0]).faces.size(), 1u);
}

} // namespace
