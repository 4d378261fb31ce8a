// Real characters end to end: each is imported, exported as mesh and as animation by the
// plug-in's own DoExport (options answered through the options seam), and the two files are
// read back with the engine's readers (ChunkReader, AnimManager::load_block) and held against
// the source as Assimp reads it, evaluated here without the importer's help (sourceskin.h):
//
// - bones: the skin's joints and every node between them and the skeleton's root, with the
//   same parents; vertices: the host's welded count (position and joint) and the file's count
//   after texture splitting (position, joint and texture coordinate), both counted from
//   Assimp's vertices; triangles: Assimp's;
// - keys: each bone's key times are the grid times the key rule picks from the scene model's
//   controllers (the range's start and end, and every grid time a sub-controller has a key);
// - bind pose: each file vertex, moved from its bone's space by the bind pose rebuilt from
//   the mesh file alone (bind local transforms chained from the root bone), lands on the
//   source's bind-pose position of the source vertices it stands for, its texture coordinate
//   on theirs (flipped), its normal on the normalised mean of their distinct normals;
// - motion: at a third, two thirds and the end of the clip (the first, unless the table names
//   one; grid times, mostly between the source's keys), each bone's world transform rebuilt
//   from the animation file (key transform, then bind local transform, chained from the
//   root) moves the file vertex onto the source vertex moved rigidly by its heaviest joint
//   alone: Assimp's joint world transform at that time (its channels evaluated here) times
//   the joint's offset matrix. A clip that keys a bone inside its range must move the mesh.
//
// Tolerances are relative to the character's size: 1e-5 of it for positions, 1e-5 for unit
// normals; the errors measured are printed per character (float rounding, far below that).
//
// One TEST per character, so the import and the exports run once per ctest process.
#include "meshfile.h"
#include "quorvexport/animexport/animtest.h"
#include "sourceskin.h"

#include "basic/str.h"
#include "host/import/sceneloader.h"
#include "host/scene/physique.h"
#include "host/scene/scenemesh.h"
#include "host/scene/sceneobject.h"
#include "host/tools/sceneinfo.h"
#include "hostsdk/control.h"
#include "quorvexport/quorvexport.h"
#include "support/tempdir.h"
#include "vornak/animmgr.h"
#include "vornak/animobj.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <tuple>

using namespace real_assets;

namespace
{

struct Asset
{
    const char* path;      // under the shared test data, or the repository's own when local
    bool local = false;    // the project's own sample character (always present)
    const char* clip = ""; // the clip exported (empty: the first)
    // The uniform scale by which the source's own skinning enlarges the mesh over the
    // vertices as stored (1: none). The files reproduce the source's skinning, scale included:
    // the bind pose is then where the skinning puts the mesh at rest, not the stored vertices.
    float skin_scale = 1.0f;
};

const Asset kAssets[] = {
    {"examples/walker.glb", true},
    {"khronos/RiggedSimple/RiggedSimple.gltf"},
    {"khronos/CesiumMan/CesiumMan.gltf"},
    {"khronos/SimpleSkin/SimpleSkin.gltf"},
    // Its first clip is a still pose.
    {"raylib/greenman/greenman.glb", false, "2_move"},
    {"assimp/fbx/animation_with_skeleton.fbx"},
    {"assimp/fbx/huesitos.fbx"},
    {"assimp/collada/box_nested_animation.dae"},
    // Its armature is scaled by 100 and its inverse bind matrices do not undo that scale, so
    // glTF shows the quad 100 times its stored size, and so must the files; it has no animation.
    {"assimp/gltf/quad_skin.glb", false, "", 100.0f},
    {"ozz/pab/skeleton.fbx"},
    {"ufbx/maya_game_sausage/maya_game_sausage_7500_binary_combined.fbx"},
    // Its first action holds one frame.
    {"ufbx/blender_279_sausage/blender_279_sausage_7400_binary.fbx", false, "Skeleton|Wiggle"},
};

void PrintTo(const Asset& asset, std::ostream* out)
{
    *out << asset.path;
}

std::string test_name(const ::testing::TestParamInfo<Asset>& info)
{
    std::string name = info.param.path;
    name = name.substr(name.rfind('/') + 1);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

bool is_gltf(const std::string& extension)
{
    return extension == ".gltf" || extension == ".glb";
}

uint32_t bits(float f)
{
    if (f == 0.0f)
        f = 0.0f; // -0 and +0 weld
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

float distance(const Point3& a, const Point3& b)
{
    return std::max({std::fabs(a.x - b.x), std::fabs(a.y - b.y), std::fabs(a.z - b.z)});
}

void skinned_nodes(SceneNode& node, std::vector<SceneNode*>& out)
{
    for (SceneNode* child : node.children())
    {
        if (find_skin(*child))
            out.push_back(child);
        skinned_nodes(*child, out);
    }
}

SceneMesh& mesh_of(SceneNode& node)
{
    auto& derived = dynamic_cast<SceneDerivedObject&>(*node.object());
    return dynamic_cast<SceneTriObject&>(*derived.GetObjRef()).mesh();
}

// The key rule applied to the host's keys: the grid times of the range at which the node's
// key list has a key.
std::vector<int64_t> host_key_times(INode& node, Interval range)
{
    std::vector<int64_t> times;
    Control* transform = node.GetTMController();
    for (int64_t t = range.Start(); t <= range.End(); t += TIME_TICKSPERSEC / 30)
    {
        bool key = t == range.Start() || t == range.End();
        for (Control* part : {transform->GetPositionController(), transform->GetRotationController(),
                              transform->GetScaleController()})
            key = key || part->IsKeyAtTime(TimeValue(t), KEYAT_POSITION | KEYAT_ROTATION | KEYAT_SCALE);
        if (key)
            times.push_back(t);
    }
    return times;
}

// The scene tick of each key as the engine reader holds it.
std::vector<int64_t> file_key_times(const AnimObj& bone, int64_t start)
{
    std::vector<int64_t> times = anim_test::engine_key_ticks(bone, start);
    times.pop_back();
    return times;
}

void depth_first(const AnimObj* bone, std::vector<const AnimObj*>& out)
{
    for (; bone; bone = bone->next_sibling())
    {
        out.push_back(bone);
        depth_first(bone->first_child(), out);
    }
}

// What one mesh of the file gave, for the log.
struct Measured
{
    size_t bones = 0, welded = 0, file_vertices = 0, triangles = 0, keys = 0;
    float extent = 0, bind_error = 0, normal_error = 0, pose_error = 0, motion = 0;
    int pose_times = 0;
};

class RealAsset : public ::testing::TestWithParam<Asset>
{
};

TEST_P(RealAsset, ExportedFilesAgreeWithTheSource)
{
    const Asset& asset = GetParam();
    if (!asset.local && quorv_test::testdata_dir().empty())
        GTEST_SKIP() << "no shared test data beside this clone (../shared/testdata)";
    const std::string path =
        (asset.local ? std::string(QUORV_SOURCE_DIR) : quorv_test::testdata_dir()) + "/" + asset.path;

    ImportReport report;
    ImportOptions options;
    options.clip = asset.clip;
    std::unique_ptr<Scene> scene = import_scene_file(path, options, report);
    const bool turn =
        std::any_of(report.notes.begin(), report.notes.end(),
                    [](const std::string& note) { return note.rfind("converted Y up to Z up", 0) == 0; });
    const std::string extension = path.substr(path.rfind('.'));
    const bool mesh_in_world = extension != ".fbx"; // docs/importing.md, Skins
    for (const std::string& note : report.notes)
        std::printf("note: %s\n", note.c_str());
    for (const std::string& warning : report.warnings)
        std::printf("warning: %s\n", warning.c_str());

    quorv_test::TempDir dir;
    const std::string mesh_path = dir.file("character.vn3");
    std::string mesh_bytes, animation_bytes;
    {
        anim_test::BoxDriver boxes; // any message box fails the test
        ASSERT_EQ(anim_test::export_scene(*scene, mesh_path, file_type_mesh), 1);
        mesh_bytes = quorv_test::read_file(mesh_path);
        ASSERT_EQ(anim_test::export_scene(*scene, mesh_path, file_type_animation), 1);
        animation_bytes = quorv_test::read_file(dir.file("character.vna"));
    }
    const std::vector<MeshFileMesh> meshes = read_mesh_file(mesh_bytes);
    std::vector<SceneNode*> skinned;
    skinned_nodes(scene->root(), skinned);
    ASSERT_EQ(meshes.size(), skinned.size());
    ASSERT_FALSE(meshes.empty());
    EXPECT_EQ(anim_test::parse_animation_file(animation_bytes).size(), meshes.size());

    AnimManager manager;
    const int slot = manager.add_animation(String("character.vna"), 1);
    ASSERT_EQ(manager.load_block(slot, animation_bytes.data(), uint32_t(animation_bytes.size())), 0);
    std::vector<const AnimObj*> animated; // the first tree's bones (the one the engine reads)
    depth_first(manager.tree(slot), animated);

    const SourceScene source(path, turn);
    ASSERT_EQ(source.error(), "");
    const Interval range = scene->GetAnimRange();
    const unsigned clip = unsigned(report.chosen_clip); // no clip: past the last, rest transforms

    for (size_t m = 0; m < meshes.size(); ++m)
    {
        const MeshFileMesh& mesh = meshes[m];
        SceneNode& node = *skinned[m];
        SCOPED_TRACE("mesh of " + node.name());
        const aiNode* source_node = source.find_mesh_node(node.name());
        ASSERT_NE(source_node, nullptr);
        Measured measured;

        // Bones: the same nodes, the same tree.
        const std::vector<const aiNode*> skeleton = source.skeleton(*source_node);
        std::multiset<std::string> expected_names, file_names;
        for (const aiNode* n : skeleton)
            expected_names.insert(n->mName.C_Str());
        for (const MeshFileBone& bone : mesh.bones)
            file_names.insert(bone.name);
        EXPECT_EQ(file_names, expected_names);
        std::map<std::string, const aiNode*> by_name;
        for (const aiNode* n : skeleton)
            by_name.emplace(n->mName.C_Str(), n);
        ASSERT_EQ(by_name.size(), skeleton.size()) << "bone names are not unique: pairing by name fails";
        for (const MeshFileBone& bone : mesh.bones)
        {
            const aiNode* above = by_name.count(bone.name) ? by_name[bone.name]->mParent : nullptr;
            while (above && !by_name.count(above->mName.C_Str()))
                above = above->mParent;
            EXPECT_EQ(bone.parent < 0 ? std::string("(none)") : mesh.bones[size_t(bone.parent)].name,
                      above ? std::string(above->mName.C_Str()) : std::string("(none)"))
                << "parent of " << bone.name;
        }
        measured.bones = mesh.bones.size();

        // Vertices and triangles.
        const std::vector<SourceVertex> vertices = source.skinned_vertices(*source_node, mesh_in_world);
        std::set<std::tuple<uint32_t, uint32_t, uint32_t, const aiNode*>> welded;
        std::set<std::tuple<uint32_t, uint32_t, uint32_t, const aiNode*, uint32_t, uint32_t>> split;
        for (const SourceVertex& v : vertices)
        {
            const auto key = std::make_tuple(bits(v.stored.x), bits(v.stored.y), bits(v.stored.z), v.joint);
            welded.insert(key);
            split.insert(std::tuple_cat(key, std::make_tuple(bits(v.u), bits(v.v))));
        }
        EXPECT_EQ(mesh_of(node).vertices.size(), welded.size());
        EXPECT_EQ(mesh.positions.size(), split.size());
        EXPECT_EQ(mesh.indices.size(), 3 * source.skinned_triangles(*source_node));
        ASSERT_EQ(mesh.normals.size(), mesh.positions.size());
        const bool any_uv =
            std::any_of(vertices.begin(), vertices.end(), [](const SourceVertex& v) { return v.has_uv; });
        if (any_uv)
        {
            ASSERT_EQ(mesh.uvs.size(), 2 * mesh.positions.size());
        }
        measured.welded = welded.size();
        measured.file_vertices = mesh.positions.size();
        measured.triangles = mesh.indices.size() / 3;

        // Bind pose rebuilt from the mesh file alone.
        const std::vector<Matrix3> binds = bind_worlds(mesh);
        const std::vector<int> owner = vertex_owners(mesh);
        std::vector<Point3> placed(mesh.positions.size());
        std::map<std::string, std::vector<size_t>> owned; // file vertices by bone name
        for (size_t i = 0; i < placed.size(); ++i)
        {
            ASSERT_GE(owner[i], 0) << "vertex " << i << " belongs to no bone";
            placed[i] = mesh.positions[i] * binds[size_t(owner[i])];
            owned[mesh.bones[size_t(owner[i])].name].push_back(i);
            measured.extent = std::max(measured.extent, placed[i].Length());
        }
        const float tight = 1e-5f * std::max(measured.extent, 1.0f);

        // The welded normal of every source vertex: the mean of the distinct normals welded
        // into its (position, joint).
        std::map<std::tuple<uint32_t, uint32_t, uint32_t, const aiNode*>, std::vector<Point3>> normals;
        for (const SourceVertex& v : vertices)
        {
            auto& list =
                normals[std::make_tuple(bits(v.stored.x), bits(v.stored.y), bits(v.stored.z), v.joint)];
            if (v.has_normal && std::find(list.begin(), list.end(), v.normal) == list.end())
                list.push_back(v.normal);
        }

        // Each (position, joint, texture coordinate) of the source onto one file vertex of its
        // joint, the nearest not yet taken (source vertices closer than float resolution at
        // that size would otherwise share one).
        // Where the source puts a vertex at bind: for glTF, and for a skin that scales the mesh,
        // where its skinning puts it at rest; for FBX and COLLADA, as the file places it.
        const unsigned rest = unsigned(-1);
        const bool at_rest = asset.skin_scale != 1.0f || is_gltf(extension);
        auto bind_reference = [&](const SourceVertex& v)
        { return at_rest ? source.rigid_at(v, rest, 0) : v.bind; };
        // A normal at bind (host axes), turned as the skinning turns it from bind to rest.
        auto normal_reference = [&](const SourceVertex& v, const Point3& n)
        {
            if (!at_rest)
                return n;
            const aiMatrix3x3 motion(source.world_at(*v.joint, rest, 0) * v.offset *
                                     aiMatrix4x4(v.placement).Inverse());
            const aiVector3D turned =
                motion * (turn ? aiVector3D(n.x, n.z, -n.y) : aiVector3D(n.x, n.y, n.z));
            return Normalize(turn ? Point3(turned.x, -turned.z, turned.y)
                                  : Point3(turned.x, turned.y, turned.z));
        };
        std::map<std::tuple<uint32_t, uint32_t, uint32_t, const aiNode*, uint32_t, uint32_t>, size_t> group;
        std::vector<size_t> file_vertex(vertices.size());
        std::vector<bool> reached(mesh.positions.size(), false);
        for (size_t s = 0; s < vertices.size(); ++s)
        {
            const SourceVertex& v = vertices[s];
            ASSERT_NE(v.joint, nullptr) << "source vertex without weights";
            const auto key = std::make_tuple(bits(v.stored.x), bits(v.stored.y), bits(v.stored.z), v.joint,
                                             bits(v.u), bits(v.v));
            auto known = group.find(key);
            if (known != group.end())
            {
                file_vertex[s] = known->second;
                continue;
            }
            float best = INFINITY;
            bool best_taken = true;
            for (size_t i : owned[v.joint->mName.C_Str()])
            {
                const bool same_uv =
                    !v.has_uv || (mesh.uvs[2 * i] == v.u && mesh.uvs[2 * i + 1] == 1.0f - v.v);
                const float d = distance(placed[i], bind_reference(v));
                if (!same_uv || d >= tight)
                    continue;
                if ((best_taken && !reached[i]) || (best_taken == reached[i] && d < best))
                {
                    best = d;
                    best_taken = reached[i];
                    file_vertex[s] = i;
                }
            }
            ASSERT_LT(best, tight) << "source mesh " << v.mesh << " vertex " << v.index << " of joint "
                                   << v.joint->mName.C_Str() << " lands on no file vertex";
            measured.bind_error = std::max(measured.bind_error, best);
            reached[file_vertex[s]] = true;
            group.emplace(key, file_vertex[s]);

            Point3 sum;
            for (const Point3& n :
                 normals[std::make_tuple(bits(v.stored.x), bits(v.stored.y), bits(v.stored.z), v.joint)])
                sum += n;
            if (sum.LengthSquared() > 0)
            {
                const Point3 world_normal =
                    binds[size_t(owner[file_vertex[s]])].VectorTransform(mesh.normals[file_vertex[s]]);
                const float d = distance(world_normal, normal_reference(v, Normalize(sum)));
                EXPECT_LT(d, 1e-5f) << "normal of source mesh " << v.mesh << " vertex " << v.index;
                measured.normal_error = std::max(measured.normal_error, d);
            }
        }
        EXPECT_EQ(std::count(reached.begin(), reached.end(), false), 0)
            << "file vertices no source vertex has";

        // Motion, through the tree the engine reads.
        if (m == 0)
        {
            ASSERT_EQ(animated.size(), mesh.bones.size());
            std::vector<std::vector<int64_t>> times(animated.size());
            for (size_t b = 0; b < animated.size(); ++b)
            {
                INode* bone_node = nullptr;
                for (size_t i = 0; i < scene->node_count() && !bone_node; ++i)
                    if (scene->node(i).name() == mesh.bones[b].name &&
                        find_skin(node)->has_bind(&scene->node(i)))
                        bone_node = &scene->node(i);
                ASSERT_NE(bone_node, nullptr) << mesh.bones[b].name;
                times[b] = file_key_times(*animated[b], range.Start());
                EXPECT_EQ(times[b], host_key_times(*bone_node, range)) << mesh.bones[b].name;
                measured.keys += times[b].size();
            }

            // A few grid times inside the clip, between the source's keys where it has them.
            const int64_t steps = (int64_t(range.End()) - range.Start()) / 160;
            std::set<int64_t> checks;
            for (int64_t step : {steps / 3, (2 * steps) / 3, steps})
                checks.insert(range.Start() + 160 * step);
            for (int64_t t : checks)
            {
                SCOPED_TRACE("at tick " + std::to_string(t));
                std::vector<Matrix3> worlds(animated.size());
                for (size_t b = 0; b < animated.size(); ++b)
                {
                    // The key at t; a bone without one there holds its last key before it (its
                    // keys then all hold one value).
                    size_t k = 0;
                    while (k + 1 < times[b].size() && times[b][k + 1] <= t)
                        ++k;
                    const AnimKey& key = animated[b]->keys().at(int(k));
                    const Matrix3 local =
                        anim_test::rigid_transform(key.rotation, key.translation) *
                        anim_test::rigid_transform(mesh.bones[b].rotation, mesh.bones[b].translation);
                    const int parent = mesh.bones[b].parent;
                    worlds[b] = parent < 0 ? local : local * worlds[size_t(parent)];
                }
                for (size_t s = 0; s < vertices.size(); ++s)
                {
                    const size_t i = file_vertex[s];
                    const Point3 posed = mesh.positions[i] * worlds[size_t(owner[i])];
                    const Point3 expected = source.rigid_at(vertices[s], clip, TimeValue(t));
                    ASSERT_NEAR(source.skin_scale_at(vertices[s], clip, TimeValue(t)), asset.skin_scale,
                                1e-4f * asset.skin_scale);
                    const float d = distance(posed, expected);
                    ASSERT_LT(d, tight)
                        << "source mesh " << vertices[s].mesh << " vertex " << vertices[s].index;
                    measured.pose_error = std::max(measured.pose_error, d);
                    measured.motion = std::max(measured.motion, distance(posed, placed[i]));
                }
                ++measured.pose_times;
            }
            // The poses checked must be poses: a clip that moves the mesh moves it far beyond
            // the tolerance somewhere.
            const bool keyed_inside = std::any_of(times.begin(), times.end(),
                                                  [](const std::vector<int64_t>& t) { return t.size() > 2; });
            if (keyed_inside)
            {
                EXPECT_GT(measured.motion, 1000 * tight)
                    << "the clip never moves the mesh at the times checked";
            }
        }

        std::ostringstream line;
        line << node.name() << ": " << measured.bones << " bones, " << measured.welded << " welded vertices, "
             << measured.file_vertices << " in the file, " << measured.triangles << " triangles, "
             << measured.keys << " keys; extent " << measured.extent << ", largest error at bind "
             << measured.bind_error << ", of normals " << measured.normal_error << ", posed at "
             << measured.pose_times << " times " << measured.pose_error << " (moved up to " << measured.motion
             << ")";
        RecordProperty("mesh_" + std::to_string(m), line.str());
        std::printf("%s\n", line.str().c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(Characters, RealAsset, ::testing::ValuesIn(kAssets), test_name);

} // namespace
