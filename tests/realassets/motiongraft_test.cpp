// A motion library onto a character: ozz's locomotions.fbx (a skeleton and three takes, no
// mesh) exported with --skeleton skeleton.fbx (the man it was made for). The animation files
// fit the man's mesh file bone for bone, and each bone stands where the motion file's own
// evaluation puts it (host/import/sourcepose.h), the bones read back the engine's way.
#include "../cli/runquorv.h"

#include "host/import/importunits.h"
#include "host/import/sceneloader.h"
#include "host/import/sourcemath.h"
#include "host/import/sourcepose.h"
#include "host/tools/pose.h"
#include "host/tools/writtenfile.h"
#include "support/tempdir.h"
#include "vornak/animfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace
{

int node_named(const source::Description& d, const std::string& name)
{
    for (size_t n = 0; n < d.nodes.size(); ++n)
        if (d.nodes[n].name == name)
            return int(n);
    return -1;
}

// Host points (Z up) through a transform of the Y-up source: turned back, moved, turned again.
Vec3 through(const source::Mat4& m, const Vec3& p)
{
    const source::Vec3 q = source::transform_point(m, {p[0], p[2], -p[1]});
    return {q.x, -q.z, q.y};
}

float farthest(const Vec3& a, const Vec3& b)
{
    return std::max({std::fabs(a[0] - b[0]), std::fabs(a[1] - b[1]), std::fabs(a[2] - b[2])});
}

// A bone's placement, seen through points a short way along each of its axes.
constexpr Vec3 kProbes[] = {{0, 0, 0}, {0.1f, 0, 0}, {0, 0.1f, 0}, {0, 0, 0.1f}};

TEST(RealAssetMotionGraft, LocomotionsOnTheManFitHisMeshFileAndPoseAsTheMotionDoes)
{
    if (quorv_test::testdata_dir().empty())
        GTEST_SKIP() << "no shared test data beside this clone (../shared/testdata)";
    const std::string folder = quorv_test::testdata_dir() + "/ozz/pab/";
    quorv_test::TempDir dir;
    const auto mesh_run =
        quorv_test::run_quorv({"export", folder + "skeleton.fbx", "-o", dir.file("man.vn3")});
    ASSERT_EQ(mesh_run.status, 0) << mesh_run.err;
    // The takes animate the finger tips and footsteps helpers that the man's file names
    // otherwise ("Bip01 L Finger0Nub"): extra motion, left out by name.
    const auto run =
        quorv_test::run_quorv({"export", folder + "locomotions.fbx", "--skeleton", folder + "skeleton.fbx",
                               "-o", dir.file("man.vna"), "--clip", "all", "--allow-missing-bones"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("Bip01 Footsteps"), std::string::npos) << run.err;
    const auto check = quorv_test::run_quorv({"check", dir.file("man.vn3"), dir.file("man_jog.vna"),
                                              dir.file("man_run.vna"), dir.file("man_walk.vna")});
    EXPECT_EQ(check.status, 0) << check.out << check.err;

    source::Description motion = read_scene_description(folder + "locomotions.fbx");
    scale_lengths(motion, motion.metres_per_unit); // the files are in metres
    const WrittenFile mesh = load_written_file(dir.file("man.vn3"));
    ASSERT_TRUE(mesh.mesh);
    const MeshFile& file = *mesh.mesh;
    ASSERT_EQ(file.mesh_count(), 1);
    const MeshFileMesh& man = file.mesh(0);
    ASSERT_EQ(man.bone_count, 53);
    for (const auto& [clip, name] : {std::pair{0, "jog"}, std::pair{1, "run"}, std::pair{2, "walk"}})
    {
        SCOPED_TRACE(name);
        const WrittenFile animation = load_written_file(dir.file(std::string("man_") + name + ".vna"));
        ASSERT_TRUE(animation.animation);
        ASSERT_EQ(animation.animation->tree_count(), 1);
        const AnimObj& tree = *animation.animation->tree(0).engine;
        // A bone keyed at every grid time gives the engine's time of each: key k of grid time
        // k / 30 s carries the time of the one after it. A bone with fewer keys holds still.
        const AnimObj* keyed = &tree;
        visit_depth_first(&tree, [&](const AnimObj* bone, int)
                          { keyed = bone->keys().count() > keyed->keys().count() ? bone : keyed; });
        const int keys = keyed->keys().count();
        ASSERT_GT(keys, 2);
        for (int key : {0, keys / 3, keys / 2, keys - 1})
        {
            const std::vector<RigidTransform> world =
                posed_world(file, man, key_transforms(tree, float(keyed->keys().at(key).time)));
            const source::Pose pose(motion, clip, key / 30.0);
            for (int b = 0; b < man.bone_count; ++b)
            {
                const MeshFileBone& bone = file.bone(man.first_bone + b);
                const int node = node_named(motion, file.bone_name(bone));
                ASSERT_GE(node, 0) << file.bone_name(bone);
                // Each bone against its parent bone, as the keys hold it; the root in the world
                // (the clip moves Hips, above it, which the root carries).
                const int parent = bone.parent < 0 ? -1 : bone.parent - man.first_bone;
                const int parent_node =
                    parent < 0 ? -1 : node_named(motion, file.bone_name(file.bone(man.first_bone + parent)));
                const source::Mat4 relative =
                    parent < 0 ? pose.world(node)
                               : source::multiply(source::inverse(pose.world(parent_node)), pose.world(node));
                for (const Vec3& probe : kProbes)
                {
                    const Vec3 got = apply(world[size_t(b)], probe);
                    const Vec3 in_parent = through(relative, probe);
                    const Vec3 expected = parent < 0 ? in_parent : apply(world[size_t(parent)], in_parent);
                    EXPECT_LT(farthest(got, expected), 1e-4f) << file.bone_name(bone) << " at key " << key;
                }
            }
        }
    }
}

} // namespace
