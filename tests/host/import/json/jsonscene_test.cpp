/*
 * Feeds JSON text or files to the scene reader and questions the result through the host's node,
 * controller, object, modifier and mesh interfaces. The scene in kScene carries the long first
 * test, which walks from the root down to keys, meshes and skin bindings and checks that whatever
 * it was handed is given back. A second scene leaves nearly everything out to pin the defaults and
 * the computed normals. The remaining tests read from disk: the shipped example, its copy in the
 * documentation, and two paths that must fail with a message naming the file.
 */
#include "host/import/json/jsonscene.h"
#include "host/scene/physique.h"

#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// A small scene that sets one of each answer: a hidden node, duplicate names, a node with no
// controller, one missing its rotation sub-controller, a poly object under two derived
// objects, a skin with a vertex that has no interface, render normals with 0, 1 and 2 entries.
const char* const kScene = R"({
  "frame_rate": 24,
  "animation_range": [-200, 2400],
  "nodes": [
    {"name": "Pelvis", "transform": {"position": [0, 0, 100], "rotation": {"axis": [0, 0, 1], "degrees": 90}}},
    {"name": "Thigh", "parent": 0, "hidden": true, "controller": null, "transform": {"scale": 2}},
    {"name": "Thigh", "parent": 0,
     "controller": {"position": [{"time": 0, "value": [1, 0, 0]}, {"time": 400, "value": [3, 0, 0]}],
                    "rotation": null,
                    "scale": [{"time": 200, "value": [1, 1, 2]}]}},
    {"name": "Body", "object": {
       "type": "poly",
       "mesh": {
         "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]],
         "faces": [[0, 1, 2]],
         "material_ids": [9],
         "texture_vertices": [[0, 0.25], [1, 0.5]],
         "texture_faces": [[0, 1, 1]],
         "normals": [[], [[0, 0, 1]], [[0, 0, 1], [1, 0, 0]]]
       },
       "derived": [
         {"modifiers": [{"type": "other", "class_id": [5, 6]}]},
         {"modifiers": [{"type": "physique",
                         "bind": [{"node": 0, "transform": {"rows": [[1, 0, 0], [0, 1, 0], [0, 0, 1], [0, 0, 100]]}},
                                  {"node": 2, "transform": {"position": [1, 2, 3]}}],
                         "vertices": [{"bone": 0, "offset": [0.5, 0, 0]}, null,
                                      {"bone": 2, "offset": [0, 0, -1]}, {"bone": null, "offset": [0, 0, 0]}]}]}
       ]}},
    {"name": "Marker", "parent": 3, "object": {"type": "helper"}}
  ]
})";

TEST(JsonScene, ASmallSceneAnswersThroughTheSdkInterfaces)
{
    // Parents in the text are positions in the node list. Pelvis (0) and Body (3) name none and
    // hang on the root, the two Thighs name 0, and Marker names 3.
    auto scene = parse_json_scene(kScene, "small.json");
    Interface& ip = *scene;
    EXPECT_EQ(scene->frame_rate(), 24);
    EXPECT_EQ(ip.GetAnimRange().Start(), -200);
    EXPECT_EQ(ip.GetAnimRange().End(), 2400);

    INode* root = ip.GetRootNode();
    ASSERT_EQ(root->NumberOfChildren(), 2);
    INode* pelvis = root->GetChildNode(0);
    INode* body = root->GetChildNode(1);
    EXPECT_STREQ(pelvis->GetName(), "Pelvis");
    ASSERT_EQ(pelvis->NumberOfChildren(), 2);
    // Siblings keep the order of the list. With both named Thigh, that order is what tells the
    // hidden, scaled one from the keyed one.
    INode* thigh1 = pelvis->GetChildNode(0);
    INode* thigh2 = pelvis->GetChildNode(1);
    EXPECT_STREQ(thigh1->GetName(), "Thigh");
    EXPECT_STREQ(thigh2->GetName(), "Thigh");
    EXPECT_EQ(thigh2->GetParentNode(), pelvis);

    // Transforms: Pelvis turned 90 degrees about z and raised; Thigh (1) scaled by 2 with no
    // controller; Thigh (2) keyed.
    const Point3 x_of_pelvis = pelvis->GetNodeTM(0).VectorTransform(Point3(1, 0, 0));
    // A quarter turn about z carries the x axis onto y. VectorTransform leaves the translation
    // out, so the height of 100 does not show here.
    EXPECT_NEAR(x_of_pelvis.y, 1.0f, 1e-6f);
    EXPECT_EQ(pelvis->GetNodeTM(0).GetTrans(), Point3(0, 0, 100));
    EXPECT_EQ(thigh1->GetTMController(), nullptr);
    // Row 2 is the node's z axis in world space. Pelvis turns about z and leaves that axis alone,
    // so the scale of 2 arrives as (0, 0, 2).
    EXPECT_NEAR(thigh1->GetNodeTM(0).GetRow(2).z, 2.0f, 1e-6f);
    Control* keyed = thigh2->GetTMController();
    ASSERT_NE(keyed, nullptr);
    EXPECT_NE(pelvis->GetTMController(), nullptr); // a node without "controller" has one
    // An explicit null in the text takes away just this sub-controller; position and scale still
    // answer below.
    EXPECT_EQ(keyed->GetRotationController(), nullptr);
    EXPECT_TRUE(keyed->GetPositionController()->IsKeyAtTime(400, 7));
    // The position keys lie at 0 and 400, so 200 is between them even though the scale track has a
    // key there.
    EXPECT_FALSE(keyed->GetPositionController()->IsKeyAtTime(200, 7));
    EXPECT_TRUE(keyed->GetScaleController()->IsKeyAtTime(200, 7));
    // Points are row vectors, so the child's matrix comes first and the parent's inverse strips
    // the parent's part. Time 200 is halfway between the keys, x = 1 and x = 3, which gives 2;
    // without the inverse the quarter turn and the height of Pelvis would be mixed in.
    const Point3 local_origin = Point3(0, 0, 0) * (thigh2->GetNodeTM(200) * Inverse(pelvis->GetNodeTM(200)));
    EXPECT_NEAR(local_origin.x, 2.0f, 1e-5f);

    // Hidden node: evaluated only when asked to include hidden nodes.
    EXPECT_TRUE(thigh1->IsHidden());
    EXPECT_EQ(thigh1->EvalWorldState(0, 0).obj, nullptr);

    // Pipeline: two derived objects, the skin in the lower one, over a poly object.
    Object* top = body->GetObjectRef();
    // The super class is asserted before the static_cast, which checks nothing itself. The
    // "derived" list runs from the top down: its first entry, holding the "other" modifier, is
    // what the node refers to.
    ASSERT_EQ(top->SuperClassID(), GEN_DERIVOB_CLASS_ID);
    auto* upper = static_cast<IDerivedObject*>(top);
    ASSERT_EQ(upper->NumModifiers(), 1);
    EXPECT_EQ(upper->GetModifier(0)->ClassID(), Class_ID(5, 6));
    // A modifier that is no skin answers null, which is how a caller finds the skin in a stack.
    EXPECT_EQ(upper->GetModifier(0)->GetInterface(I_PHYINTERFACE), nullptr);
    ASSERT_EQ(upper->GetObjRef()->SuperClassID(), GEN_DERIVOB_CLASS_ID);
    auto* lower = static_cast<IDerivedObject*>(upper->GetObjRef());
    Modifier* skin = lower->GetModifier(0);
    EXPECT_EQ(skin->ClassID(), PHYSIQUE_CLASS_ID);
    EXPECT_EQ(lower->GetObjRef()->ClassID(), polyObjectClassID);

    // World state and conversion: a new triangle object the caller releases.
    Object* evaluated = body->EvalWorldState(0).obj;
    ASSERT_NE(evaluated, nullptr);
    ASSERT_TRUE(evaluated->CanConvertToType(triObjectClassID));
    Object* converted = evaluated->ConvertToType(0, triObjectClassID);
    // A different pointer means a copy was made, and this test must then delete it.
    ASSERT_NE(converted, evaluated);
    Mesh& mesh = static_cast<TriObject*>(converted)->GetMesh();
    EXPECT_EQ(mesh.getNumVerts(), 3);
    ASSERT_EQ(mesh.getNumFaces(), 1);
    EXPECT_EQ(mesh.getFace(0).v[2], 2u);
    EXPECT_EQ(mesh.getFace(0).getMatID(), 9);
    // The material number sits in the upper 16 bits of the face flags as well as behind getMatID,
    // so the two must agree.
    EXPECT_EQ(mesh.getFace(0).flags >> 16, 9u);
    ASSERT_NE(mesh.tvFaces(), nullptr);
    EXPECT_EQ(mesh.tvFaces()[0].t[1], 1u);
    EXPECT_EQ(mesh.getTVert(0).y, 0.25f);
    EXPECT_EQ(mesh.getRVert(1).rFlags & NORCT_MASK, 0u); // nothing until built
    mesh.buildNormals();
    mesh.buildRenderNormals();
    // The low bits of rFlags count a vertex's normals, here the lengths of the three lists in the
    // text: 0, 1 and 2. A single normal is kept in rn, several in the ern array, so the count
    // decides which may be read.
    EXPECT_EQ(mesh.getRVert(0).rFlags & NORCT_MASK, 0u);
    EXPECT_EQ(mesh.getRVert(1).rFlags & NORCT_MASK, 1u);
    EXPECT_EQ(mesh.getRVert(1).rn.getNormal(), Point3(0, 0, 1));
    ASSERT_EQ(mesh.getRVert(2).rFlags & NORCT_MASK, 2u);
    EXPECT_EQ(mesh.getRVert(2).ern[1].getNormal(), Point3(1, 0, 0));
    // The mesh reference points into this object, so the deletion comes after the last look at it.
    // The ledger then shows no copy left alive.
    converted->DeleteThis();
    EXPECT_EQ(scene->ledger()->live_copies, 0);

    // The skin's answers.
    auto* phy = static_cast<IPhysiqueExport*>(skin->GetInterface(I_PHYINTERFACE));
    ASSERT_NE(phy, nullptr);
    Matrix3 bind(1);
    // Zero means success. The same matrix is passed to all three calls, so the failed one in the
    // middle can be seen to leave the earlier answer in place.
    EXPECT_EQ(phy->GetInitNodeTM(pelvis, bind), 0);
    EXPECT_EQ(bind.GetTrans(), Point3(0, 0, 100));
    EXPECT_NE(phy->GetInitNodeTM(thigh1, bind), 0);
    EXPECT_EQ(bind.GetTrans(), Point3(0, 0, 100)); // untouched
    EXPECT_EQ(phy->GetInitNodeTM(thigh2, bind), 0);
    EXPECT_EQ(bind.GetTrans(), Point3(1, 2, 3));
    IPhyContextExport* context = phy->GetContextInterface(body);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->GetNumberVertices(), 4); // the skin's count, not the mesh's 3
    auto* v0 = static_cast<IPhyRigidVertex*>(context->GetVertexInterface(0, RIGID_TYPE));
    ASSERT_NE(v0, nullptr);
    EXPECT_EQ(v0->GetNode(), pelvis);
    EXPECT_EQ(v0->GetOffsetVector(), Point3(0.5f, 0, 0));
    // A null entry in the skin's list gives no interface at all, while an entry whose bone is null
    // gives one whose node is null. Callers have to test for both.
    EXPECT_EQ(context->GetVertexInterface(1, RIGID_TYPE), nullptr);
    auto* v3 = static_cast<IPhyRigidVertex*>(context->GetVertexInterface(3, RIGID_TYPE));
    ASSERT_NE(v3, nullptr);
    EXPECT_EQ(v3->GetNode(), nullptr);
    // Handed-out interfaces go back innermost first: vertices, context, then the skin's own.
    // Vertex 1 gave none, so there is none to return, and the count must end at zero.
    context->ReleaseVertexInterface(v0);
    context->ReleaseVertexInterface(v3);
    phy->ReleaseContextInterface(context);
    skin->ReleaseInterface(I_PHYINTERFACE, phy);
    EXPECT_EQ(static_cast<PhysiqueModifier*>(skin)->outstanding_interfaces(), 0);

    // A helper cannot be turned into triangles.
    INode* marker = body->GetChildNode(0);
    ASSERT_NE(marker->EvalWorldState(0).obj, nullptr);
    EXPECT_FALSE(marker->EvalWorldState(0).obj->CanConvertToType(triObjectClassID));
}

TEST(JsonScene, ComputedRenderNormalsAndDefaults)
{
    auto scene = parse_json_scene(R"({"nodes": [{"name": "Quad", "object": {"type": "mesh", "mesh": {
        "vertices": [[0, 0, 0], [2, 0, 0], [2, 2, 0], [0, 2, 0], [9, 9, 9]],
        "faces": [[0, 1, 2], [0, 2, 3]]}}}]})",
                                  "quad.json");
    EXPECT_EQ(scene->frame_rate(), 30);
    EXPECT_EQ(scene->GetAnimRange().Start(), 0);
    EXPECT_EQ(scene->GetAnimRange().End(), 0);
    INode* quad = scene->GetRootNode()->GetChildNode(0);
    Object* object = quad->EvalWorldState(0).obj;
    // No copy is made here, so unlike the converted poly object this one belongs to the scene and
    // is not deleted.
    ASSERT_EQ(object->ConvertToType(0, triObjectClassID), object); // a triangle object is itself
    Mesh& mesh = static_cast<TriObject*>(object)->GetMesh();
    EXPECT_EQ(mesh.tvFaces(), nullptr);
    EXPECT_EQ(mesh.getFace(1).getMatID(), 0);
    // The text gives no normals, so they come from the faces. Both triangles wind counterclockwise
    // seen from +z, and corners 0 and 2, shared by the two, still end with one normal because the
    // directions agree.
    mesh.buildRenderNormals();
    for (int v = 0; v < 4; ++v)
    {
        ASSERT_EQ(mesh.getRVert(v).rFlags & NORCT_MASK, 1u) << v;
        EXPECT_EQ(mesh.getRVert(v).rn.getNormal(), Point3(0, 0, 1));
    }
    EXPECT_EQ(mesh.getRVert(4).rFlags & NORCT_MASK, 0u); // used by no face
}

TEST(JsonScene, TheShippedExampleLoads)
{
    auto scene = load_json_scene_file(std::string(QUORV_SOURCE_DIR) + "/examples/two-bones.json");
    ASSERT_EQ(scene->node_count(), 3u);
    SceneNode& bone = scene->node(1);
    EXPECT_EQ(bone.name(), "Bone02");
    // The key lies at the middle of the range, which ends at 4800.
    EXPECT_TRUE(bone.GetTMController()->GetRotationController()->IsKeyAtTime(2400, 7));
    EXPECT_EQ(scene->GetAnimRange().End(), 4800);
}

TEST(JsonScene, TheDocumentedExampleIsTheShippedOne)
{
    const std::string doc = quorv_test::read_file(std::string(QUORV_SOURCE_DIR) + "/docs/scene-format.md");
    const std::string fence = "```json\n";
    const size_t start = doc.find(fence);
    ASSERT_NE(start, std::string::npos);
    // The search starts past the opening fence, which itself begins with three backticks and would
    // otherwise be found again.
    const size_t end = doc.find("```", start + fence.size());
    ASSERT_NE(end, std::string::npos);
    // The comparison is byte for byte and includes the line break before the closing fence, so the
    // example file must end with a newline too. Changing either copy means changing the other.
    EXPECT_EQ(doc.substr(start + fence.size(), end - start - fence.size()),
              quorv_test::read_file(std::string(QUORV_SOURCE_DIR) + "/examples/two-bones.json"));
}

TEST(JsonScene, FilesThatCannotBeReadAreNamed)
{
    quorv_test::TempDir dir;
    const std::string missing = dir.file("missing.json");
    try
    {
        load_json_scene_file(missing);
        // FAIL records the failure and returns from the test, so a load that wrongly succeeds is
        // not mistaken for the expected exception.
        FAIL() << "no error";
    }
    catch (const SceneError& error)
    {
        EXPECT_EQ(std::string(error.what()), missing + ": no such file");
    }
    const std::string broken = dir.file("broken.json");
    // The value is missing after "name" on the second line of the text, which is the line the
    // message must give.
    quorv_test::write_file(broken, "{\"nodes\": [\n  {\"name\": }\n]}");
    try
    {
        load_json_scene_file(broken);
        FAIL() << "no error";
    }
    catch (const SceneError& error)
    {
        const std::string what = error.what();
        // Searching backwards from position 0 matches just at the start, so this tests a prefix
        // and leaves the rest of the parser's wording open.
        EXPECT_EQ(what.rfind(broken + ": not valid JSON: parse error at line 2", 0), 0u) << what;
    }
}

} // namespace
