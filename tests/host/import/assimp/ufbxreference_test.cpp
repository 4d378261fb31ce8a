// The source's own skinning against an independent evaluator: the ufbx files of the shared
// data ship with the deformed mesh at known times (ufbxreference.h). Each FBX is read through
// the Assimp reader into a description and skinned by source::Pose at those times; the
// skinned vertices and the reference's must coincide, each set within 1e-4 of the mesh's size
// of the other.
#include "ufbxreference.h"

#include "host/import/assimp/assimploader.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{

using namespace ufbx_test;

TEST(UfbxReference, SourceSkinningMatchesTheReferenceMeshesAtTheirTimes)
{
    if (ufbx_folder().empty())
        GTEST_SKIP() << "no shared test data beside this clone (../shared/testdata)";
    for (const Reference& reference : references())
    {
        const source::Description d = read_scene_through_assimp(ufbx_folder() + reference.fbx);
        for (const Frame& frame : reference.frames)
        {
            SCOPED_TRACE(frame.obj);
            const int clip = clip_named(d, frame.clip);
            ASSERT_GE(clip, 0) << "no clip named like " << frame.clip;
            const std::vector<source::Vec3> expected = obj_positions(beside(reference) + frame.obj);
            const std::vector<source::Vec3> skinned = skinned_vertices(d, clip, frame.seconds);
            ASSERT_FALSE(expected.empty());
            ASSERT_FALSE(skinned.empty());
            const double size = diagonal(expected);
            const double off = set_distance(skinned, expected);
            // The measured distance, as a share of the mesh's size, for every frame.
            std::printf("[ ufbx ] %-34s %s off %.3g (%.3g of its size)\n", frame.obj, reference.fbx, off,
                        off / size);
            EXPECT_LE(off, 1e-4 * size) << reference.fbx << " at " << frame.seconds << " s";
        }
    }
}

} // namespace
