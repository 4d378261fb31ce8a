// Rigid props: a mesh without a skin under a joint is exported bound to that joint, and follows
// it; a prop that the clip moves itself becomes a bone of its own and keeps its motion. Poses
// are read back from the written files the engine's way and held against the source's own node
// transforms (host/import/description/sourcepose.h).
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

using source_build::node;
using source_build::turn;

// Hips > Hand (joints; Body's skin), Hand > Sword (a mesh, no skin); the clip turns Hips, and,
// with `sword_moves`, the sword about its own origin too.
source::Description armed(bool sword_moves)
{
    source::Description d;
    // Body first, so its mesh holds the sword's.
    d.nodes = {node("Body", -1, {}), node("Hips", -1, {0, 1, 0}), node("Hand", 1, {0.5f, 0, 0}),
               node("Sword", 2, {0.1f, 0, 0})};
    d.nodes[0].mesh = 0;
    d.nodes[0].skin = 0;
    d.nodes[3].mesh = 1;
    const source::Primitive body =
        source_build::rigid_triangle({{0, 1, 0}, {0.1f, 1, 0}, {0, 1.1f, 0}}, {0, 0, 0});
    source::Primitive blade;
    blade.positions = {{0, 0, 0}, {0.5f, 0, 0}, {0, 0.05f, 0}};
    blade.indices = {0, 1, 2};
    d.meshes = {{"Body", {body}}, {"Blade", {blade}}};
    source::Skin skin;
    skin.joints = {1, 2};
    skin.inverse_bind = {source::inverse(d.nodes[1].matrix),
                         source::inverse(source::multiply(d.nodes[1].matrix, d.nodes[2].matrix))};
    d.skins.push_back(skin);
    source::Clip clip;
    clip.name = "swing";
    clip.end = 1;
    clip.curves.push_back(turn(1, 1));
    if (sword_moves)
        clip.curves.push_back(turn(3, 2));
    d.clips.push_back(clip);
    return d;
}

TEST(Props, APropFollowsItsJointAndAnAnimatedOneKeepsItsOwnMotion)
{
    for (bool sword_moves : {false, true})
    {
        SCOPED_TRACE(sword_moves ? "the sword turns by itself too" : "the sword is held still");
        const source::Description d = armed(sword_moves);
        ImportReport report;
        std::unique_ptr<Scene> scene = present_scene(d, ImportOptions{}, report);
        const bool noted = std::any_of(
            report.notes.begin(), report.notes.end(),
            [&](const std::string& n)
            {
                return n.rfind(sword_moves ? "Sword: a prop on the joint Hand, animated, so a bone of its own"
                                           : "Sword: a prop on the joint Hand, bound to it",
                               0) == 0;
            });
        EXPECT_TRUE(noted);
        quorv_test::TempDir dir;
        ASSERT_NO_FATAL_FAILURE(anim_test::export_pair(*scene, dir.file("a.vn3")));
        const WrittenFile mesh = load_written_file(dir.file("a.vn3"));
        const WrittenFile animation = load_written_file(dir.file("a.vna"));
        ASSERT_TRUE(mesh.mesh && animation.animation);
        ASSERT_EQ(mesh.mesh->mesh_count(), 1) << "the sword merged into the body's mesh";
        ASSERT_EQ(animation.animation->tree_count(), 1);
        const MeshFile& file = *mesh.mesh;
        const MeshFileMesh& sword = file.mesh(0);
        const AnimObj& tree = *animation.animation->tree(0).engine;
        const source::Primitive& blade = d.meshes[1].primitives[0];
        for (double seconds : {0.0, 0.5, 1.0})
        {
            // The engine gives the key of grid time k / 30 s the time of the one after it.
            const int key = int(std::lround(seconds * 30));
            const std::vector<Vec3> written = world_vertices(
                file, sword, posed_world(file, sword, key_transforms(tree, float(tree.keys().at(key).time))));
            const source::Pose pose(d, 0, seconds);
            for (const source::Vec3& p : blade.positions)
            {
                const source::Vec3 q = source::transform_point(pose.world(3), p);
                const Vec3 expected{q.x, -q.z, q.y}; // glTF's Y up presented Z up
                float nearest = INFINITY;
                for (const Vec3& w : written)
                    nearest = std::min(nearest,
                                       std::max({std::fabs(w[0] - expected[0]), std::fabs(w[1] - expected[1]),
                                                 std::fabs(w[2] - expected[2])}));
                EXPECT_LT(nearest, 1e-5f) << "at " << seconds << " s";
            }
        }
    }
}

TEST(Props, NoPropsLeavesThemOutNamingThem)
{
    ImportReport report;
    ImportOptions options;
    options.props = false;
    present_scene(armed(false), options, report);
    // Asked for, so a note: a warning that props are not exported would contradict the default.
    EXPECT_NE(std::find(report.notes.begin(), report.notes.end(), "Sword: left out (--no-props)"),
              report.notes.end());
    EXPECT_TRUE(std::none_of(report.warnings.begin(), report.warnings.end(),
                             [](const std::string& w) { return w.find("Sword") != std::string::npos; }));
}

} // namespace
