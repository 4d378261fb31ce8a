// The text of `quorv info`.
#include "host/import/sceneloader.h"
#include "host/scene/physique.h"
#include "host/scene/scenecontrol.h"
#include "host/tools/sceneinfo.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace
{

// Serves both as the file to import and as the name describe_scene prints, so its length is also
// where the report's first line ends.
const std::string kWalker = std::string(QUORV_SOURCE_DIR) + "/examples/walker.glb";

// `mesh` as `node`'s object, every vertex bound wholly to `bone`.
void bind_to_bone(Scene& scene, SceneNode& node, SceneMesh mesh, SceneNode& bone)
{
    // The skin is filled while the mesh is still whole: the vertex count has to be read before the
    // mesh is moved into the object below, or there would be no sound count to size the bindings
    // by.
    auto skin = std::make_unique<PhysiqueModifier>();
    skin->set_bind(&bone, Matrix3(1));
    skin->vertices.assign(mesh.vertices.size(), PhysiqueVertex{&bone, Point3()});
    // Ownership runs inwards from the node: the node takes the derived object, which takes the
    // mesh object and the skin. Both constructors are given the ledger of the same scene the node
    // belongs to.
    auto derived = std::make_unique<SceneDerivedObject>(
        std::make_unique<SceneTriObject>(std::move(mesh), scene.ledger()), scene.ledger());
    derived->add_modifier(std::move(skin));
    node.set_object(std::move(derived));
}

// Each expected piece is searched for on its own, so the text between the pieces is free to
// change. The two clip rows stop short of the source-key column, which leaves those counts
// unpinned, but "exported" followed by the Idle row fixes how Walk's row ends. The steps are
// seconds times 30: 1.5 s gives 45.
TEST(SceneInfo, TheWalkerReportNamesItsMeshClipsAndConventions)
{
    ImportReport report;
    // The import fills the report that describe_scene reads next, so this call has to come first.
    auto scene = import_scene_file(kWalker, ImportOptions{}, report);
    const std::string text = describe_scene(kWalker, *scene, report);
    for (const char* line : {
             "export: Body (mesh and animation): 136 vertices (238 after texture splitting), 204 triangles, "
             "15 bones\n",
             "export: clip 0 'Walk': 1 s in the source, exported as 30 steps of 1/30 s (1 s); 1 other clip "
             "(--clip NAME|INDEX, or --clip all)\n",
             "  node  vertices  split  triangles  bones  materials  keys per bone\n"
             "  Body       136    238        204     15          2        2 to 31\n",
             "clips (2; seconds in the source, steps of 1/30 s exported, from and to in seconds of the "
             "file's clock; the engine's lengths: quorv inspect on the written .vna)\n",
             "  #  name  seconds  steps   from     to  source keys  nodes\n"
             "  0  Walk    1.000     30  0.000  1.000 ",
             "exported\n  1  Idle    1.500     45  0.000  1.500 ",
             "nodes (17)\n  Walker\n  ├─ Hips (bone)\n  │  ├─ Spine (bone)\n",
             "  └─ Body (skinned mesh)\n",
             "\nnotes\n  converted Y up to Z up",
         })
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin:\n" << text;
    EXPECT_EQ(text.find("refused"), std::string::npos) << text;
    // With a start position of 0, rfind can match only at the very beginning, so npos here means
    // the text does not open with the verdict.
    EXPECT_EQ(text.rfind("export: ", 0), std::string::npos) << "the verdict follows the file's name";
    // The first newline followed by the verdict sits exactly at the path's length: line one is the
    // path and nothing else, line two the verdict.
    EXPECT_EQ(text.find("\nexport: "), kWalker.size()) << "the verdict comes first";
}

// --brief stops after the verdict; a deep chain is collapsed unless the whole tree is asked
// for; --json holds the same summary.
TEST(SceneInfo, BriefTreeAndJsonViews)
{
    // A single chain, Joint0 to Joint9, each node the parent of the next. The first has a null
    // parent and so is a root.
    Scene scene;
    SceneNode* parent = nullptr;
    for (int depth = 0; depth < 10; ++depth)
        parent = &scene.add_node("Joint" + std::to_string(depth), parent);
    ImportReport report;
    report.warnings.push_back("a warning");
    report.notes.push_back("a note");

    InfoView brief;
    brief.brief = true;
    // Compared as a whole: the warning stays in the brief view, while the note is left out.
    EXPECT_EQ(describe_scene("chain.glb", scene, report, brief),
              "chain.glb\nexport: refused: the scene has no skinned mesh\nwarning: a warning\n");

    const std::string collapsed = describe_scene("chain.glb", scene, report);
    // Seven levels are shown, Joint0 to Joint6, which leaves Joint7, Joint8 and Joint9 as the 3
    // nodes of the collapsed line.
    EXPECT_NE(collapsed.find("Joint6\n"), std::string::npos) << collapsed;
    EXPECT_EQ(collapsed.find("Joint7\n"), std::string::npos) << collapsed;
    EXPECT_NE(collapsed.find("└─ … 3 nodes below (--tree shows them)\n"), std::string::npos) << collapsed;
    InfoView full;
    full.full_tree = true;
    EXPECT_NE(describe_scene("chain.glb", scene, report, full).find("Joint9\n"), std::string::npos);

    const auto json =
        nlohmann::json::parse(describe_summary_json("chain.glb", summarise_scene(scene, report)));
    EXPECT_EQ(json["schema"], "quorv-info/1");
    EXPECT_EQ(json["scene"], "chain.glb");
    ASSERT_EQ(json["nodes"].size(), 10u);
    // Parents are given as indices into the same list, so Joint9 points at entry 8.
    EXPECT_EQ(json["nodes"][9]["parent"], 8);
    EXPECT_EQ(json["nodes"][0]["kind"], "node");
    EXPECT_EQ(json["warnings"][0], "a warning");
    EXPECT_TRUE(json["meshes"].empty());
}

// `quorv info` bakes no keys: the report counts those an export would make, and says the same
// as from the baked scene, with the clip's own key times too.
TEST(SceneInfo, TheReportIsTheSameWithoutBakedKeys)
{
    for (const bool source_keys : {false, true})
    {
        ImportOptions baked;
        baked.source_keys = source_keys;
        // Copied from the baked options, so the two imports differ in bake_clip alone and any
        // difference in the text comes from it.
        ImportOptions planned = baked;
        planned.bake_clip = false;
        ImportReport baked_report;
        ImportReport planned_report;
        auto with_keys = import_scene_file(kWalker, baked, baked_report);
        auto without = import_scene_file(kWalker, planned, planned_report);
        EXPECT_EQ(describe_scene(kWalker, *without, planned_report),
                  describe_scene(kWalker, *with_keys, baked_report))
            << source_keys;
        for (size_t i = 0; i < without->node_count(); ++i)
        {
            // An assertion that stops the test, since the pointer is used on the next lines.
            auto* control = dynamic_cast<TransformController*>(without->node(i).GetTMController());
            ASSERT_NE(control, nullptr);
            // Shows that the second import really held no keys; without this, equal texts could
            // come from two baked scenes.
            EXPECT_TRUE(control->position()->keys().empty() && control->rotation()->keys().empty())
                << without->node(i).name();
        }
    }
}

TEST(SceneInfo, ASceneWithoutSkinSaysTheExportWouldBeRefused)
{
    Scene scene;
    scene.add_node("Box");
    ImportReport report;
    report.warnings.push_back("the scene has meshes but no skin");
    const std::string text = describe_scene("box.dae", scene, report);
    EXPECT_NE(text.find("export: refused: the scene has no skinned mesh\n"), std::string::npos) << text;
    EXPECT_NE(text.find("warning: the scene has meshes but no skin\n"), std::string::npos) << text;
    // The verdict in the text and the exception are two separate paths, and both have to refuse
    // the scene.
    EXPECT_THROW(require_skinned_mesh("box.dae", scene), SceneError);
}

TEST(SceneInfo, AMeshPastTheVertexLimitIsListedAsRefused)
{
    Scene scene;
    SceneNode& bone = scene.add_node("Root");
    SceneNode& node = scene.add_node("Crowd");
    SceneMesh mesh;
    const size_t triangles = 23000; // 69,000 vertices, three per triangle
    for (size_t t = 0; t < triangles; ++t)
    {
        Face face;
        for (int c = 0; c < 3; ++c)
        {
            // The index is taken before the push, so it names the vertex about to be added. No
            // corner is shared, which is what makes 23,000 triangles come to 69,000 vertices.
            face.v[c] = unsigned(mesh.vertices.size());
            mesh.vertices.push_back(Point3(float(t), float(c), 0));
        }
        mesh.faces.push_back(face);
    }
    bind_to_bone(scene, node, std::move(mesh), bone);
    const std::string text = describe_scene("crowd.glb", scene, ImportReport{});
    EXPECT_NE(text.find("export: refused: Crowd: 69000 vertices after texture splitting, more than 65,536\n"),
              std::string::npos)
        << text;
    // The vertex limit shows in the verdict only; require_skinned_mesh accepts this scene, because
    // it does have a skinned mesh.
    EXPECT_NO_THROW(require_skinned_mesh("crowd.glb", scene));
}

// The split count goes by texture coordinate, not by texture vertex: two texture vertices
// with one value are one split, a seam's corners are one each, and a vertex no corner uses
// is still one.
TEST(SceneInfo, TheSplitCountGoesByValue)
{
    Scene scene;
    SceneNode& bone = scene.add_node("Root");
    SceneNode& node = scene.add_node("Seams");
    SceneMesh mesh;
    for (int v = 0; v < 5; ++v) // vertex 4 is used by no corner
        mesh.vertices.push_back(Point3(float(v), 0, 0));
    // Texture vertices 0 and 2 hold one value.
    mesh.texture_vertices = {UVVert(0, 0, 0), UVVert(1, 0, 0), UVVert(0, 0, 0), UVVert(0.5f, 0.5f, 0)};
    struct Corners
    {
        // v indexes the mesh vertices and t the texture vertices, corner by corner.
        unsigned v[3], t[3];
    };
    // Vertex 0 meets (0, 0) twice by two texture vertices, then (1, 0); vertices 1 and 3
    // meet two values each; vertex 2 one value twice.
    for (const Corners& c :
         {Corners{{0, 1, 2}, {0, 1, 3}}, Corners{{0, 2, 3}, {2, 3, 1}}, Corners{{0, 1, 3}, {1, 0, 3}}})
    {
        Face face;
        TVFace texture_face;
        for (int k = 0; k < 3; ++k)
        {
            face.v[k] = c.v[k];
            texture_face.t[k] = c.t[k];
        }
        mesh.faces.push_back(face);
        // Faces and texture faces run in parallel: entry i of one belongs to entry i of the other,
        // so they are pushed together.
        mesh.texture_faces.push_back(texture_face);
    }
    mesh.has_texture_faces = true;
    // The mesh is moved away here, so its faces, texture faces and flag must all be set by now.
    bind_to_bone(scene, node, std::move(mesh), bone);
    const SceneSummary summary = summarise_scene(scene, ImportReport{});
    ASSERT_EQ(summary.meshes.size(), 1u);
    // Eight, in vertex order 0 to 4. Counted by texture vertex index, vertex 0 would meet 0, 2 and
    // 1 and count three, making nine.
    EXPECT_EQ(summary.meshes[0].split_vertices, 2u + 2u + 1u + 2u + 1u);
}

} // namespace
