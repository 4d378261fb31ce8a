// A skeleton under an armature scaled by 100 or 0.01, with inverse bind matrices that hold the
// scale (the joints' world at bind) or leave it out (as some exporters write them): the
// written files, read back the engine's way, put every vertex where the source's own skinning
// puts it, at rest and at every time checked.
#include "quorvexport/animexport/animtest.h"

#include "host/import/description/sourcemath.h"
#include "host/import/description/sourcepose.h"
#include "host/import/present/importscene.h"
#include "host/tools/pose.h"
#include "host/tools/writtenfile.h"
#include "quorvexport/quorvexport.h"
#include "support/sourcebuild.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{

// Armature (scale s) > Hips (1 up, turned a quarter about Z over the clip's second); a
// triangle beside Hips, wholly its, on the mesh node Body.
source::Description scaled_armature(float s, bool bind_holds_scale)
{
    source::Description d;
    d.nodes.resize(3);
    d.nodes[0].name = "Armature";
    d.nodes[0].scale = {s, s, s};
    d.nodes[0].matrix = source::compose({}, {}, d.nodes[0].scale);
    d.nodes[1] = source_build::node("Hips", 0, {0, 1, 0});
    d.nodes[2].name = "Body";
    d.nodes[2].mesh = 0;
    d.nodes[2].skin = 0;
    source::Primitive p =
        source_build::rigid_triangle({{0.5f, 1, 0}, {0.5f, 1.5f, 0}, {0.5f, 1, 0.5f}}, {0, 0, 0});
    p.normals = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
    d.meshes.push_back({"Body", {p}});
    source::Skin skin;
    skin.joints = {1};
    const source::Mat4 hips_world =
        bind_holds_scale ? source::multiply(d.nodes[0].matrix, d.nodes[1].matrix) : d.nodes[1].matrix;
    skin.inverse_bind = {source::inverse(hips_world)};
    d.skins.push_back(skin);
    source::Clip clip;
    clip.name = "turn";
    clip.end = 1;
    source::Curve curve;
    curve.node = 1;
    curve.path = source::Path::rotation;
    curve.times = {0, 1};
    curve.values = {0, 0, 0, 1, 0, 0, 0.70710678f, 0.70710678f};
    clip.curves.push_back(curve);
    d.clips.push_back(clip);
    return d;
}

TEST(ArmatureScale, TheFilesFollowTheSourcesSkinningAtEveryScale)
{
    for (float s : {100.0f, 0.01f})
        for (bool holds : {true, false})
        {
            SCOPED_TRACE("armature scale " + std::to_string(s) +
                         (holds ? ", binds hold it" : ", binds leave it out"));
            const source::Description d = scaled_armature(s, holds);
            ImportReport report;
            std::unique_ptr<Scene> scene = present_scene(d, ImportOptions{}, report);
            quorv_test::TempDir dir;
            ASSERT_NO_FATAL_FAILURE(anim_test::export_pair(*scene, dir.file("a.vn3")));
            const WrittenFile mesh = load_written_file(dir.file("a.vn3"));
            const WrittenFile animation = load_written_file(dir.file("a.vna"));
            ASSERT_TRUE(mesh.mesh && animation.animation);
            const MeshFile& file = *mesh.mesh;
            const MeshFileMesh& first = file.mesh(0);
            const source::Primitive& p = d.meshes[0].primitives[0];

            for (double seconds : {-1.0, 0.0, 0.5, 1.0}) // -1: the bind pose
            {
                // The engine gives the key of grid time k / 30 s the time of the one after it.
                const AnimObj& tree = *animation.animation->tree(0).engine;
                const int key = int(std::lround(std::max(seconds, 0.0) * 30));
                const std::vector<RigidTransform> world =
                    seconds < 0
                        ? bind_world(file, first)
                        : posed_world(file, first, key_transforms(tree, float(tree.keys().at(key).time)));
                const std::vector<Vec3> written = world_vertices(file, first, world);
                const source::Pose pose(d, seconds < 0 ? -1 : 0, std::max(seconds, 0.0));
                for (size_t v = 0; v < p.positions.size(); ++v)
                {
                    const source::Vec3 q = pose.skinned_position(2, p, v);
                    const Vec3 expected{q.x, -q.z, q.y}; // glTF's Y up presented Z up
                    float nearest = INFINITY;
                    for (const Vec3& w : written)
                        nearest = std::min(
                            nearest, std::max({std::fabs(w[0] - expected[0]), std::fabs(w[1] - expected[1]),
                                               std::fabs(w[2] - expected[2])}));
                    EXPECT_LT(nearest, 1e-5f * std::max(s, 1.0f))
                        << "vertex " << v << " at " << seconds << " s";
                }
            }
        }
}

} // namespace

// A part hidden by scaling it to zero, at rest or by the clip: the host's joints are rigid and
// animated scale is not exported, so nothing non-finite can reach the files; the scale is named
// in a warning instead.
TEST(ArmatureScale, APartScaledToZeroWritesOnlyFiniteNumbers)
{
    source::Description d = scaled_armature(1, true);
    d.nodes[1].scale = {0, 1, 1}; // flat at rest
    d.nodes[1].matrix = source::compose(d.nodes[1].translation, {}, d.nodes[1].scale);
    source::Curve shrink;
    shrink.node = 0;
    shrink.path = source::Path::scale;
    shrink.times = {0, 0.5f, 1};
    shrink.values = {1, 1, 1, 0, 0, 0, 1, 1, 1};
    d.clips[0].curves.push_back(shrink);
    ImportReport report;
    std::unique_ptr<Scene> scene = present_scene(d, ImportOptions{}, report);
    EXPECT_NE(report.dropped.scaled_line.find("animated scale is not exported: Armature"), std::string::npos)
        << report.dropped.scaled_line;
    EXPECT_EQ(report.dropped.scaled_nodes, std::vector<std::string>{"Armature"});
    quorv_test::TempDir dir;
    ASSERT_NO_FATAL_FAILURE(anim_test::export_pair(*scene, dir.file("a.vn3")));
    // The readers flag every float that is not finite.
    for (const char* name : {"a.vn3", "a.vna"})
    {
        const WrittenFile file = load_written_file(dir.file(name));
        EXPECT_EQ(file.status, 0) << name;
        EXPECT_EQ(file.problems().kept_count(), 0) << name;
    }
    for (const anim_test::FileBone& root :
         anim_test::parse_animation_file(quorv_test::read_file(dir.file("a.vna"))))
        for (const anim_test::FileKey& key : root.keys)
            for (float f : {key.duration, key.rotation[0], key.rotation[1], key.rotation[2], key.rotation[3],
                            key.translation[0], key.translation[1], key.translation[2]})
                EXPECT_TRUE(std::isfinite(f));
}
