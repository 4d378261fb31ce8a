// The project's sample character through the importer: bones, welding, texture topology,
// materials, the 30 Hz baking of its 24 Hz walk, the choice of clip and the axis turn.
#include "host/import/sceneloader.h"
#include "host/tools/sceneinfo.h"
#include "importhelpers.h"
#include "support/tempdir.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <map>
#include <set>

using namespace import_test;

namespace
{

const std::string kWalker = std::string(QUORV_SOURCE_DIR) + "/examples/walker.glb";

// Each call imports the file afresh and hands the scene to the caller, so a test that needs its
// own options shares nothing with the fixture's scene. The report is copied out only when the
// caller passes a place for it.
std::unique_ptr<Scene> import_walker(const ImportOptions& options, ImportReport* report_out = nullptr)
{
    ImportReport report;
    auto scene = import_scene_file(kWalker, options, report);
    if (report_out)
        *report_out = report;
    return scene;
}

// Matches any part of a note, case included, so a test can quote a few telling words and survive a
// change in the rest of the sentence.
bool has_note(const ImportReport& report, const std::string& part)
{
    for (const std::string& note : report.notes)
        if (note.find(part) != std::string::npos)
            return true;
    return false;
}

// The walker's glTF as stored: the JSON document and the binary chunk.
struct RawGlb
{
    nlohmann::json document;
    // Holds the chunk's payload without its header, so the buffer views' offsets index it
    // directly.
    std::string bin;

    // Expects the GLB layout: a 12-byte header, then chunks that each start with a 4-byte length
    // and a 4-byte type. The JSON length is therefore at 12 and its text at 20. The lengths are
    // little endian and are copied as they are, which needs a little-endian machine.
    explicit RawGlb(const std::string& bytes)
    {
        uint32_t json_length;
        std::memcpy(&json_length, bytes.data() + 12, 4);
        document = nlohmann::json::parse(bytes.substr(20, json_length));
        // The binary chunk follows the JSON directly, since the stored length counts the padding
        // too. With a JSON length of 1000 its header is at 1020 and its payload at 1028.
        const size_t bin_at = 20 + json_length;
        uint32_t bin_length;
        std::memcpy(&bin_length, bytes.data() + bin_at, 4);
        bin = bytes.substr(bin_at + 8, bin_length);
    }

    // Element i of a float accessor with n components.
    std::vector<float> floats(int accessor, size_t i, int n) const
    {
        const auto& a = document["accessors"][accessor];
        const auto& view = document["bufferViews"][a["bufferView"].get<int>()];
        // A view without byteStride is tightly packed, so the step defaults to the element's own
        // size: 12 bytes for a position, 8 for a texture coordinate.
        const size_t stride = view.value("byteStride", size_t(n) * 4);
        // The view's offset is into the chunk and the accessor's is into the view, so they add up;
        // either may be left out and then counts as 0.
        const size_t at = view.value("byteOffset", size_t(0)) + a.value("byteOffset", size_t(0)) + i * stride;
        std::vector<float> out(static_cast<size_t>(n));
        // Copied rather than cast, because the bytes of a string carry no promise of float
        // alignment.
        std::memcpy(out.data(), bin.data() + at, size_t(n) * 4);
        return out;
    }
    // Reads 16-bit indices stored without gaps, 2 bytes each. The accessor's component type is not
    // looked at, so a sample file with 32-bit indices would need this changed.
    unsigned index(int accessor, size_t i) const
    {
        const auto& a = document["accessors"][accessor];
        const auto& view = document["bufferViews"][a["bufferView"].get<int>()];
        const size_t at = view.value("byteOffset", size_t(0)) + a.value("byteOffset", size_t(0)) + i * 2;
        uint16_t value;
        std::memcpy(&value, bin.data() + at, 2);
        return value;
    }
};

// Imports the walker once with the default options and lets all tests of the suite look at that
// one scene. Treat the scene as read-only: a change made by one test would be seen by those that
// run after it.
class WalkerImport : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        report_ = new ImportReport;
        // The raw static pointer takes over ownership here, and TearDownTestSuite gives it up with
        // delete.
        scene_ = import_scene_file(kWalker, ImportOptions{}, *report_).release();
    }
    static void TearDownTestSuite()
    {
        delete scene_;
        delete report_;
        scene_ = nullptr;
        report_ = nullptr;
    }

    static Scene& scene() { return *scene_; }
    // Dereferences the search result at once, so it may be called only when a skinned node exists;
    // the same goes for node() and the name it is given.
    static SceneNode& body() { return *skinned_node(*scene_); }
    static SceneNode& node(const char* name) { return *find_node(*scene_, name); }

    // Static because gtest builds a new fixture object for each test, while the import has to
    // outlast them all.
    static Scene* scene_;
    static ImportReport* report_;
};

Scene* WalkerImport::scene_ = nullptr;
ImportReport* WalkerImport::report_ = nullptr;

TEST_F(WalkerImport, BonesAreTheFifteenJointsInOneTreeBoundAtTheirRestPose)
{
    // Must come before the first body(), which would otherwise dereference null.
    ASSERT_NE(skinned_node(scene()), nullptr);
    EXPECT_EQ(body().name(), "Body");
    PhysiqueModifier& skin = skin_of(body());
    const std::vector<SceneNode*> bones = bones_of(scene(), skin);
    ASSERT_EQ(bones.size(), 15u);
    for (SceneNode* bone : bones)
    {
        // Every bone reaches Hips through bones only.
        const SceneNode* n = bone;
        // For Hips itself the loop does not run. For any other bone each step up must land on a
        // node with a bind transform, and the ASSERT leaves the test at the first one that has
        // none instead of climbing on.
        while (n->name() != "Hips")
        {
            n = n->parent();
            ASSERT_TRUE(skin.has_bind(const_cast<SceneNode*>(n))) << bone->name();
        }
        // The rest pose is the bind pose.
        const Matrix3 bind = bind_of(skin, *bone);
        const Matrix3 rest = rest_world(*bone);
        // Rows 0 to 2 are the axes and row 3 is the position, so this compares orientation, scale
        // and place together.
        for (int r = 0; r < 4; ++r)
            EXPECT_LT(largest_distance(bind.GetRow(r), rest.GetRow(r)), 1e-6f) << bone->name();
    }
    // Neither the parent of the skeleton nor the mesh node counts as a bone, though both are nodes
    // of the same scene.
    EXPECT_FALSE(skin.has_bind(&node("Walker")));
    EXPECT_FALSE(skin.has_bind(&body()));
    // The mesh node's parent holds the whole skeleton.
    EXPECT_EQ(body().parent(), &node("Walker"));
    EXPECT_EQ(node("Hips").parent(), &node("Walker"));
}

TEST_F(WalkerImport, VerticesAreWeldedByPositionAndBoundToTheHeaviestJoint)
{
    SceneMesh& mesh = mesh_of(body());
    PhysiqueModifier& skin = skin_of(body());
    // 17 boxes of 8 corners; the glTF stores 4 vertices per box face (408).
    EXPECT_EQ(mesh.vertices.size(), 136u);
    // 17 boxes of 6 sides with 2 triangles each: 17 * 12 = 204. Welding merges vertices but must
    // not drop a face.
    EXPECT_EQ(mesh.faces.size(), 204u);
    ASSERT_EQ(skin.vertices.size(), mesh.vertices.size());
    // Each box stays on its own joint: the knee, elbow and neck rings lean 0.75 on it, and
    // at knees and elbows the lighter joint is listed first.
    std::map<std::string, int> per_bone;
    for (const auto& v : skin.vertices)
    {
        ASSERT_TRUE(v.has_value());
        ++per_bone[static_cast<SceneNode*>(v->bone)->name()];
    }
    // The two lower arms carry a second box each. 13 bones * 8 + 2 * 16 gives the 136 vertices
    // again, spread over 15 bones.
    for (const auto& [bone, count] : per_bone)
        EXPECT_EQ(count, bone == "LeftLowerArm" || bone == "RightLowerArm" ? 16 : 8) << bone;
    EXPECT_EQ(per_bone.size(), 15u);
    // Offsets are in the bone's space: moved by the bind transform they land on the mesh.
    for (size_t i = 0; i < skin.vertices.size(); ++i)
    {
        // Points are row vectors here, so the matrix stands on the right.
        const Point3 placed =
            skin.vertices[i]->offset * bind_of(skin, *static_cast<SceneNode*>(skin.vertices[i]->bone));
        EXPECT_LT(largest_distance(placed, mesh.vertices[i]), 1e-6f) << i;
    }
}

TEST_F(WalkerImport, TextureCoordinatesFormTheirOwnTopology)
{
    SceneMesh& mesh = mesh_of(body());
    ASSERT_TRUE(mesh.has_texture_faces);
    ASSERT_EQ(mesh.texture_faces.size(), mesh.faces.size());
    // A box corner carries one, two or three coordinates on the faces meeting there.
    std::map<unsigned, std::set<std::pair<float, float>>> coordinates;
    for (size_t f = 0; f < mesh.faces.size(); ++f)
        for (int c = 0; c < 3; ++c)
        {
            // The checked at() turns a texture index out of range into a failed test instead of a
            // stray read.
            const UVVert& uv = mesh.texture_vertices.at(mesh.texture_faces[f].t[c]);
            // Collects by value, not by texture vertex index: two entries with the same u and v
            // count as one coordinate.
            coordinates[mesh.faces[f].v[c]].insert({uv.x, uv.y});
        }
    std::map<size_t, int> corners_with;
    size_t split = 0;
    for (const auto& [vertex, set] : coordinates)
    {
        ++corners_with[set.size()];
        split += set.size();
    }
    EXPECT_EQ(coordinates.size(), 136u);
    // Indexing the map adds a zero entry for a missing count, which then fails the comparison. The
    // size check below rules out counts other than 1, 2 and 3.
    EXPECT_GT(corners_with[1], 0);
    EXPECT_GT(corners_with[2], 0);
    EXPECT_GT(corners_with[3], 0);
    EXPECT_EQ(corners_with.size(), 3u);
    // The 136 corners need 238 coordinates between them, 102 more than there are positions, which
    // is why the texture faces cannot reuse the mesh's vertex indices.
    EXPECT_EQ(split, 238u);
}

TEST_F(WalkerImport, TwoPrimitivesBecomeTwoMaterialsOfOneMesh)
{
    SceneMesh& mesh = mesh_of(body());
    ASSERT_EQ(mesh.faces.size(), 156u + 48u);
    // Faces stay in primitive order: 0 to 155 come from the first and have material 0, 156 to 203
    // come from the second and have material 1.
    for (size_t f = 0; f < mesh.faces.size(); ++f)
        EXPECT_EQ(mesh.faces[f].getMatID(), f < 156 ? 0 : 1) << f;
}

TEST_F(WalkerImport, EveryVertexCarriesOneUnitRenderNormal)
{
    SceneMesh& mesh = mesh_of(body());
    ASSERT_TRUE(mesh.has_render_normals);
    ASSERT_EQ(mesh.render_normals.size(), mesh.vertices.size());
    for (const auto& list : mesh.render_normals)
    {
        ASSERT_EQ(list.size(), 1u);
        EXPECT_NEAR(list[0].Length(), 1.0f, 1e-5f);
    }
}

// After the exporter's flip (v becomes 1 - v) every corner's texture coordinate is the
// one the file stores (glTF's origin is the top left), at the corner's own position.
TEST_F(WalkerImport, AFlippedTexelLandsWhereTheSourcePutIt)
{
    const RawGlb raw(quorv_test::read_file(kWalker));
    SceneMesh& mesh = mesh_of(body());
    // Runs on across the primitives, because both end up in one mesh: the second one's first
    // triangle is face 156. The comparison relies on the importer keeping the order of triangles
    // and of their corners.
    size_t face = 0;
    for (const auto& primitive : raw.document["meshes"][0]["primitives"])
    {
        const int indices = primitive["indices"];
        const int uvs = primitive["attributes"]["TEXCOORD_0"];
        const int positions = primitive["attributes"]["POSITION"];
        const size_t count = raw.document["accessors"][indices]["count"];
        for (size_t i = 0; i < count; i += 3, ++face)
            for (int c = 0; c < 3; ++c)
            {
                // Guards the unchecked indexing of the face lists below.
                ASSERT_LT(face, mesh.faces.size());
                const unsigned v = raw.index(indices, i + size_t(c));
                const std::vector<float> stored = raw.floats(uvs, v, 2);
                const UVVert& host = mesh.texture_vertices.at(mesh.texture_faces[face].t[c]);
                EXPECT_NEAR(host.x, stored[0], 1e-6f);
                // A stored v of 0.25 is held as 0.75 in the scene, and 1 - 0.75 gives 0.25 back.
                EXPECT_NEAR(1.0f - host.y, stored[1], 1e-6f);
                const std::vector<float> p = raw.floats(positions, v, 3);
                // The turn from Y up to Z up maps (x, y, z) to (x, -z, y): (1, 2, 3) becomes (1,
                // -3, 2).
                EXPECT_LT(
                    largest_distance(mesh.vertices.at(mesh.faces[face].v[c]), Point3(p[0], -p[2], p[1])),
                    1e-6f);
            }
    }
    // Together with the guard in the loop this shows that the file's triangles and the mesh's
    // faces match one to one.
    EXPECT_EQ(face, mesh.faces.size());
}

TEST_F(WalkerImport, TheWalkIsBakedOnTheThirtyHertzGrid)
{
    EXPECT_EQ(scene().GetAnimRange().Start(), 0);
    // A second has 4800 ticks, so the walk lasts one second and a 30 Hz step is 160 ticks.
    EXPECT_EQ(scene().GetAnimRange().End(), 4800);
    std::vector<TimeValue> grid;
    // Both ends belong to the grid, which gives 31 times for 30 steps.
    for (TimeValue t = 0; t <= 4800; t += 160)
        grid.push_back(t);
    // Generic, because position and rotation keys are of different types and only their time
    // matters here.
    auto times = [](const auto& keys)
    {
        std::vector<TimeValue> out;
        for (const auto& key : keys)
            out.push_back(key.time);
        return out;
    };
    const TransformController& hips = *node("Hips").controller();
    EXPECT_EQ(times(hips.position()->keys()), grid);
    EXPECT_EQ(times(hips.rotation()->keys()), grid);
    EXPECT_TRUE(hips.scale()->keys().empty());
    const TransformController& leg = *node("LeftUpperLeg").controller();
    EXPECT_EQ(times(leg.rotation()->keys()), grid);
    EXPECT_TRUE(leg.position()->keys().empty());
    // Every node has the three sub-controllers; an unanimated one holds no key.
    for (size_t i = 0; i < scene().node_count(); ++i)
    {
        const TransformController* c = scene().node(i).controller();
        ASSERT_NE(c, nullptr);
        ASSERT_TRUE(c->position() && c->rotation() && c->scale());
    }
    const TransformController& spine = *node("Spine").controller();
    EXPECT_TRUE(spine.position()->keys().empty() && spine.rotation()->keys().empty());
}

// At 1/6 s the 24 Hz keys and the 30 Hz grid meet (key 4, tick 800): there the host's
// world transforms are the source's key values, turned to Z up.
TEST_F(WalkerImport, BakedPosesMatchTheSourceKeysWhereTheGridsMeet)
{
    // Owns the scene that ReadFile returns, so it has to live until the last use of source.
    Assimp::Importer importer;
    // Read with no post-processing flags, as a reference that does not pass through the importer
    // under test.
    const aiScene* source = importer.ReadFile(kWalker, 0);
    ASSERT_NE(source, nullptr);
    const aiAnimation& walk = *source->mAnimations[0];
    ASSERT_STREQ(walk.mName.C_Str(), "Walk");
    std::map<std::string, aiMatrix4x4> local;
    for (unsigned c = 0; c < walk.mNumChannels; ++c)
    {
        const aiNodeAnim& ch = *walk.mChannels[c];
        const aiNode* n = source->mRootNode->FindNode(ch.mNodeName);
        aiVector3D s, p;
        aiQuaternion q;
        // The node's own transform supplies the parts for which the channel has no fifth key.
        n->mTransformation.Decompose(s, q, p);
        if (ch.mNumPositionKeys > 4)
            p = ch.mPositionKeys[4].mValue;
        if (ch.mNumRotationKeys > 4)
        {
            // The times are in milliseconds: key 4 of 24 Hz lies at 4 / 24 s = 166.67 ms, which is
            // also step 5 of the 30 Hz grid, 5 * 160 = 800 ticks.
            ASSERT_NEAR(ch.mRotationKeys[4].mTime, 1000.0 / 6.0, 1e-3);
            q = ch.mRotationKeys[4].mValue;
        }
        local[ch.mNodeName.C_Str()] = aiMatrix4x4(s, q, p);
    }
    for (const char* name : {"Hips", "LeftFoot", "RightLowerArm", "Head"})
    {
        aiMatrix4x4 world;
        for (const aiNode* n = source->mRootNode->FindNode(name); n; n = n->mParent)
        {
            auto it = local.find(n->mName.C_Str());
            // Climbs from the node to the root and puts each parent on the left, as Assimp's
            // matrices act on column vectors. Nodes without a channel keep their stored transform.
            world = (it == local.end() ? n->mTransformation : it->second) * world;
        }
        // The fourth column holds the translation, turned here to (x, -z, y).
        const Point3 expected(world.a4, -world.c4, world.b4);
        const Point3 host = node(name).world_tm(800).GetTrans();
        EXPECT_LT(largest_distance(host, expected), 1e-5f) << name;
    }
}

TEST(WalkerClips, AClipIsChosenByNameOrIndexAndStepCurvesHold)
{
    struct Case
    {
        const char* clip;
        TimeValue end;
    };
    // An empty name takes the first clip, and digits are read as an index: "1" gives the same
    // result as "Idle", 7200 ticks or 1.5 s.
    for (const Case& c :
         {Case{"", 4800}, Case{"Walk", 4800}, Case{"Idle", 7200}, Case{"1", 7200}, Case{"0", 4800}})
    {
        ImportOptions options;
        options.clip = c.clip;
        ImportReport report;
        auto scene = import_walker(options, &report);
        EXPECT_EQ(scene->GetAnimRange().End(), c.end) << c.clip;
        EXPECT_EQ(report.chosen_clip, c.end == 4800 ? 0 : 1) << c.clip;
        ASSERT_EQ(report.clips.size(), 2u);
    }
    // Idle's keys are STEP at every 0.375 s (1800 ticks): the grid time just before a key
    // still holds the previous value, the one after it the new one.
    ImportOptions idle;
    idle.clip = "Idle";
    auto scene = import_walker(idle);
    const RotationController& chest = *find_node(*scene, "Chest")->controller()->rotation();
    const Quat rest = find_node(*scene, "Chest")->rest_rotation();
    // Exact comparison is right for held values. 1760 and 1920 are the grid times on either side
    // of the key at 1800.
    EXPECT_EQ(chest.value_at(1760, rest), chest.value_at(0, rest));
    EXPECT_NE(chest.value_at(1920, rest), chest.value_at(1760, rest));
    // 3520 is the last grid time before the next key at 3600, so both times read the key at 1800.
    EXPECT_EQ(chest.value_at(1920, rest), chest.value_at(3520, rest));
}

TEST(WalkerClips, SourceKeysKeepTheTwentyFourHertzTimes)
{
    ImportOptions options;
    options.source_keys = true;
    ImportReport report;
    auto scene = import_walker(options, &report);
    const auto& keys = find_node(*scene, "LeftUpperLeg")->controller()->rotation()->keys();
    ASSERT_EQ(keys.size(), 25u);
    // 4800 / 24 = 200 ticks per key; the 25 keys run from 0 to 4800 with both ends included.
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(keys[i].time, TimeValue(i * 200));
    EXPECT_TRUE(has_note(report, "source's own key times"));
}

TEST(WalkerAxes, YUpIsTurnedToZUpUnlessAxesAreKept)
{
    ImportReport turned;
    auto scene = import_walker(ImportOptions{}, &turned);
    EXPECT_TRUE(has_note(turned, "converted Y up to Z up"));
    // The hips rest one unit up: stored as (0, 1, 0), they come out as (0, 0, 1) after the turn
    // and unchanged when the axes are kept.
    EXPECT_LT(largest_distance(find_node(*scene, "Hips")->rest_position(), Point3(0, 0, 1)), 1e-6f);

    ImportOptions keep;
    keep.keep_axes = true;
    ImportReport kept;
    auto as_stored = import_walker(keep, &kept);
    EXPECT_TRUE(has_note(kept, "axes kept"));
    EXPECT_FALSE(has_note(kept, "converted Y up"));
    EXPECT_LT(largest_distance(find_node(*as_stored, "Hips")->rest_position(), Point3(0, 1, 0)), 1e-6f);
}

} // namespace
