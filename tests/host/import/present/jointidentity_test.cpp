// Joints named like other nodes: a mesh node named like the bone it hangs on, listed before
// the skeleton, must not become the bone; two bones of one name that nothing tells apart are
// refused, naming the joint. The same small character carries the refusal of numbers that
// are not finite. The character is a glTF file, read both by our reader (joints by index) and
// by the Assimp reader, which gives joints by name only, as it does for FBX and COLLADA.
#include "host/import/assimp/assimploader.h"
#include "host/import/present/importscene.h"
#include "host/import/sceneloader.h"
#include "importhelpers.h"
#include "support/headtriangle.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace import_test;

namespace
{

std::unique_ptr<Scene> through_assimp(const std::string& path, ImportReport& report)
{
    return present_scene(read_scene_through_assimp(path), ImportOptions{}, report);
}

// The binary part of character_gltf: positions at byte 0, inverse bind matrices at 104, the
// clip's key times at 232 and its values at 240.
std::string character_bin()
{
    std::string bin = quorv_test::head_triangle_bin({1, 1, 1});
    quorv_test::append_inverse_binds(bin, 0, {-1.0f, -1.5f}); // 104: bind
    append<float>(bin, {0, 1});                               // 232: times
    append<float>(bin, {0, 1, 0, 1, 1, 0});                   // 240: Hips
    return bin;
}

// A triangle at the head, weighted wholly to the skin's second joint; a one-second clip
// moves Hips by 1 along x. `nodes` is the node list, node 0 the skinned mesh node.
std::string character_gltf(const std::string& nodes, const std::string& roots,
                           const std::string& bin = character_bin())
{
    return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": )" + roots + R"(}],
  "nodes": )" +
           nodes + R"(,
  "skins": [{"joints": [2, 3], "inverseBindMatrices": 4}],
  "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "JOINTS_0": 1, "WEIGHTS_0": 2}, "indices": 3}]}],
  "animations": [{"name": "move", "channels": [{"sampler": 0, "target": {"node": 2, "path": "translation"}}],
                  "samplers": [{"input": 5, "output": 6}]}],
  "buffers": [{"byteLength": 264, "uri": "data:application/octet-stream;base64,)" +
           base64(bin) + R"("}],
  "bufferViews": [
    )" + std::string(quorv_test::kHeadTriangleViews) +
           R"(,
    {"buffer": 0, "byteOffset": 104, "byteLength": 128},
    {"buffer": 0, "byteOffset": 232, "byteLength": 8},
    {"buffer": 0, "byteOffset": 240, "byteLength": 24}],
  "accessors": [
    )" + std::string(quorv_test::kHeadTriangleAccessors) +
           R"(,
    {"bufferView": 4, "componentType": 5126, "count": 2, "type": "MAT4"},
    {"bufferView": 5, "componentType": 5126, "count": 2, "type": "SCALAR", "min": [0], "max": [1]},
    {"bufferView": 6, "componentType": 5126, "count": 2, "type": "VEC3"}]})";
}

void check_head_follows_hips(Scene& scene);

TEST(JointIdentity, AMeshNodeNamedLikeAJointBeforeTheSkeletonStaysAMesh)
{
    quorv_test::TempDir dir;
    const std::string path = dir.file("head.gltf");
    quorv_test::write_file(path, character_gltf(R"([
    {"name": "Head", "mesh": 0, "skin": 0},
    {"name": "Armature", "children": [2]},
    {"name": "Hips", "translation": [0, 1, 0], "children": [3]},
    {"name": "Head", "translation": [0, 0.5, 0]}])",
                                                "[0, 1]"));
    for (bool assimp : {false, true})
    {
        SCOPED_TRACE(assimp ? "the Assimp reader" : "our glTF reader");
        ImportReport report;
        auto scene = assimp ? through_assimp(path, report) : import_scene_file(path, ImportOptions{}, report);
        check_head_follows_hips(*scene);
    }
}

void check_head_follows_hips(Scene& scene)
{
    SceneNode* mesh = skinned_node(scene);
    ASSERT_NE(mesh, nullptr);
    PhysiqueModifier& skin = skin_of(*mesh);
    SceneNode* hips = find_node(scene, "Hips");
    ASSERT_EQ(skin.vertices.size(), 3u);
    const SceneNode* head = static_cast<const SceneNode*>(skin.vertices[0]->bone);
    ASSERT_NE(head, mesh);
    EXPECT_EQ(head->parent(), hips);
    EXPECT_FALSE(skin.has_bind(mesh));

    // The first vertex lies at (0, 1.5, 0), glTF's y up, (0, 0, 1.5) in the host's axes, and
    // follows Hips: 1 along x a second in.
    const Point3 at_rest = skin.vertices[0]->offset * head->world_tm(0);
    EXPECT_LT(largest_distance(at_rest, Point3(0, 0, 1.5f)), 1e-5f);
    const Point3 moved = skin.vertices[0]->offset * head->world_tm(TIME_TICKSPERSEC);
    EXPECT_LT(largest_distance(moved, Point3(1, 0, 1.5f)), 1e-5f);
}

TEST(JointIdentity, TwoBonesOfOneNameThatNothingTellsApartAreRefused)
{
    quorv_test::TempDir dir;
    const std::string path = dir.file("twins.gltf");
    quorv_test::write_file(path, character_gltf(R"([
    {"name": "Body", "mesh": 0, "skin": 0},
    {"name": "Armature", "children": [2]},
    {"name": "Hips", "translation": [0, 1, 0], "children": [3, 4]},
    {"name": "Head", "translation": [0, 0.5, 0]},
    {"name": "Head", "translation": [0, 0.5, 0]}])",
                                                "[0, 1]"));
    // Our reader binds joints by node index: nothing is ambiguous there.
    ImportReport ours;
    EXPECT_NO_THROW(import_scene_file(path, ImportOptions{}, ours));
    ImportReport report;
    try
    {
        through_assimp(path, report);
        FAIL() << "the twin joints were not refused";
    }
    catch (const SceneError& e)
    {
        const std::string message = e.what();
        EXPECT_EQ(message.rfind(path + ": ", 0), 0u) << message;
        EXPECT_NE(message.find("the joint 'Head'"), std::string::npos) << message;
    }
}

const char* kCharacterNodes = R"([
    {"name": "Body", "mesh": 0, "skin": 0},
    {"name": "Armature", "children": [2]},
    {"name": "Hips", "translation": [0, 1, 0], "children": [3]},
    {"name": "Head", "translation": [0, 0.5, 0]}])";

// A number that is not finite anywhere is refused, naming what holds it.
TEST(JointIdentity, ANumberThatIsNotFiniteIsRefusedNamingItsOwner)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        size_t at; // the byte of character_bin overwritten
        float value;
        const char* names;
    } cases[] = {
        {4, nan, "the mesh of node Body (a position)"},
        {104 + 52, inf, "bone Hips"},
        {240 + 4, nan, "clip 'move', channel Hips"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.names);
        std::string bin = character_bin();
        std::memcpy(&bin[c.at], &c.value, 4);
        quorv_test::TempDir dir;
        const std::string path = dir.file("bad.gltf");
        quorv_test::write_file(path, character_gltf(kCharacterNodes, "[0, 1]", bin));
        ImportReport report;
        std::string what = "(imported)";
        try
        {
            through_assimp(path, report);
        }
        catch (const SceneError& e)
        {
            what = e.what();
        }
        EXPECT_EQ(what, path + ": " + c.names + " holds a number that is not finite");
        // Our reader names the accessor (its own tests pin the words).
        std::string ours = "(imported)";
        try
        {
            import_scene_file(path, ImportOptions{}, report);
        }
        catch (const SceneError& e)
        {
            ours = e.what();
        }
        EXPECT_EQ(ours.rfind(path + ": accessors[", 0), 0u) << ours;
        EXPECT_NE(ours.find("not finite"), std::string::npos) << ours;
    }
}

} // namespace
