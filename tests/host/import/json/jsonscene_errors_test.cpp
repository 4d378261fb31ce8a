/*
 * Feeds parse_json_scene scene texts it must refuse and checks the SceneError each one raises.
 * mesh_scene and skin_scene wrap a fragment in an otherwise complete scene, so that a case shows
 * little more than its faulty piece. The table test compares whole messages, which fixes both the
 * path to the field and the wording; the syntax test compares only the start. Both pass the text
 * directly, with scene.json as the name that leads the message.
 */
#include "host/import/json/jsonscene.h"

#include <gtest/gtest.h>

namespace
{

// A scene with one mesh node; each case replaces one piece of it.
std::string mesh_scene(const std::string& mesh)
{
    // The fragment is pasted in as raw JSON. The mesh sits on B, the second node, so errors inside
    // it are reported under nodes[1].object.mesh.
    return R"({"nodes": [{"name": "A"}, {"name": "B", "object": {"type": "mesh", "mesh": )" + mesh + "}}]}";
}

// One triangle over three vertices, there to be accepted, so that a skin_scene case fails in its
// modifier and not in the mesh.
const std::string kGoodMesh = R"({"vertices": [[0,0,0],[1,0,0],[0,1,0]], "faces": [[0,1,2]]})";

// Holds one derived object with one modifier, hence the derived[0].modifiers[0] in the expected
// messages. The scene has two nodes, so 0 and 1 are valid bone indices and 2 is the first one out
// of range.
std::string skin_scene(const std::string& physique)
{
    return R"({"nodes": [{"name": "A"}, {"name": "B", "object": {"type": "mesh", "mesh": )" + kGoodMesh +
           R"(, "derived": [{"modifiers": [)" + physique + "]}]}}]}";
}

struct BadScene
{
    // Shown only when a case fails, to tell which row it was.
    const char* what;
    std::string text;
    // The complete error text, not a part of it: rewording a message in the parser means changing
    // the rows that expect it.
    std::string message;
};

// Where a list is involved, the bad entry often follows good ones, so the reported index is tested
// too: in the face case [0,1,2] passes twice and [0,2,9] is refused as faces[2], since three
// vertices allow only 0 to 2. A position inside nested lists is spelled out in full, as in
// normals[1][0][1] for the text in the middle of a normal.
TEST(JsonSceneErrors, EachBadFieldIsNamedWithTheFile)
{
    // Several rows sit on a limit. A frame rate must divide 4800: 30 gives 160 ticks per frame,
    // while 7 gives about 685.7 and is refused. Key times must strictly increase, so 10 after 10
    // fails. The number rows fail at different stages: 1e400 does not fit a double and stops the
    // JSON parser, whereas 1e39 is parsed and then refused by the coordinate limit of 1e9, as is
    // -3e38, although that would fit a float. 65536 and 4294967296 are each one past the largest
    // 16-bit and 32-bit value.
    const BadScene cases[] = {
        {"not an object", "[1, 2]", "scene.json: top level: expected an object"},
        {"no nodes", "{}", "scene.json: top level: missing field 'nodes'"},
        {"unknown top-level field", R"({"nodes": [], "frame_rte": 30})",
         "scene.json: frame_rte: unknown field"},
        {"frame rate not dividing 4800", R"({"nodes": [], "frame_rate": 7})",
         "scene.json: frame_rate: 7 frames per second is not a whole number of ticks per frame"},
        {"frame rate zero", R"({"nodes": [], "frame_rate": 0})",
         "scene.json: frame_rate: 0 out of range (1 to 4800)"},
        {"range backwards", R"({"nodes": [], "animation_range": [10, 5]})",
         "scene.json: animation_range: starts at 10, after its end 5"},
        {"range not ticks", R"({"nodes": [], "animation_range": [0, 1.5]})",
         "scene.json: animation_range[1]: expected an integer"},
        {"range too long", R"({"nodes": [], "animation_range": [0, 1, 2]})",
         "scene.json: animation_range: expected 2 entries, found 3"},
        {"node without name", R"({"nodes": [{"parent": null}]})",
         "scene.json: nodes[0]: missing field 'name'"},
        {"name not text", R"({"nodes": [{"name": 5}]})", "scene.json: nodes[0].name: expected a string"},
        {"name with NUL", R"({"nodes": [{"name": "a\u0000b"}]})",
         "scene.json: nodes[0].name: a name cannot hold a NUL character"},
        {"parent later", R"({"nodes": [{"name": "A", "parent": 1}, {"name": "B"}]})",
         "scene.json: nodes[0].parent: parent 1 must name an earlier node"},
        {"parent itself", R"({"nodes": [{"name": "A"}, {"name": "B", "parent": 1}]})",
         "scene.json: nodes[1].parent: parent 1 must name an earlier node"},
        {"hidden not a flag", R"({"nodes": [{"name": "A", "hidden": 1}]})",
         "scene.json: nodes[0].hidden: expected true or false"},
        {"zero quaternion", R"({"nodes": [{"name": "A", "transform": {"rotation": [0, 0, 0, 0]}}]})",
         "scene.json: nodes[0].transform.rotation: the zero quaternion is no rotation"},
        {"axis without length",
         R"({"nodes": [{"name": "A", "transform": {"rotation": {"axis": [0, 0, 0], "degrees": 5}}}]})",
         "scene.json: nodes[0].transform.rotation.axis: the axis has no length"},
        {"short position", R"({"nodes": [{"name": "A", "transform": {"position": [1, 2]}}]})",
         "scene.json: nodes[0].transform.position: expected 3 entries, found 2"},
        {"keys out of order",
         R"({"nodes": [{"name": "A", "controller": {"position": [{"time": 10, "value": [0,0,0]}, {"time": 10, "value": [1,1,1]}]}}]})",
         "scene.json: nodes[0].controller.position[1].time: keys must be in increasing time order (10 after "
         "10)"},
        {"key without value", R"({"nodes": [{"name": "A", "controller": {"scale": [{"time": 0}]}}]})",
         "scene.json: nodes[0].controller.scale[0]: missing field 'value'"},
        {"unknown sub-controller", R"({"nodes": [{"name": "A", "controller": {"roll": []}}]})",
         "scene.json: nodes[0].controller.roll: unknown field"},
        {"unknown object type", R"({"nodes": [{"name": "A", "object": {"type": "nurbs"}}]})",
         "scene.json: nodes[0].object.type: unknown object type 'nurbs' (mesh, poly or helper)"},
        {"mesh without mesh", R"({"nodes": [{"name": "A", "object": {"type": "mesh"}}]})",
         "scene.json: nodes[0].object: missing field 'mesh'"},
        {"face index out of range",
         mesh_scene(R"({"vertices": [[0,0,0],[1,0,0],[0,1,0]], "faces": [[0,1,2],[0,1,2],[0,2,9]]})"),
         "scene.json: nodes[1].object.mesh.faces[2]: vertex index 9 out of range (3 vertices)"},
        {"negative face index", mesh_scene(R"({"vertices": [[0,0,0],[1,0,0],[0,1,0]], "faces": [[0,-1,2]]})"),
         "scene.json: nodes[1].object.mesh.faces[0]: vertex index -1 out of range (3 vertices)"},
        {"face with four corners",
         mesh_scene(R"({"vertices": [[0,0,0],[1,0,0],[0,1,0]], "faces": [[0,1,2,0]]})"),
         "scene.json: nodes[1].object.mesh.faces[0]: expected 3 entries, found 4"},
        {"material ids per face",
         mesh_scene(R"({"vertices": [[0,0,0],[1,0,0],[0,1,0]], "faces": [[0,1,2]], "material_ids": [1, 2]})"),
         "scene.json: nodes[1].object.mesh.material_ids: expected 1 entries, found 2"},
        {"material id too large",
         mesh_scene(
             R"({"vertices": [[0,0,0],[1,0,0],[0,1,0]], "faces": [[0,1,2]], "material_ids": [65536]})"),
         "scene.json: nodes[1].object.mesh.material_ids[0]: 65536 out of range (0 to 65535)"},
        {"texture faces without vertices",
         mesh_scene(
             R"({"vertices": [[0,0,0],[1,0,0],[0,1,0]], "faces": [[0,1,2]], "texture_faces": [[0,0,0]]})"),
         "scene.json: nodes[1].object.mesh.texture_faces: texture faces need texture_vertices"},
        {"texture index out of range",
         mesh_scene(R"({"vertices": [[0,0,0],[1,0,0],[0,1,0]], "faces": [[0,1,2]],
                        "texture_vertices": [[0,0]], "texture_faces": [[0,1,0]]})"),
         "scene.json: nodes[1].object.mesh.texture_faces[0]: texture vertex index 1 out of range (1 texture "
         "vertices)"},
        {"normals per vertex",
         mesh_scene(R"({"vertices": [[0,0,0],[1,0,0],[0,1,0]], "faces": [[0,1,2]], "normals": [[], []]})"),
         "scene.json: nodes[1].object.mesh.normals: expected 3 entries, found 2"},
        {"normal not a vector",
         mesh_scene(
             R"({"vertices": [[0,0,0],[1,0,0],[0,1,0]], "faces": [[0,1,2]], "normals": [[], [[0, "up", 1]], []]})"),
         "scene.json: nodes[1].object.mesh.normals[1][0][1]: expected a number"},
        {"vertex coordinate overflow", mesh_scene(R"({"vertices": [[0,0,1e39]], "faces": []})"),
         "scene.json: nodes[1].object.mesh.vertices[0][2]: 1e+39 out of range (at most 1e9 in magnitude)"},
        {"number past a double", mesh_scene(R"({"vertices": [[0,0,1e400]], "faces": []})"),
         "scene.json: not valid JSON: number overflow parsing '1e400'"},
        {"vertex coordinate that overflows the exporter",
         mesh_scene(R"({"vertices": [[0,-3e38,0]], "faces": []})"),
         "scene.json: nodes[1].object.mesh.vertices[0][1]: -3e+38 out of range (at most 1e9 in magnitude)"},
        {"helper with mesh", R"({"nodes": [{"name": "A", "object": {"type": "helper", "mesh": {}}}]})",
         "scene.json: nodes[0].object.mesh: a helper has no mesh"},
        {"unknown modifier", skin_scene(R"({"type": "bend"})"),
         "scene.json: nodes[1].object.derived[0].modifiers[0].type: unknown modifier type 'bend' (physique "
         "or other)"},
        {"bone out of range",
         skin_scene(R"({"type": "physique", "vertices": [{"bone": 2, "offset": [0,0,0]}]})"),
         "scene.json: nodes[1].object.derived[0].modifiers[0].vertices[0].bone: node 2 out of range (2 "
         "nodes)"},
        {"vertex without offset", skin_scene(R"({"type": "physique", "vertices": [null, {"bone": 0}]})"),
         "scene.json: nodes[1].object.derived[0].modifiers[0].vertices[1]: missing field 'offset'"},
        {"bind twice",
         skin_scene(
             R"({"type": "physique", "bind": [{"node": 0, "transform": {}}, {"node": 0, "transform": {}}]})"),
         "scene.json: nodes[1].object.derived[0].modifiers[0].bind[1].node: node 0 already has a bind "
         "transform"},
        {"bind rows short",
         skin_scene(R"({"type": "physique", "bind": [{"node": 0, "transform": {"rows": [[1,0,0]]}}]})"),
         "scene.json: nodes[1].object.derived[0].modifiers[0].bind[0].transform.rows: expected 4 entries, "
         "found 1"},
        {"class id word too large", skin_scene(R"({"type": "other", "class_id": [4294967296, 0]})"),
         "scene.json: nodes[1].object.derived[0].modifiers[0].class_id[0]: 4294967296 out of range (0 to "
         "4294967295)"},
    };
    for (const BadScene& c : cases)
    {
        // Adds the case's description to any failure reported in this pass of the loop, including
        // a message mismatch in the handler, which does not name the case itself.
        SCOPED_TRACE(c.what);
        try
        {
            parse_json_scene(c.text, "scene.json");
            // Reached only when the parser accepts the text. ADD_FAILURE does not leave the
            // function, so the remaining cases still run.
            ADD_FAILURE() << "no error for: " << c.what;
        }
        catch (const SceneError& error)
        {
            // Only SceneError is caught; an exception of another type escaping the parser would
            // end the test and leave the later rows unchecked.
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

TEST(JsonSceneErrors, SyntaxErrorsSayWhere)
{
    try
    {
        // The closing brace comes where a list entry or a bracket should. Counting from 1, the
        // opening brace is column 1, the quoted key takes 2 to 8, the colon 9, the space 10, the
        // bracket 11 and the stray brace 12, the column expected below.
        parse_json_scene("{\"nodes\": [}", "scene.json");
        FAIL() << "no error";
    }
    catch (const SceneError& error)
    {
        const std::string what = error.what();
        // rfind with position 0 can match only at the start, so this is a prefix test. What the
        // parser adds after the column is left open, and the full text is printed on failure.
        EXPECT_EQ(what.rfind("scene.json: not valid JSON: parse error at line 1, column 12", 0), 0u) << what;
    }
}

} // namespace
