// The third-party characters of the shared test data through the importer: counts, the
// bind pose, the rest pose against Assimp's own skinning, and the refusals.
#include "host/import/sceneloader.h"
#include "host/tools/sceneinfo.h"
#include "importhelpers.h"
#include "support/colladaoffsets.h"
#include "support/tempdir.h"

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <sstream>

using namespace import_test;

namespace
{

// One row holds the results expected from importing one file. The rows feed the parameterized test
// below, so a new character needs only a new row with its counts.
struct Asset
{
    const char* path;
    size_t joints;   // the skin's joints (the manifest's count)
    size_t bones;    // the nodes answering the bind query: the joints and the nodes between them
    size_t vertices; // welded by position and joint
    size_t triangles;
    size_t clips;
    bool z_up; // stored Z up (no axis turn)
};

// Vertex counts differ from the manifest's on purpose: the manifest counts the file's
// vertices (split by normal and texture coordinate), the host welds by position and joint.
const Asset kAssets[] = {
    {"khronos/RiggedSimple/RiggedSimple.gltf", 2, 2, 96, 188, 1, false},
    {"khronos/CesiumMan/CesiumMan.gltf", 19, 19, 2338, 4672, 1, false},
    {"khronos/SimpleSkin/SimpleSkin.gltf", 2, 2, 10, 8, 1, false},
    {"raylib/greenman/greenman.glb", 12, 13, 180, 356, 4, false},
    {"assimp/fbx/animation_with_skeleton.fbx", 14, 15, 1058, 2112, 1, false},
    {"assimp/fbx/huesitos.fbx", 9, 9, 62, 120, 1, false},
    {"assimp/collada/box_nested_animation.dae", 1, 1, 8, 12, 1, true},
    {"assimp/gltf/quad_skin.glb", 10, 11, 4, 2, 0, false},
    {"ozz/pab/skeleton.fbx", 53, 53, 1415, 2811, 1, false},
};

// Test names and messages show the asset's path.
void PrintTo(const Asset& asset, std::ostream* out)
{
    *out << asset.path;
}

std::string asset_path(const char* relative)
{
    return quorv_test::testdata_dir() + "/" + relative;
}

// Multiplies each parent on the left, from the node up to the root, because Assimp's matrices act
// on column vectors: the result is root * ... * parent * node. A null node gives the identity.
aiMatrix4x4 source_world(const aiNode* node)
{
    aiMatrix4x4 world;
    for (const aiNode* n = node; n; n = n->mParent)
        world = n->mTransformation * world;
    return world;
}

// Assimp keeps an FBX scene in its file's unit (and scales a COLLADA one into metres by its
// root node); the host presents every format in metres.
float assimp_metres_per_unit(const aiScene& scene, const std::string& path)
{
    // Stays 0 when the metadata has no such entry or holds it as another type, and the file is
    // then taken as already in metres. A factor of 1 (centimetres) gives 0.01, 100 gives 1 and
    // 2.54 (inches) gives 0.0254.
    float centimetres = 0;
    // The length test comes first because size() - 4 would wrap around on a shorter path. The
    // match is case sensitive.
    const bool fbx = path.size() > 4 && path.compare(path.size() - 4, 4, ".fbx") == 0;
    if (fbx && scene.mMetaData && scene.mMetaData->Get("UnitScaleFactor", centimetres) && centimetres > 0)
        return centimetres / 100.0f;
    return 1.0f;
}

class TestdataImport : public ::testing::TestWithParam<Asset>
{
};

// Imports one file twice, through the host and through Assimp alone, and compares the results. The
// counts and the bone tree come first, then the bind pose against the host's own mesh, then the
// rest pose against positions computed from Assimp's scene. The two vertex lists differ in order
// and number, so the rest pose is matched by position and not by index.
TEST_P(TestdataImport, CountsBindPoseAndRestPoseAgreeWithTheSource)
{
    if (quorv_test::testdata_dir().empty())
        GTEST_SKIP() << "no shared test data beside this clone (../shared/testdata)";
    const Asset& asset = GetParam();
    const std::string path = asset_path(asset.path);
    ImportReport report;
    auto scene = import_scene_file(path, ImportOptions{}, report);
    SceneNode* node = skinned_node(*scene);
    ASSERT_NE(node, nullptr);
    PhysiqueModifier& skin = skin_of(*node);
    SceneMesh& mesh = mesh_of(*node);
    const std::vector<SceneNode*> bones = bones_of(*scene, skin);
    EXPECT_EQ(bones.size(), asset.bones);
    EXPECT_EQ(mesh.vertices.size(), asset.vertices);
    EXPECT_EQ(mesh.faces.size(), asset.triangles);
    EXPECT_EQ(report.clips.size(), asset.clips);
    const bool added_note = std::any_of(
        report.notes.begin(), report.notes.end(),
        [](const std::string& n)
        { return n.find("bones added between the skeleton's root and its joints") != std::string::npos; });
    // The note must appear exactly when the row expects more bones than joints: greenman with 13
    // against 12 needs it, CesiumMan with 19 against 19 must not have it.
    EXPECT_EQ(added_note, asset.bones > asset.joints);

    // One tree: every bone but the first reaches the first through bones.
    for (SceneNode* bone : bones)
    {
        const SceneNode* n = bone;
        // Climbs only through parents that have a bind. A bone cut off by an unbound node stops at
        // the top of its own branch, which is not bones.front(), and fails the check below. This
        // also requires the first bone of the list to be the root of the tree.
        while (n != bones.front() && n->parent() && skin.has_bind(n->parent()))
            n = n->parent();
        EXPECT_EQ(n, bones.front()) << bone->name();
    }

    float extent = 0;
    for (const Point3& p : mesh.vertices)
        extent = std::max(extent, p.Length());
    // Tolerances scale with the model, since float error grows with the size of the coordinates. A
    // mesh reaching 2 m from the origin may be off by 0.00002 m.
    const float tight = 1e-5f * extent;

    // Bind pose: bone-local offsets moved by the world bind transforms land on the mesh.
    ASSERT_EQ(skin.vertices.size(), mesh.vertices.size());
    // The skin and the mesh share one vertex index, so the sizes have to agree before this loop
    // reads both.
    for (size_t i = 0; i < skin.vertices.size(); ++i)
    {
        // Each vertex has to be bound to a bone. The assertion stops the test before the optional
        // is dereferenced, here and in the rest pose further down.
        ASSERT_TRUE(skin.vertices[i].has_value());
        SceneNode& bone = *static_cast<SceneNode*>(skin.vertices[i]->bone);
        ASSERT_TRUE(skin.has_bind(&bone)) << bone.name();
        // The host multiplies row vectors, point on the left and matrix on the right, the reverse
        // of the Assimp expressions in this test.
        const Point3 placed = skin.vertices[i]->offset * bind_of(skin, bone);
        ASSERT_LT(largest_distance(placed, mesh.vertices[i]), tight) << i;
    }

    // Rest pose: Assimp's own skinning of every vertex with one influence (bone world
    // transform times offset matrix, whatever the format's conventions) is where the host's
    // rest transforms put the vertex.
    Assimp::Importer importer;
    // With pivots preserved, Assimp splits an FBX node's transform over several helper nodes.
    // Without them each node carries its whole local transform.
    importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
    // Keeps Assimp from turning a COLLADA scene to its own up axis. The turn is then left to the
    // z_up flag of the row, and is not applied twice.
    importer.SetPropertyBool(AI_CONFIG_IMPORT_COLLADA_IGNORE_UP_DIRECTION, true);
    // The importer owns the returned scene, so it has to stay alive as long as source is used.
    const aiScene* source = importer.ReadFile(path, aiProcess_Triangulate);
    ASSERT_NE(source, nullptr);
    const float to_metres = assimp_metres_per_unit(*source, path);
    std::vector<Point3> host_rest;
    for (const auto& v : skin.vertices)
        host_rest.push_back(v->offset * rest_world(*static_cast<SceneNode*>(v->bone)));
    std::vector<Point3> sorted = host_rest;
    // Ordering by x lets the search below bisect to a few candidates instead of scanning the whole
    // skin for each source vertex.
    std::sort(sorted.begin(), sorted.end(), [](const Point3& a, const Point3& b) { return a.x < b.x; });
    size_t checked = 0;
    for (unsigned m = 0; m < source->mNumMeshes; ++m)
    {
        const aiMesh& source_mesh = *source->mMeshes[m];
        std::vector<int> influences(source_mesh.mNumVertices, 0);
        // Index of the last bone found with a weight on the vertex. It names the only influence
        // just when the matching count in influences is 1, and stays -1 for a vertex without
        // weights.
        std::vector<int> sole(source_mesh.mNumVertices, -1);
        for (unsigned b = 0; b < source_mesh.mNumBones; ++b)
            for (unsigned w = 0; w < source_mesh.mBones[b]->mNumWeights; ++w)
            {
                const aiVertexWeight& weight = source_mesh.mBones[b]->mWeights[w];
                // Zero weights may be listed in a file but move nothing. Counting them would make
                // a rigid vertex look blended and drop it from the comparison.
                if (weight.mWeight > 0.0f)
                {
                    ++influences[weight.mVertexId];
                    sole[weight.mVertexId] = int(b);
                }
            }
        for (unsigned v = 0; v < source_mesh.mNumVertices; ++v)
        {
            // The host binds a vertex to a single bone, so a blended vertex may rest elsewhere
            // than in Assimp's skinning. Vertices without a weight have no bone to follow.
            if (influences[v] != 1)
                continue;
            const aiBone& bone = *source_mesh.mBones[sole[v]];
            // Read from right to left: the mesh vertex goes into the bone's space by the offset
            // matrix, then into the world by the node's transform, and the resulting point is
            // scaled to metres last.
            const aiVector3D p =
                source_world(source->mRootNode->FindNode(bone.mName)) *
                quorv_test::unit_offset(*source, bone,
                                        path.size() > 4 && path.compare(path.size() - 4, 4, ".dae") == 0) *
                source_mesh.mVertices[v] * to_metres;
            // Turns Y up into Z up by a quarter turn about x: (1, 2, 3) becomes (1, -3, 2), so the
            // source's height 2 ends in z.
            const Point3 expected = asset.z_up ? Point3(p.x, p.y, p.z) : Point3(p.x, -p.z, p.y);
            // The nearest host vertex, searched in a window of x.
            float best = INFINITY;
            // The window reaches as far to either side as the tolerance asserted below; change the
            // two together. If no host vertex falls inside, best stays infinite and the assertion
            // fails.
            auto it = std::lower_bound(sorted.begin(), sorted.end(), expected.x - 10 * tight,
                                       [](const Point3& a, float x) { return a.x < x; });
            for (; it != sorted.end() && it->x <= expected.x + 10 * tight; ++it)
                best = std::min(best, largest_distance(*it, expected));
            ASSERT_LT(best, 10 * tight) << asset.path << " mesh " << m << " vertex " << v;
            ++checked;
        }
    }
    // Puts the number of compared vertices into the test report. It shows how much of the asset
    // the rest pose check reached, since blended vertices were passed over.
    RecordProperty("rigid_vertices_checked", int(checked));
}

INSTANTIATE_TEST_SUITE_P(Assets, TestdataImport, ::testing::ValuesIn(kAssets),
                         [](const ::testing::TestParamInfo<Asset>& info)
                         {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must be unique. The folder is dropped and the rest
                             // replaced, so "khronos/CesiumMan/CesiumMan.gltf" becomes
                             // "CesiumMan_gltf". Two assets with the same file name in different
                             // folders would collide.
                             std::string name = info.param.path;
                             name = name.substr(name.rfind('/') + 1);
                             for (char& c : name)
                                 if (!std::isalnum((unsigned char)c))
                                     c = '_';
                             return name;
                         });

// The import itself has to succeed, with three clips and no skinned node. The refusal belongs to
// the export side, and is checked both in the description's text and in the exception.
TEST(TestdataRefusals, ASkeletonWithoutMeshImportsButIsNotExported)
{
    if (quorv_test::testdata_dir().empty())
        GTEST_SKIP() << "no shared test data beside this clone (../shared/testdata)";
    const std::string path = asset_path("ozz/pab/locomotions.fbx");
    ImportReport report;
    auto scene = import_scene_file(path, ImportOptions{}, report);
    EXPECT_EQ(skinned_node(*scene), nullptr);
    EXPECT_EQ(report.clips.size(), 3u);
    const std::string text = describe_scene(path, *scene, report);
    EXPECT_NE(
        text.find("export: refused: the scene has no mesh; it holds a skeleton of 68 nodes and 3 clips, "
                  "a motion file for --skeleton CHARACTER"),
        std::string::npos)
        << text;
    try
    {
        require_skinned_mesh(path, *scene);
        ADD_FAILURE() << "an export of a scene without skin must be refused";
    }
    catch (const SceneError& error)
    {
        // rfind with position 0 can match only at the start, so a result of 0 means the message
        // begins with the path and this reason.
        EXPECT_EQ(std::string(error.what()).rfind(path + ": no skinned mesh", 0), 0u) << error.what();
    }
}

TEST(TestdataRefusals, AFileAssimpCannotReadIsRefusedInOneLine)
{
    if (quorv_test::testdata_dir().empty())
        GTEST_SKIP() << "no shared test data beside this clone (../shared/testdata)";
    const std::string path = asset_path("assimp/collada/library_animation_clips.dae");
    ImportReport report;
    try
    {
        import_scene_file(path, ImportOptions{}, report);
        // Reading the file is a matter of the installed Assimp, so success skips the test instead
        // of failing it. The message checks apply only where the import throws.
        GTEST_SKIP() << "this Assimp reads library_animation_clips.dae";
    }
    catch (const SceneError& error)
    {
        const std::string what = error.what();
        EXPECT_EQ(what.rfind(path + ": COLLADA files whose animation is split into <animation_clip>s", 0), 0u)
            << what;
        EXPECT_NE(what.find("export the character as glTF or FBX"), std::string::npos) << what;
        EXPECT_EQ(what.find('\n'), std::string::npos) << what;
    }
}

} // namespace

namespace
{

// Collects the positions of an OBJ file, still in the file's unit. The space in "v " keeps out
// normals ("vn") and texture coordinates ("vt"); faces are ignored, as only the points are
// compared.
std::vector<Point3> obj_vertices(const std::string& path)
{
    std::vector<Point3> out;
    std::istringstream in(quorv_test::read_file(path));
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("v ", 0) == 0)
        {
            std::istringstream v(line.substr(2));
            float x, y, z;
            v >> x >> y >> z;
            out.push_back(Point3(x, -z, y)); // Y up, as the scene
        }
    return out;
}

// The reference meshes ufbx's tests compare against: the sausage is bound with exactly one
// influence per vertex, so rigid binding and the source's skinning agree everywhere. With
// the source's own key times (24 Hz, ticks 200 apart), the host's pose at a reference frame
// is the source's keyed pose. A clip's time 0 is its take's start: "wiggle" starts at frame 1
// (frames 10 and 18 are clip times 9/24 and 17/24 s), "spin" at 20/24 s (frames 27 and 35).
TEST(TestdataAnimation, TheSausageLandsOnTheReferenceMeshesAtTheirFrames)
{
    if (quorv_test::testdata_dir().empty())
        GTEST_SKIP() << "no shared test data beside this clone (../shared/testdata)";
    const std::string folder = asset_path("ufbx/maya_game_sausage/");
    struct Frame
    {
        const char* clip;
        // Clip time at 4800 ticks a second, so a 24 Hz frame is 200 ticks. The wiggle references
        // are numbered by the take's frame, 1800 / 200 = 9 plus the start at 1 giving 10; the spin
        // ones by the clip's, 1400 / 200 = 7.
        TimeValue tick;
        const char* reference;
    };
    for (const Frame& frame : {Frame{"wiggle", 1800, "maya_game_sausage_wiggle_10.obj"},
                               Frame{"wiggle", 3400, "maya_game_sausage_wiggle_18.obj"},
                               Frame{"spin", 1400, "maya_game_sausage_spin_7.obj"},
                               Frame{"spin", 3000, "maya_game_sausage_spin_15.obj"}})
    {
        ImportOptions options;
        options.clip = frame.clip;
        options.source_keys = true;
        ImportReport report;
        auto scene =
            import_scene_file(folder + "maya_game_sausage_7500_binary_combined.fbx", options, report);
        SceneNode* node = skinned_node(*scene);
        ASSERT_NE(node, nullptr);
        PhysiqueModifier& skin = skin_of(*node);
        std::vector<Point3> posed;
        for (const auto& v : skin.vertices)
            posed.push_back(v->offset * static_cast<SceneNode*>(v->bone)->world_tm(frame.tick));
        // The reference is in the file's unit, the host's scene in metres.
        const std::string fbx = folder + "maya_game_sausage_7500_binary_combined.fbx";
        const float to_metres = float(read_scene_description(fbx).metres_per_unit);
        std::vector<Point3> reference = obj_vertices(folder + frame.reference);
        for (Point3& p : reference)
            p *= to_metres;
        // With an empty reference the loops below would compare nothing and the test would pass.
        ASSERT_FALSE(reference.empty());
        float extent = 0;
        for (const Point3& p : reference)
            extent = std::max(extent, p.Length());
        for (const Point3& expected : reference)
        {
            // Each reference vertex needs some posed vertex close to it. The search goes one way
            // and ignores order, because the host's welded list need not match the OBJ file's.
            float best = INFINITY;
            for (const Point3& p : posed)
                best = std::min(best, largest_distance(p, expected));
            EXPECT_LT(best, 1e-4f * extent) << frame.reference;
        }
    }
}

} // namespace

namespace
{

// Index of the last key at or before the time, or 0 when the time lies before the first key. With
// keys at 0, 10 and 20, time 10 gives 1, time 25 gives 2 and time -5 gives 0. The keys must be in
// ascending order.
template <class Key> size_t key_before(const Key* keys, unsigned count, double time)
{
    size_t i = 0;
    while (i + 1 < count && keys[i + 1].mTime <= time)
        ++i;
    return i;
}

// Holds the first value before the first key and the last value after the last one, and needs at
// least one key. Between keys at 0 and 10, time 4 blends with f = 0.4.
aiVector3D sample(const aiVectorKey* keys, unsigned count, double time)
{
    const size_t i = key_before(keys, count, time);
    if (i + 1 >= count || time <= keys[i].mTime)
        return keys[i].mValue;
    // The divisor cannot be zero: key_before stopped because the next key is later than the time,
    // and the test above left only times after key i.
    const float f = float((time - keys[i].mTime) / (keys[i + 1].mTime - keys[i].mTime));
    return keys[i].mValue + (keys[i + 1].mValue - keys[i].mValue) * f;
}

aiQuaternion sample(const aiQuatKey* keys, unsigned count, double time)
{
    const size_t i = key_before(keys, count, time);
    if (i + 1 >= count || time <= keys[i].mTime)
        return keys[i].mValue;
    aiQuaternion out;
    // Spherical interpolation along the shorter arc. Normalizing afterwards removes the rounding
    // error, which would otherwise enter the matrix as a slight scale.
    aiQuaternion::Interpolate(out, keys[i].mValue, keys[i + 1].mValue,
                              float((time - keys[i].mTime) / (keys[i + 1].mTime - keys[i].mTime)));
    return out.Normalize();
}

// At grid times the host's bones stand where the source's linearly interpolated curves put
// its nodes (world positions, after the axis turn and the scale baking).
TEST(TestdataAnimation, BakedBonesFollowTheSourceCurvesAtGridTimes)
{
    if (quorv_test::testdata_dir().empty())
        GTEST_SKIP() << "no shared test data beside this clone (../shared/testdata)";
    for (const char* relative : {"khronos/CesiumMan/CesiumMan.gltf", "assimp/fbx/huesitos.fbx",
                                 "assimp/fbx/animation_with_skeleton.fbx", "ozz/pab/skeleton.fbx"})
    {
        const std::string path = asset_path(relative);
        ImportReport report;
        auto scene = import_scene_file(path, ImportOptions{}, report);
        Assimp::Importer importer;
        importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
        // No postprocessing is asked for, since only the node tree and the animation channels are
        // read.
        const aiScene* source = importer.ReadFile(path, 0);
        ASSERT_NE(source, nullptr);
        ASSERT_GT(source->mNumAnimations, 0u);
        const aiAnimation& clip = *source->mAnimations[0];
        // Assimp leaves the rate at 0 when the file gives none; 25 then stands in, which also
        // keeps the time below from collapsing to 0.
        const double tps = clip.mTicksPerSecond > 0 ? clip.mTicksPerSecond : 25.0;
        PhysiqueModifier& skin = skin_of(*skinned_node(*scene));
        float extent = 0;
        for (const Point3& p : mesh_of(*skinned_node(*scene)).vertices)
            extent = std::max(extent, p.Length());
        // Grid times are multiples of 160 ticks, 1/30 s. The integer division brings the clip's
        // end down onto the grid, so an end of 1000 becomes 960; between grid times the baked keys
        // need not follow the source's curve.
        for (TimeValue t :
             {TimeValue(0), TimeValue(480), TimeValue(1600), scene->GetAnimRange().End() / 160 * 160})
        {
            // Host ticks to seconds to the clip's own ticks: 480 is 0.1 s, or 2.5 ticks at 25 a
            // second.
            const double time = double(t) / 4800.0 * tps;
            // Local transforms at this time, by node name, for the nodes that have a channel.
            // Nodes missing here keep their static transform in the walk below.
            std::map<std::string, aiMatrix4x4> posed;
            for (unsigned c = 0; c < clip.mNumChannels; ++c)
            {
                const aiNodeAnim& ch = *clip.mChannels[c];
                posed[ch.mNodeName.C_Str()] =
                    aiMatrix4x4(ch.mNumScalingKeys ? sample(ch.mScalingKeys, ch.mNumScalingKeys, time)
                                                   : aiVector3D(1, 1, 1),
                                sample(ch.mRotationKeys, ch.mNumRotationKeys, time),
                                sample(ch.mPositionKeys, ch.mNumPositionKeys, time));
            }
            for (SceneNode* bone : bones_of(*scene, skin))
            {
                aiMatrix4x4 world;
                // Climbs to the scene root, past the top of the skeleton, because a node above the
                // bones can move or scale them too. Bones are matched to source nodes by name.
                for (const aiNode* n = source->mRootNode->FindNode(bone->name().c_str()); n; n = n->mParent)
                {
                    auto it = posed.find(n->mName.C_Str());
                    world = (it == posed.end() ? n->mTransformation : it->second) * world;
                }
                const float to_metres = assimp_metres_per_unit(*source, path);
                // The fourth column holds the translation, turned here from Y up to Z up as in the
                // rest pose check. Only positions are compared, not the bones' rotations or
                // scales.
                const Point3 expected = Point3(world.a4, -world.c4, world.b4) * to_metres;
                EXPECT_LT(largest_distance(bone->world_tm(t).GetTrans(), expected), 1e-5f * extent)
                    << relative << " " << bone->name() << " at " << t;
            }
        }
    }
}

} // namespace
