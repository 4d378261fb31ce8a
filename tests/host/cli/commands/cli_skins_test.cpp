// Skins come out whole: a skin whose joints are separate scene roots gets one root above them,
// a bone of its mesh, so that every vertex is owned by a bone of one tree; the structure check
// of written bytes finds what the engine's reader would reject. The scenes are small glTF files
// written here.
#include "host/cli/exitcodes.h"
#include "host/cli/module/outputcommit.h"
#include "host/tools/writtenfile.h"
#include "host/tools/writtenstructure.h"
#include "runquorv.h"
#include "support/gltfbuilder.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using quorv_test::run_quorv;

namespace
{

// Runs the quorv command on small skinned glTF scenes built in memory and compares its messages,
// its output folder and the written bytes with what the scene should give. One builder makes a
// mesh skinned to two unconnected joints. The other makes a Hips, Spine, Head chain with a list of
// skinned parts, and a callback can dress it with clips, morph targets and textures. Each test
// writes the scene into a temporary folder, exports or describes it, then reads the result through
// the command or straight from the file. Node numbers, joint order and file stems tie scenes to
// expected texts, so a change to a builder must be carried into the tests.
const std::vector<float> kIdentityAt0 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// glTF stores matrices column by column, so the translation sits in elements 12 to 14. Negated, it
// carries a vertex from the joint's place in the scene to the joint's own origin: for a joint at x
// = 2, a vertex at x = 3 becomes x = 1.
std::vector<float> inverse_translation(float x, float y, float z)
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -x, -y, -z, 1};
}

// Body, skinned to A and B, two scene roots of their own (B at x = 2): a triangle on each and
// a third weighted between them.
std::string two_root_joints()
{
    gltf_test::DocBuilder doc;
    // Nine vertices, three to a triangle: 0 to 2 lie by A at the origin, 3 to 5 by B at x = 2, and
    // 6 to 8 between the two.
    const int positions = doc.floats(
        {0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 0, 0, 3, 0, 0, 2, 1, 0, 1, 1, 0, 1.5f, 1, 0, 1, 1.5f, 0}, "VEC3");
    const int indices =
        doc.accessor(doc.view(gltf_test::bytes_of<uint16_t>({0, 1, 2, 3, 4, 5, 6, 7, 8})), 5123, 9, "SCALAR");
    // Four values a vertex, each a place in the skin's joint list and not a node number: 0 is A
    // (node 1) and 1 is B (node 2). The last three vertices name both.
    const int joints = doc.joints({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0,
                                   0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0});
    // Each row of four sums to 1. The shared vertices lean to A, with 0.6, 0.7 and 0.8 against B's
    // 0.4, 0.3 and 0.2.
    const int weights = doc.floats({1, 0, 0, 0, 1, 0, 0,    0,    1, 0, 0,    0,    1, 0, 0,    0,    1, 0,
                                    0, 0, 1, 0, 0, 0, 0.6f, 0.4f, 0, 0, 0.7f, 0.3f, 0, 0, 0.8f, 0.2f, 0, 0},
                                   "VEC4");
    // One matrix per joint, in the order of the skin's joint list: identity for A at the origin,
    // then the inverse of B's translation. Swapping them would bind each joint at the other's
    // place.
    std::vector<float> binds = kIdentityAt0;
    const std::vector<float> b = inverse_translation(2, 0, 0);
    binds.insert(binds.end(), b.begin(), b.end());
    const int bind = doc.floats(binds, "MAT4");
    doc.meshes = "[{\"primitives\":[{\"attributes\":{\"POSITION\":" + std::to_string(positions) +
                 ",\"JOINTS_0\":" + std::to_string(joints) + ",\"WEIGHTS_0\":" + std::to_string(weights) +
                 "},\"indices\":" + std::to_string(indices) + "}]}]";
    doc.skins = "[{\"joints\":[1,2],\"inverseBindMatrices\":" + std::to_string(bind) + "}]";
    doc.nodes = R"([{"name":"Body","mesh":0,"skin":0},{"name":"A"},{"name":"B","translation":[2,0,0]}])";
    // All three nodes are listed as roots, so no node of the scene stands above both A and B. That
    // is the case the added root exists for.
    doc.scenes = "[{\"nodes\":[0,1,2]}]";
    return doc.gltf();
}

// One skinned mesh node of `character`: a skin of its own over `joints` (of Hips 0, Spine 1,
// Head 2) and a mesh of one triangle at each joint, wholly bound to it.
struct Part
{
    std::string node; // "" leaves the node unnamed
    std::string mesh; // the mesh's own name ("" for none)
    // Node numbers 0 to 2, which also index the table of heights, so no other value may appear
    // here. Their order sets the joint numbers that the part's vertices use.
    std::vector<int> joints;
};

// Hips > Spine > Head at heights 1, 1.5 and 1.8 (nodes 0 to 2), and the parts after them;
// `more` adds to the document before it is written.
std::string character(const std::vector<Part>& parts,
                      const std::function<void(gltf_test::DocBuilder&)>& more = nullptr)
{
    gltf_test::DocBuilder doc;
    // Heights in the scene, not local ones: the sums of the translations below, 1, then 1 + 0.5,
    // then 1.5 + 0.3. The inverse binds are made from them, so both must change together.
    const float heights[3] = {1, 1.5f, 1.8f};
    // The array is left open here. Each part appends its node with a leading comma, and the
    // bracket is closed after the loop.
    doc.nodes = R"([{"name":"Hips","translation":[0,1,0],"children":[1]},)"
                R"({"name":"Spine","translation":[0,0.5,0],"children":[2]},)"
                R"({"name":"Head","translation":[0,0.3,0]})";
    std::string roots = "[0", meshes, skins;
    for (size_t k = 0; k < parts.size(); ++k)
    {
        const Part& part = parts[k];
        std::vector<float> positions, weights, binds;
        std::vector<uint8_t> joints;
        std::vector<uint16_t> indices;
        std::string list;
        for (size_t j = 0; j < part.joints.size(); ++j)
        {
            // Each part is shifted by 0.1 along x, so that the triangles of two parts on the same
            // joint do not coincide.
            const float y = heights[part.joints[j]], x = 0.1f * float(k);
            positions.insert(positions.end(), {x, y, 0.1f, x + 0.05f, y, 0.1f, x, y + 0.05f, 0.1f});
            for (int c = 0; c < 3; ++c)
            {
                // The joint number is the place in this part's own list, not the node. A visor
                // with joints {2} writes 0 here, and its skin maps 0 back to node 2, Head.
                joints.insert(joints.end(), {uint8_t(j), 0, 0, 0});
                weights.insert(weights.end(), {1, 0, 0, 0});
                // Triangle j uses vertices 3j to 3j + 2, so the third joint's triangle is 6, 7, 8.
                indices.push_back(uint16_t(3 * j + size_t(c)));
            }
            // Only the height is undone, because the joints stand at x = 0 and z = 0. The part's
            // shift along x belongs to its vertices, not to the bind.
            const std::vector<float> bind = inverse_translation(0, y, 0);
            binds.insert(binds.end(), bind.begin(), bind.end());
            list += (j ? "," : "") + std::to_string(part.joints[j]);
        }
        const int position = doc.floats(positions, "VEC3");
        const int joint = doc.joints(joints);
        const int weight = doc.floats(weights, "VEC4");
        const int index =
            doc.accessor(doc.view(gltf_test::bytes_of(indices)), 5123, int(indices.size()), "SCALAR");
        const int bind = doc.floats(binds, "MAT4");
        // With no name given, the key is left out altogether instead of being written as an empty
        // string, which makes the mesh truly unnamed. The node below is treated the same way.
        meshes += std::string(k ? "," : "") + "{" +
                  (part.mesh.empty() ? "" : "\"name\":\"" + part.mesh + "\",") +
                  "\"primitives\":[{\"attributes\":{\"POSITION\":" + std::to_string(position) +
                  ",\"JOINTS_0\":" + std::to_string(joint) + ",\"WEIGHTS_0\":" + std::to_string(weight) +
                  "},\"indices\":" + std::to_string(index) + "}]}";
        skins += std::string(k ? "," : "") + "{\"joints\":[" + list +
                 "],\"inverseBindMatrices\":" + std::to_string(bind) + "}";
        // Mesh k and skin k belong to part k, so parts never share a skin even when their joints
        // are the same.
        doc.nodes += ",{" + (part.node.empty() ? "" : "\"name\":\"" + part.node + "\",") +
                     "\"mesh\":" + std::to_string(k) + ",\"skin\":" + std::to_string(k) + "}";
        // The three bones take nodes 0 to 2, so part k is node k + 3. Each part is a scene root
        // beside Hips.
        roots += "," + std::to_string(k + 3);
    }
    doc.nodes += "]";
    doc.meshes = "[" + meshes + "]";
    doc.skins = "[" + skins + "]";
    doc.scenes = "[{\"nodes\":" + roots + "]}]";
    // Runs once nodes, meshes, skins and scenes are complete, so the callback can edit their text,
    // and before the document is put together, so its edits reach the result.
    if (more)
        more(doc);
    return doc.gltf();
}

// Gives standard output alone and drops the exit status. A failed run shows up only as missing
// text, so a test that expects a text to be absent needs another check beside it.
std::string info_of(const std::string& scene)
{
    return run_quorv({"info", scene}).out;
}

// Every case rewrites the same hero.gltf, so the stem is hero throughout and only the node and
// mesh names vary. The merge case has to stay last, because the check after the loop describes the
// file it leaves behind.
TEST(CliSkins, AMeshIsNamedAfterTheCharacter)
{
    quorv_test::TempDir dir;
    struct Case
    {
        const char* what;
        std::vector<Part> parts;
        const char* named;
    };
    // The expected texts stop partway through the phrase, so only the name and the start of what
    // follows are held fixed. nodes[3] is the first part's node, after the three bones.
    const Case cases[] = {
        {"a named node keeps its name", {{"Body", "Mesh", {0, 1, 2}}}, "Body (mesh and animation)"},
        {"an unnamed node takes its mesh's name", {{"", "Cesium_Man", {0, 1, 2}}}, "Cesium_Man (mesh and"},
        {"unnamed node and mesh: the node's place", {{"", "", {0, 1, 2}}}, "nodes[3] (mesh and"},
        {"a merge takes the file's stem", {{"Body", "", {0, 1, 2}}, {"Cape", "", {0, 1}}}, "hero (mesh and"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string scene = dir.file("hero.gltf");
        quorv_test::write_file(scene, character(c.parts));
        EXPECT_NE(info_of(scene).find(std::string("export: ") + c.named), std::string::npos)
            << info_of(scene);
    }
    // Reads the scene of the last case, where Body and Cape are two skins over the same skeleton.
    EXPECT_NE(info_of(dir.file("hero.gltf")).find("Body, Cape: merged into one mesh hero"), std::string::npos)
        << info_of(dir.file("hero.gltf"));
}

TEST(CliSkins, JointsThatAreSeparateSceneRootsGetOneRootAndEveryVertexAnOwner)
{
    quorv_test::TempDir dir;
    const std::string scene = dir.file("pair.gltf");
    quorv_test::write_file(scene, two_root_joints());
    // Only the .vn3 path is given; with both types asked for, the animation is expected beside it
    // as pair.vna.
    const auto run = run_quorv({"export", scene, "-o", dir.file("pair.vn3"), "--type", "both", "-q"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto check = run_quorv({"check", dir.file("pair.vn3"), dir.file("pair.vna")});
    EXPECT_EQ(check.status, 0) << check.out << check.err;

    const WrittenFile mesh = load_written_file(dir.file("pair.vn3"));
    ASSERT_EQ(mesh.status, 0);
    ASSERT_EQ(mesh.mesh->mesh_count(), 1);
    // A, B and the added root. The root must be bone 0, named after the file's stem, with the
    // other two directly below it.
    ASSERT_EQ(mesh.mesh->bone_count(), 3);
    EXPECT_STREQ(mesh.mesh->bone_name(mesh.mesh->bone(0)), "pair");
    EXPECT_EQ(mesh.mesh->bone(1).parent, 0);
    EXPECT_EQ(mesh.mesh->bone(2).parent, 0);
    // Adds up the vertices each bone claims. One that no bone owns would leave the sum short of
    // the mesh's own count.
    int owned = 0;
    for (int b = 0; b < 3; ++b)
        owned += mesh.mesh->bone(b).vertex_count;
    EXPECT_EQ(owned, mesh.mesh->mesh(0).vertex_count);

    const auto inspect = run_quorv({"inspect", dir.file("pair.vn3")});
    // This would also hold for empty output; the next check, that bone 0 is listed as pair, rules
    // that out.
    EXPECT_EQ(inspect.out.find("owned by no bone"), std::string::npos) << inspect.out;
    EXPECT_NE(inspect.out.find("0 pair"), std::string::npos) << inspect.out;
    const auto info = run_quorv({"info", scene});
    EXPECT_NE(info.out.find("put under one root pair"), std::string::npos) << info.out;
}

// The bytes of a bone record's vertex count: the int32 before the name's length and name.
size_t bone_count_offset(const std::string& bytes, const std::string& name)
{
    // The stored length counts the closing zero, so "B" is looked for as the length 2, the letter
    // and a zero byte. Searching for the letter alone could stop at any byte of that value.
    const int32_t length = int32_t(name.size() + 1);
    std::string record(reinterpret_cast<const char*>(&length), 4);
    record += name;
    record += '\0';
    const size_t at = bytes.find(record);
    // A failed search is handed on unchanged. Taking 4 from npos would give a huge offset that the
    // caller's comparison with npos no longer recognises.
    return at == std::string::npos ? at : at - 4;
}

// Starts from a pair that passes, so that each problem found later comes from the one change made
// to it. The bytes are damaged in two ways, a bone's vertex count set to zero and the end cut off,
// and the first kind is then taken through the commit checks as a file on disk.
TEST(CliSkins, TheStructureCheckFindsWhatTheReaderRejects)
{
    quorv_test::TempDir dir;
    const std::string scene = dir.file("pair.gltf");
    quorv_test::write_file(scene, two_root_joints());
    ASSERT_EQ(run_quorv({"export", scene, "-o", dir.file("pair.vn3"), "--type", "both", "-q"}).status, 0);
    const std::string mesh = quorv_test::read_file(dir.file("pair.vn3"));
    const std::string animation = quorv_test::read_file(dir.file("pair.vna"));
    EXPECT_TRUE(
        written_structure_problems("pair.vn3", FileKind::mesh, mesh.data(), uint32_t(mesh.size())).empty());
    EXPECT_TRUE(written_structure_problems("pair.vna", FileKind::animation, animation.data(),
                                           uint32_t(animation.size()))
                    .empty());

    std::string orphaned = mesh; // bone B owns none of its vertices
    const size_t count = bone_count_offset(orphaned, "B");
    ASSERT_NE(count, std::string::npos);
    // Overwrites just the four bytes of the count. The file keeps its length and every other
    // field, so only the ownership of vertices is wrong.
    std::memset(&orphaned[count], 0, 4);
    const std::vector<std::string> lines =
        written_structure_problems("pair.vn3", FileKind::mesh, orphaned.data(), uint32_t(orphaned.size()));
    ASSERT_FALSE(lines.empty());
    // The bytes come from memory; the name passed in serves to label the message, which also gives
    // an offset.
    EXPECT_NE(lines[0].find("pair.vn3: offset"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("belong to no bone"), std::string::npos) << lines[0];

    for (const std::string* bytes : {&mesh, &animation})
    {
        // Compares addresses, not contents: the loop runs over pointers to the two strings, so the
        // pointer itself tells which kind of file it is.
        const FileKind kind = bytes == &mesh ? FileKind::mesh : FileKind::animation;
        EXPECT_FALSE(
            written_structure_problems("cut", kind, bytes->data(), uint32_t(bytes->size() - 5)).empty());
    }

    // Every export run's commit step reads its staged files back this way before any rename:
    // the damaged mesh is refused with exit 4, the good pair passes.
    quorv_test::write_file(dir.file("orphaned.tmp"), orphaned);
    // Each entry holds the final path, then the path of the file to read. Both are the same here,
    // since the pair already stands in its place. The damaged entry differs, and its error names
    // the final out.vn3, not the .tmp file.
    const std::vector<StagedOutput> good = {{dir.file("pair.vn3"), dir.file("pair.vn3")},
                                            {dir.file("pair.vna"), dir.file("pair.vna")}};
    const std::vector<StagedOutput> damaged = {{dir.file("out.vn3"), dir.file("orphaned.tmp")}};
    // A check reports failure by throwing, so this loop needs no expectation: an exception here
    // would fail the test.
    for (const CommitCheck& check : default_commit_checks())
        check(good);
    try
    {
        for (const CommitCheck& check : default_commit_checks())
            check(damaged);
        // Reached only when no check threw; without it, a damaged mesh that was accepted would
        // pass the test silently.
        ADD_FAILURE() << "the damaged mesh passed the commit checks";
    }
    catch (const CommandError& e)
    {
        EXPECT_EQ(e.code(), exit_export);
        EXPECT_NE(std::string(e.what()).find("out.vn3: the written file fails its own structure check"),
                  std::string::npos)
            << e.what();
    }
}

} // namespace

namespace
{

// Gives -1 when the file has no mesh data or holds other than one mesh. No bone count can equal
// that, so the caller's comparison fails instead of reading a mesh that is not there.
int mesh_bones(const std::string& path)
{
    const WrittenFile file = load_written_file(path);
    return file.mesh && file.mesh->mesh_count() == 1 ? file.mesh->mesh(0).bone_count : -1;
}

// A visor skinned to the head alone lies in the body's skeleton: it joins it, one mesh and one
// file pair, unless --separate-skeletons keeps today's rule (a pair per root). Skins that only
// share an ancestor that is no joint of either stay apart either way.
TEST(CliSkins, ASkinInsideAnotherSkinsSkeletonJoinsIt)
{
    quorv_test::TempDir dir;
    const std::string scene = dir.file("hero.gltf");
    quorv_test::write_file(scene, character({{"Body", "", {0, 1, 2}}, {"Visor", "", {2}}}));

    const auto joined = run_quorv({"export", scene, "-o", dir.file("hero.vn3"), "--type", "both", "-q"});
    ASSERT_EQ(joined.status, 0) << joined.err;
    // The whole folder is compared, the scene included, so a second file pair for the visor would
    // be noticed.
    EXPECT_EQ(quorv_test::folder_entries(dir.path()),
              (std::vector<std::string>{"hero.gltf", "hero.vn3", "hero.vna"}));
    // Three bones, not four: the visor's Head is the body's Head and is not written twice.
    EXPECT_EQ(mesh_bones(dir.file("hero.vn3")), 3);
    // Three vertices for each joint of each part: 9 for Body and 3 for Visor.
    EXPECT_EQ(load_written_file(dir.file("hero.vn3")).mesh->mesh(0).vertex_count, 12);
    EXPECT_EQ(run_quorv({"check", dir.file("hero.vn3"), dir.file("hero.vna")}).status, 0);
    const std::string info = info_of(scene);
    EXPECT_NE(
        info.find("Visor: its skin (root Head) lies in the skeleton of Body (root Hips): presented with it"),
        std::string::npos)
        << info;
    EXPECT_NE(info.find("Body, Visor: merged into one mesh hero"), std::string::npos) << info;

    // A folder of its own keeps the first export's files out of the listing. The scene stays in
    // the other folder, so only written files are expected here.
    quorv_test::TempDir apart;
    const auto separate = run_quorv(
        {"export", scene, "-o", apart.file("hero.vn3"), "--type", "both", "-q", "--separate-skeletons"});
    ASSERT_EQ(separate.status, 0) << separate.err;
    // Each pair is named by the stem and its skeleton's root joint. The visor's skin has Head as
    // its only joint, so Head is its root and its mesh has one bone.
    EXPECT_EQ(quorv_test::folder_entries(apart.path()),
              (std::vector<std::string>{"hero_Head.vn3", "hero_Head.vna", "hero_Hips.vn3", "hero_Hips.vna"}));
    EXPECT_EQ(mesh_bones(apart.file("hero_Head.vn3")), 1);
    EXPECT_EQ(run_quorv({"info", scene, "--separate-skeletons"}).out.find("lies in the skeleton"),
              std::string::npos);
}

} // namespace

namespace
{

// Body with three morph targets over two primitives' worth of mesh, two textures, and two
// clips: Nod turns the head and animates the targets' weights; Grow only scales the head.
std::string dressed_character()
{
    return character(
        {{"Body", "", {0, 1, 2}}},
        [](gltf_test::DocBuilder& doc)
        {
            // All three targets reuse accessor 0; the tests look at how many there are, not at
            // their shapes. The closing comma is needed because the text goes in front of another
            // key.
            const std::string targets = R"("targets":[{"POSITION":0},{"POSITION":0},{"POSITION":0}],)";
            // Finds the first "attributes" in the text, which is the right one as long as the
            // character has a single part.
            doc.meshes.insert(doc.meshes.find("\"attributes\""), targets);
            const int times = doc.floats({0, 1}, "SCALAR");
            // Quaternions as x, y, z, w: no turn at time 0, then 45 degrees about Y at time 1, as
            // 0.3827 is the sine of half that angle.
            const int turn = doc.floats({0, 0, 0, 1, 0, 0.38268343f, 0, 0.92387953f}, "VEC4");
            // Two keys of three targets each, so six numbers: all weights 0 at the start and 1 at
            // the end. Adding a target means adding a number to each key.
            const int weights = doc.floats({0, 0, 0, 1, 1, 1}, "SCALAR");
            const int grow = doc.floats({1, 1, 1, 2, 2, 2}, "VEC3");
            const auto sampler = [&](int output) {
                return R"({"input":)" + std::to_string(times) + R"(,"output":)" + std::to_string(output) +
                       "}";
            };
            // Sampler numbers start again in each clip: 0 and 1 in Nod are the turn and the
            // weights, while 0 in Grow is the scale. Node 2 is Head and node 3 is Body, the first
            // part after the bones.
            doc.animations = R"([{"name":"Nod","samplers":[)" + sampler(turn) + "," + sampler(weights) +
                             R"(],"channels":[{"sampler":0,"target":{"node":2,"path":"rotation"}},)"
                             R"({"sampler":1,"target":{"node":3,"path":"weights"}}]},)"
                             R"({"name":"Grow","samplers":[)" +
                             sampler(grow) +
                             R"(],"channels":[{"sampler":0,"target":{"node":2,"path":"scale"}}]}])";
            doc.materials = R"([{"pbrMetallicRoughness":{"baseColorTexture":{"index":0}}}])";
            // Two textures over one image, so the expected "2 textures" counts textures and not
            // images. The tests write no skin.png, and the exports must still succeed.
            doc.extra = R"(,"textures":[{"source":0},{"source":0}],"images":[{"uri":"skin.png"}])";
        });
}

// Cuts from each "warning: " to the end of its line. On a last line without a newline, the length
// wraps to a huge value and substr stops at the end of the text. A line holding the word twice
// would give two entries.
std::vector<std::string> warning_lines(const std::string& err)
{
    std::vector<std::string> lines;
    for (size_t at = 0; (at = err.find("warning: ", at)) != std::string::npos; ++at)
        lines.push_back(err.substr(at, err.find('\n', at) - at));
    return lines;
}

TEST(CliSkins, AnExportSaysInOneLineWhatTheFilesCannotHold)
{
    quorv_test::TempDir dir;
    const std::string scene = dir.file("hero.gltf");
    quorv_test::write_file(scene, dressed_character());
    const std::string head =
        "warning: " + scene + ": not exported: 2 textures, 3 morph targets (and their weight animation)";
    struct Case
    {
        const char* what;
        std::vector<std::string> options;
        std::string line;
    };
    // Each text is the complete line. The scale is named only where Grow is written to an
    // animation file: a mesh export holds no clip, and Nod scales nothing. Grow does nothing but
    // scale, so what remains of it is a still pose.
    const Case cases[] = {
        {"a mesh export says nothing of clips", {"--clip", "all"}, head},
        {"one line for every file written",
         {"--type", "both", "--clip", "all"},
         head + ", the animated scale of 1 node, the motion of clip 'Grow' (it exports as a still pose)"},
        {"a clip that moves", {"--type", "animation", "--clip", "Nod"}, head},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<std::string> words{"export", scene, "-o", dir.file("hero.vn3"), "-q"};
        words.insert(words.end(), c.options.begin(), c.options.end());
        const auto run = run_quorv(words);
        ASSERT_EQ(run.status, 0) << run.err;
        // Compares the whole list, so a second warning fails as surely as a wrong one.
        EXPECT_EQ(warning_lines(run.err), std::vector<std::string>{c.line}) << run.err;
    }
    const std::string info = run_quorv({"info", scene, "--clip", "Grow"}).out;
    EXPECT_NE(info.find("morph targets ignored"), std::string::npos) << info;
    EXPECT_NE(info.find("clip 'Grow': animated scale is not exported: Head"), std::string::npos) << info;
}

} // namespace

namespace
{

// Every file the exports of this suite's scenes write passes the checker: the generated glTF
// of each point, exported as mesh and animation with every clip, with and without the options
// that change how skins are grouped.
TEST(CliSkins, EveryFileWrittenPassesTheCheck)
{
    const std::string scenes[] = {two_root_joints(), character({{"Body", "", {0, 1, 2}}, {"Visor", "", {2}}}),
                                  character({{"", "Cesium_Man", {0, 1, 2}}}), dressed_character()};
    // Four scenes with three settings each make twelve exports, each in a new folder so that no
    // file of an earlier one is checked again.
    for (const std::string& text : scenes)
        for (const char* option : {"", "--separate-skeletons", "--separate-meshes"})
        {
            quorv_test::TempDir dir;
            const std::string scene = dir.file("hero.gltf");
            quorv_test::write_file(scene, text);
            std::vector<std::string> words{"export", scene,  "-o", dir.file("hero.vn3"),
                                           "--type", "both", "-q"};
            // The empty string stands for no option and must not be passed on, as it would reach
            // the command as an argument of its own.
            if (*option)
                words.push_back(option);
            if (text.find("\"animations\"") != std::string::npos)
                words.insert(words.end(), {"--clip", "all"});
            const auto run = run_quorv(words);
            ASSERT_EQ(run.status, 0) << option << ": " << run.err;
            std::vector<std::string> written;
            for (const std::string& name : quorv_test::folder_entries(dir.path()))
                if (name != "hero.gltf")
                    written.push_back(dir.file(name));
            // Each mesh file with the animations of its own pair (a file pair per skeleton).
            for (const std::string& mesh : written)
            {
                // The length is tested first, because size() - 4 would wrap around for a shorter
                // name.
                if (mesh.size() < 4 || mesh.compare(mesh.size() - 4, 4, ".vn3") != 0)
                    continue;
                std::vector<std::string> words{"check", mesh};
                const std::string stem = mesh.substr(0, mesh.size() - 4);
                // Takes the animations whose path begins with the mesh's path less its extension:
                // hero_Head.vn3 gets hero_Head.vna but not hero_Hips.vna. It is a test of the
                // beginning only, so a stem of hero would also take hero_Head.vna.
                for (const std::string& file : written)
                    if (file.compare(file.size() - 4, 4, ".vna") == 0 && file.rfind(stem, 0) == 0)
                        words.push_back(file);
                const auto check = run_quorv(words);
                EXPECT_EQ(check.status, 0) << option << ": " << check.out << check.err;
            }
        }
}

} // namespace
