// The text of `quorv info`.
#include "host/assimpimport.h"
#include "host/sceneinfo.h"

#include <gtest/gtest.h>

namespace
{

const std::string kWalker = std::string(QUORV_SOURCE_DIR) + "/examples/walker.glb";

TEST(SceneInfo, TheWalkerReportNamesItsMeshClipsAndConventions)
{
    ImportReport report;
    // The import also fills the report, which describe_scene needs for the tick ranges and notes.
    auto scene = import_assimp_scene(kWalker, ImportOptions{}, report);
    const std::string text = describe_scene(kWalker, *scene, report);
    // Each entry is a fragment searched for by itself, so their order is not checked. Those with
    // line breaks and indents also pin the node's depth; those that stop after a comma leave the
    // rest of the line open.
    for (const char* line : {
             "nodes (17):\n",
             "\n  Walker\n    Hips  (bone)\n      Spine  (bone)\n",
             "    Body  (skinned mesh)\n",
             "  Body: 136 vertices, 204 triangles, 15 bones, 2 materials, 238 after texture splitting, 2 to 31 "
             "keys per bone\n",
             "  0 'Walk': 1 s, ",
             " (imported: ticks 0 to 4800)\n",
             "  1 'Idle': 1.5 s, ",
             "export: Body (mesh and animation)\n",
             "note: converted Y up to Z up",
         })
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin:\n" << text;
    EXPECT_EQ(text.find("refused"), std::string::npos) << text;
}

TEST(SceneInfo, ASceneWithoutSkinSaysTheExportWouldBeRefused)
{
    Scene scene;
    scene.add_node("Box");
    ImportReport report;
    // No importer runs here, so the warning is put in by hand. The refusal below comes from the
    // scene itself, which has a node but no mesh.
    report.warnings.push_back("the scene has meshes but no skin");
    const std::string text = describe_scene("box.dae", scene, report);
    EXPECT_NE(text.find("export: refused: the scene has no skinned mesh\n"), std::string::npos) << text;
    EXPECT_NE(text.find("warning: the scene has meshes but no skin\n"), std::string::npos) << text;
    EXPECT_THROW(require_skinned_mesh("box.dae", scene), SceneError);
}

} // namespace
