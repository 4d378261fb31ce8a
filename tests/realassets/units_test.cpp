// One character in two formats, in two units: ozz's ProAnimationBank man as FBX (centimetres,
// which the host converts) and as COLLADA (centimetres too, which Assimp converts). Their
// skeletons must stand equally tall in metres; before one rule for units the FBX came out
// 100 times the COLLADA. So must their meshes: Assimp's COLLADA bone offsets once left the
// COLLADA mesh at its centimetre size beside a skeleton in metres.
#include "host/import/sceneloader.h"
#include "host/scene/scene.h"
#include "host/tools/sceneinfo.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// The world height (Z, the host's up axis) of a node at rest.
float node_height(Scene& scene, const std::string& name)
{
    for (size_t i = 0; i < scene.node_count(); ++i)
        if (scene.node(i).name() == name)
            return scene.node(i).GetNodeTM(0).GetTrans().z;
    ADD_FAILURE() << "no node " << name;
    return 0;
}

TEST(RealAssetUnits, TheSameCharacterInFbxAndColladaStandsEquallyTallInMetres)
{
    if (quorv_test::testdata_dir().empty())
        GTEST_SKIP() << "no shared test data beside this clone (../shared/testdata)";
    const std::string folder = quorv_test::testdata_dir() + "/ozz/pab/";
    ImportReport fbx_report, dae_report;
    auto fbx = import_scene_file(folder + "skeleton.fbx", ImportOptions{}, fbx_report);
    auto dae = import_scene_file(folder + "skeleton.dae", ImportOptions{}, dae_report);
    for (const char* joint : {"Head", "Neck", "Pelvis", "Lefthand"})
    {
        SCOPED_TRACE(joint);
        const float in_fbx = node_height(*fbx, joint);
        const float in_dae = node_height(*dae, joint);
        EXPECT_GT(in_fbx, 0.5f) << "a man's " << joint << " in metres";
        EXPECT_LT(in_fbx, 2.0f);
        EXPECT_NEAR(in_fbx, in_dae, 0.01f * in_dae);
    }
    const SceneSummary fbx_sizes = summarise_scene(*fbx, fbx_report);
    const SceneSummary dae_sizes = summarise_scene(*dae, dae_report);
    ASSERT_EQ(fbx_sizes.meshes.size(), 1u);
    EXPECT_NEAR(fbx_sizes.meshes[0].height(), 1.83, 0.01) << "the man's mesh in metres";
    // The COLLADA file has no geometry: no mesh is made up for it (its bones stand as tall).
    EXPECT_TRUE(dae_sizes.meshes.empty());
    EXPECT_TRUE(dae_report.no_mesh);
    // In centimetres, 100 times as tall.
    ImportOptions centimetres;
    centimetres.units = "cm";
    centimetres.metres_per_output_unit = 0.01;
    ImportReport cm_report;
    auto fbx_cm = import_scene_file(folder + "skeleton.fbx", centimetres, cm_report);
    EXPECT_NEAR(node_height(*fbx_cm, "Head"), 100 * node_height(*fbx, "Head"),
                1e-3f * node_height(*fbx_cm, "Head"));
}

} // namespace
