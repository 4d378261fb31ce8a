// One mesh per skeleton: the skinned meshes of one skeleton come out as one mesh with one bone
// tree, deforming as their own skins move them even where two skins bind a joint apart; an
// animation export through the stand-in mesh writes the bytes the real mesh gives; a scene of
// rigid parts alone is a skeleton of its moving parts, bound at its first clip's start so that
// one mesh file fits every clip. Poses are read back from the written files the engine's way
// and held against the source's own evaluation (host/import/description/sourcepose.h).
#include "quorvexport/animexport/animtest.h"

#include "host/import/description/sourcemath.h"
#include "host/import/description/sourcepose.h"
#include "host/import/present/importscene.h"
#include "host/import/sceneloader.h"
#include "host/tools/pose.h"
#include "host/tools/writtenfile.h"
#include "quorvexport/quorvexport.h"
#include "support/sourcebuild.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{

using source_build::node;
using source_build::turn;

// A triangle wholly bound to one joint of its skin.
source::Primitive triangle(source::Vec3 at, uint16_t joint, int material)
{
    source::Primitive p;
    p.positions = {at, {at.x + 0.1f, at.y, at.z}, {at.x, at.y + 0.1f, at.z}};
    p.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    p.indices = {0, 1, 2};
    p.influences = 1;
    p.joints = {joint, joint, joint};
    p.weights = {1, 1, 1};
    p.material = material;
    return p;
}

// Hips > Spine > Head; Body's skin binds them at rest, Hat's binds Spine as if it had been
// bound turned by a quarter turn and raised (a mesh bound in another pose), its vertices
// stored to match. The clip turns Hips and Spine.
source::Description two_skins(source::Format format)
{
    source::Description d;
    d.format = format;
    d.nodes = {node("Body", -1, {}), node("Hat", -1, {}), node("Hips", -1, {0, 1, 0}),
               node("Spine", 2, {0, 0.5f, 0}), node("Head", 3, {0, 0.3f, 0})};
    d.nodes[0].mesh = 0, d.nodes[0].skin = 0;
    d.nodes[1].mesh = 1, d.nodes[1].skin = 1;
    const source::Pose rest(d, -1, 0);
    source::Skin body;
    body.joints = {2, 3};
    for (int j : body.joints)
        body.inverse_bind.push_back(source::inverse(rest.world(j)));
    source::Skin hat;
    hat.joints = {2, 3, 4};
    const float s = std::sin(0.78539816f * 0.5f), c = std::cos(0.78539816f * 0.5f);
    const source::Mat4 spine_bound = source::compose({0.2f, 1.7f, 0}, {0, 0, s, c}, {1, 1, 1});
    hat.inverse_bind = {source::inverse(rest.world(2)), source::inverse(spine_bound),
                        source::inverse(rest.world(4))};
    d.skins = {body, hat};
    d.meshes = {{"Body", {triangle({0, 1, 0}, 0, 0), triangle({0, 1.5f, 0}, 1, 1)}},
                {"Hat", {triangle(source::transform_point(spine_bound, {0.05f, 0, 0}), 1, 1),
                         triangle({0, 1.8f, 0}, 2, 2)}}};
    source::Clip clip;
    clip.name = "bend";
    clip.end = 1;
    clip.curves = {turn(2, 1), turn(3, -1)};
    d.clips.push_back(clip);
    return d;
}

struct Written
{
    WrittenFile mesh, animation;
    std::string animation_bytes;
};

Written export_both(const Scene& scene, const Scene& animated, const quorv_test::TempDir& dir)
{
    anim_test::BoxDriver boxes;
    EXPECT_EQ(anim_test::export_scene(const_cast<Scene&>(scene), dir.file("a.vn3"), file_type_mesh), 1);
    EXPECT_EQ(anim_test::export_scene(const_cast<Scene&>(animated), dir.file("a.vn3"), file_type_animation), 1);
    return {load_written_file(dir.file("a.vn3")), load_written_file(dir.file("a.vna")),
            quorv_test::read_file(dir.file("a.vna"))};
}

// The largest distance from each expected point to its nearest written vertex.
float worst_match(const std::vector<Vec3>& written, const std::vector<source::Vec3>& expected)
{
    float worst = 0;
    for (const source::Vec3& e : expected)
    {
        const Vec3 host{e.x, -e.z, e.y}; // Y up presented Z up
        float nearest = INFINITY;
        for (const Vec3& w : written)
            nearest = std::min(nearest, std::max({std::fabs(w[0] - host[0]), std::fabs(w[1] - host[1]),
                                                  std::fabs(w[2] - host[2])}));
        worst = std::max(worst, nearest);
    }
    return worst;
}

// The bone of the tree with the most keys (the first of them).
const AnimObj* most_keyed(const AnimObj& bone)
{
    const AnimObj* most = &bone;
    for (const AnimObj* child = bone.first_child(); child; child = child->next_sibling())
        if (const AnimObj* below = most_keyed(*child); below->keys().count() > most->keys().count())
            most = below;
    return most;
}

using Place = std::function<source::Vec3(const source::Pose&, int, const source::Primitive&, size_t)>;

// Every vertex of the description's meshes, placed at `pose`.
std::vector<source::Vec3> placed_vertices(const source::Description& d, const source::Pose& pose,
                                          const Place& place)
{
    std::vector<source::Vec3> expected;
    for (size_t n = 0; n < d.nodes.size(); ++n)
        if (d.nodes[n].mesh >= 0)
            for (const source::Primitive& p : d.meshes[size_t(d.nodes[n].mesh)].primitives)
                for (size_t v = 0; v < p.positions.size(); ++v)
                    expected.push_back(place(pose, int(n), p, v));
    return expected;
}

// Every source vertex at each key time of clip `clip` against the written mesh posed by the
// written keys.
void expect_follows(const source::Description& d, const Written& written, const Place& place, int clip = 0)
{
    const MeshFile& file = *written.mesh.mesh;
    const MeshFileMesh& mesh = file.mesh(0);
    const AnimObj& tree = *written.animation.animation->tree(0).engine;
    // The times are read off a bone keyed on every grid time (the root may be still).
    const AnimObj* timed = most_keyed(tree);
    for (double seconds : {0.0, 0.5, 1.0})
    {
        // The engine gives the key of grid time k / 30 s the time of the one after it.
        const int key = int(std::lround(seconds * 30));
        const std::vector<Vec3> world = world_vertices(
            file, mesh, posed_world(file, mesh, key_transforms(tree, float(timed->keys().at(key).time))));
        const std::vector<source::Vec3> expected = placed_vertices(d, source::Pose(d, clip, seconds), place);
        EXPECT_LT(worst_match(world, expected), 1e-5f) << "at " << seconds << " s";
    }
}

TEST(MergedMeshes, TwoSkinsBindingAJointApartDeformAsTheirOwnSkinsInOneTree)
{
    for (source::Format format : {source::Format::gltf, source::Format::fbx})
    {
        SCOPED_TRACE(format == source::Format::gltf ? "binds at rest (glTF)" : "the file's own binds (FBX)");
        const source::Description d = two_skins(format);
        ImportReport report;
        const std::unique_ptr<Scene> scene = present_scene(d, ImportOptions{}, report);
        ASSERT_EQ(report.merged.size(), 1u);
        EXPECT_EQ(report.merged[0].meshes, (std::vector<std::string>{"Body", "Hat"}));
        quorv_test::TempDir dir;
        const Written written = export_both(*scene, *scene, dir);
        ASSERT_TRUE(written.mesh.mesh && written.animation.animation);
        ASSERT_EQ(written.mesh.mesh->mesh_count(), 1);
        EXPECT_EQ(written.mesh.mesh->mesh(0).bone_count, 3) << "the skeleton's joints, once";
        EXPECT_EQ(written.animation.animation->tree_count(), 1);
        expect_follows(d, written, [](const source::Pose& pose, int n, const source::Primitive& p, size_t v)
                       { return pose.skinned_position(n, p, v); });
    }
}

// Every written vertex posed at `time_ms` by its mesh's own tree, all meshes together.
std::vector<Vec3> posed_vertices(const Written& written, float time_ms)
{
    const MeshFile& file = *written.mesh.mesh;
    std::vector<Vec3> all;
    for (int m = 0; m < file.mesh_count(); ++m)
    {
        const AnimObj& tree = *written.animation.animation->tree(m).engine;
        const std::vector<Vec3> world = world_vertices(
            file, file.mesh(m), posed_world(file, file.mesh(m), key_transforms(tree, time_ms)));
        all.insert(all.end(), world.begin(), world.end());
    }
    return all;
}

// A shared scene of ten meshes that share one skeleton (rigid parts under one root): one mesh
// and one tree, every vertex where the meshes apart put it, at bind and in motion. (The shared
// character of two skinned meshes, maya_instanced_skin, no longer serves: its instances follow
// nodes of their own, so they stay apart.)
TEST(MergedMeshes, ASharedSceneOfTenMeshesIsOneTreeMovingAsTheMeshesApart)
{
    if (quorv_test::testdata_dir().empty())
        GTEST_SKIP() << "no shared test data beside this clone (../shared/testdata)";
    const std::string path = quorv_test::testdata_dir() + "/khronos/InterpolationTest/interpolation_test.gltf";
    const source::Description d = read_scene_description(path, SuperviseLimits{});
    ImportOptions apart;
    apart.merge_meshes = false;
    ImportReport report;
    const std::unique_ptr<Scene> merged_scene = present_scene(d, ImportOptions{}, report);
    const std::unique_ptr<Scene> apart_scene = present_scene(d, apart, report);
    quorv_test::TempDir one, two;
    const Written merged = export_both(*merged_scene, *merged_scene, one);
    const Written separate = export_both(*apart_scene, *apart_scene, two);
    ASSERT_TRUE(merged.mesh.mesh && separate.mesh.mesh);
    ASSERT_EQ(separate.mesh.mesh->mesh_count(), 10);
    ASSERT_EQ(merged.mesh.mesh->mesh_count(), 1);
    EXPECT_EQ(merged.animation.animation->tree_count(), 1);
    EXPECT_EQ(merged.mesh.mesh->mesh(0).bone_count, separate.mesh.mesh->mesh(0).bone_count);
    for (float ms : {0.0f, 250.0f, 500.0f, 1000.0f})
    {
        const std::vector<Vec3> a = posed_vertices(merged, ms), b = posed_vertices(separate, ms);
        ASSERT_EQ(a.size(), b.size());
        float worst = 0;
        for (const Vec3& p : a)
        {
            float nearest = INFINITY;
            for (const Vec3& q : b)
                nearest = std::min(nearest, std::max({std::fabs(p[0] - q[0]), std::fabs(p[1] - q[1]),
                                                      std::fabs(p[2] - q[2])}));
            worst = std::max(worst, nearest);
        }
        EXPECT_LT(worst, 1e-5f) << "at " << ms << " ms";
    }
}

// A clip's curve turning a node about Z from `from` to `to` quarter turns over 1 s of the
// file's clock from `start`.
source::Curve swing(int target, float from, float to, float start)
{
    const float a = 0.78539816f * from, b = 0.78539816f * to; // half the angles about Z
    source::Curve c;
    c.node = target;
    c.path = source::Path::rotation;
    c.times = {start, start + 1};
    c.values = {0, 0, std::sin(a), std::cos(a), 0, 0, std::sin(b), std::cos(b)};
    return c;
}

// Two animated mesh nodes side by side (no common node above them), one of them twice as
// large and one carrying a moving mesh of its own, and a still one: no skin. Both clips start
// away from the rest pose, each elsewhere; the second begins a quarter second into the file's
// clock, as an FBX take may.
source::Description rigid_parts()
{
    source::Description d;
    d.path = "machine.gltf";
    d.nodes = {node("Arm", -1, {1, 0, 0}), node("Wheel", -1, {-1, 0, 0}),
               node("Base", -1, {0, -1, 0}, {0, 0, 0.38268343f, 0.92387953f}), node("Hand", 0, {0, 0.5f, 0})};
    d.nodes[1].scale = {2, 2, 2};
    d.nodes[1].matrix = source::compose(d.nodes[1].translation, d.nodes[1].rotation, d.nodes[1].scale);
    source::Primitive p = triangle({0, 0, 0}, 0, 0);
    p.influences = 0, p.joints.clear(), p.weights.clear();
    d.meshes = {{"Part", {p}}};
    for (source::Node& n : d.nodes)
        n.mesh = 0;
    source::Clip run;
    run.name = "run";
    run.end = 1;
    run.curves = {swing(0, 1, 2, 0), swing(1, 0.5f, 3, 0), swing(3, -1, 0.5f, 0)};
    source::Clip stop;
    stop.name = "stop";
    stop.start = 0.25, stop.end = 1.25;
    stop.curves = {swing(0, -0.5f, 0.5f, 0.25f), swing(1, 2, 1, 0.25f)};
    d.clips = {run, stop};
    return d;
}

// The bytes of an animation export with the stand-in mesh and with the real one, merged and
// apart.
void expect_stand_in_changes_nothing(const source::Description& d, const char* what)
{
    for (bool merge : {true, false})
    {
        SCOPED_TRACE(std::string(what) + (merge ? ", merged" : ", --separate-meshes"));
        ImportOptions real;
        real.merge_meshes = merge;
        ImportOptions stand_in = real;
        stand_in.stand_in_mesh = true;
        ImportReport ignored;
        const std::unique_ptr<Scene> with_mesh = present_scene(d, real, ignored);
        const std::unique_ptr<Scene> with_stand_in = present_scene(d, stand_in, ignored);
        quorv_test::TempDir one, two;
        const std::string real_bytes = export_both(*with_mesh, *with_mesh, one).animation_bytes;
        const Written stood_in = export_both(*with_mesh, *with_stand_in, two);
        EXPECT_FALSE(real_bytes.empty());
        EXPECT_TRUE(stood_in.animation_bytes == real_bytes) << "the .vna differs";
    }
}

TEST(StandInMesh, AnAnimationFileIsTheSameWithTheStandInAsWithTheRealMeshes)
{
    for (source::Format format : {source::Format::gltf, source::Format::fbx})
        expect_stand_in_changes_nothing(two_skins(format), "two skins");
    expect_stand_in_changes_nothing(rigid_parts(), "rigid parts");
    if (quorv_test::testdata_dir().empty())
        GTEST_SKIP() << "no shared test data beside this clone (../shared/testdata)";
    for (const char* path : {"khronos/CesiumMan/CesiumMan.gltf", "ozz/pab/skeleton.fbx",
                             "ufbx/maya_game_sausage/maya_game_sausage_7500_binary_combined.fbx"})
        expect_stand_in_changes_nothing(
            read_scene_description(quorv_test::testdata_dir() + "/" + path, SuperviseLimits{}), path);
}

// Clip `clip` of a scene of rigid parts presented and exported into `dir`, with `bones` bones
// in the one mesh.
Written export_rigid_clip(const source::Description& d, int clip, int bones, const quorv_test::TempDir& dir)
{
    ImportOptions options;
    options.clip = "index:" + std::to_string(clip);
    ImportReport report;
    const std::unique_ptr<Scene> scene = present_scene(d, options, report);
    Written written = export_both(*scene, *scene, dir);
    EXPECT_TRUE(written.mesh.mesh && written.animation.animation);
    if (written.mesh.mesh)
    {
        EXPECT_EQ(written.mesh.mesh->mesh_count(), 1);
        EXPECT_EQ(written.mesh.mesh->mesh(0).bone_count, bones);
    }
    return written;
}

// A part's vertex where its node puts it.
source::Vec3 rigidly(const source::Pose& pose, int n, const source::Primitive& p, size_t v)
{
    return source::transform_point(pose.world(n), p.positions[v]);
}

// Clip `clip` of a scene of rigid parts exported: the mesh file bound at the first clip's
// start, of the same bytes whichever clip is exported (`first_mesh` keeps the first export's),
// and every part where its node puts it at each key.
void expect_rigid_export(const source::Description& d, int clip, int bones, std::string& first_mesh)
{
    SCOPED_TRACE("clip " + d.clips[size_t(clip)].name);
    quorv_test::TempDir dir;
    const Written written = export_rigid_clip(d, clip, bones, dir);
    if (!written.mesh.mesh || !written.animation.animation)
        return;
    const MeshFileMesh& mesh = written.mesh.mesh->mesh(0);
    const std::vector<Vec3> at_bind =
        world_vertices(*written.mesh.mesh, mesh, bind_world(*written.mesh.mesh, mesh));
    EXPECT_LT(worst_match(at_bind, placed_vertices(d, source::Pose(d, 0, 0), rigidly)), 1e-5f)
        << "the bind pose is the first clip's start";
    const std::string mesh_bytes = quorv_test::read_file(dir.file("a.vn3"));
    if (first_mesh.empty())
        first_mesh = mesh_bytes;
    EXPECT_TRUE(mesh_bytes == first_mesh) << "the mesh file differs by clip";
    expect_follows(d, written, rigidly, clip);
}

// The one mesh file fits the animation file of each clip; the same whether the format places
// a skinned mesh by its node (FBX) or not (glTF). The root named after the file, and the three
// moving parts; the still one follows the root.
TEST(RigidScene, MovingPartsWithoutASkinAreASkeletonBoundAtTheFirstClipsStart)
{
    for (source::Format format : {source::Format::gltf, source::Format::fbx})
    {
        SCOPED_TRACE(format == source::Format::fbx ? "FBX" : "glTF");
        source::Description d = rigid_parts();
        d.format = format;
        if (format == source::Format::fbx)
            d.bind_shape = source::BindShape::mesh_node_world;
        std::string first_mesh;
        for (int clip : {0, 1})
            expect_rigid_export(d, clip, 4, first_mesh);
    }
}

// The first clip grows Wheel from nothing: an animated scale is not exported, so the binds
// keep its rest size (bound at that start's scale, the part would be a point in every clip),
// and the mesh file is the one of the scene without that scale.
TEST(RigidScene, AScaleTheFirstClipAnimatesStaysAtRestInTheBinds)
{
    source::Curve grow;
    grow.node = 1;
    grow.path = source::Path::scale;
    grow.times = {0, 1};
    grow.values = {0, 0, 0, 2, 2, 2};
    source::Description grown = rigid_parts();
    grown.clips[0].curves.push_back(grow);
    quorv_test::TempDir plain_dir, grown_dir;
    const Written plain = export_rigid_clip(rigid_parts(), 1, 4, plain_dir);
    const Written written = export_rigid_clip(grown, 1, 4, grown_dir);
    ASSERT_TRUE(written.mesh.mesh && written.animation.animation);
    EXPECT_TRUE(quorv_test::read_file(grown_dir.file("a.vn3")) == quorv_test::read_file(plain_dir.file("a.vn3")));
    expect_follows(grown, written, rigidly, 1);
}

// Nine cubes, each moved by a clip of its own (the Khronos interpolation test): the root, the
// nine and a still plane; every rotation and translation clip plays on the one mesh file (an
// animated scale is not exported).
TEST(RigidScene, EveryClipOfTheInterpolationScenePlaysOnOneMeshFile)
{
    if (quorv_test::testdata_dir().empty())
        GTEST_SKIP() << "no shared test data beside this clone (../shared/testdata)";
    const source::Description d = read_scene_description(
        quorv_test::testdata_dir() + "/khronos/InterpolationTest/interpolation_test.gltf", SuperviseLimits{});
    ASSERT_EQ(d.clips.size(), 9u);
    std::string first_mesh;
    for (size_t clip = 0; clip < d.clips.size(); ++clip)
        if (d.clips[clip].name.find("Scale") == std::string::npos)
            expect_rigid_export(d, int(clip), 10, first_mesh);
}

} // namespace
