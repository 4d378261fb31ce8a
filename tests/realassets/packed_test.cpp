// The shared glTF characters as gltfpack rewrites them (quantized by default, compressed with
// -cc, plain with -noq) export to the same poses as the originals, within the quantization:
// gltfpack folds its dequantization into the inverse bind matrices of skinned meshes, so this
// holds only when the import honours the bind matrices' scale and offset. Poses are read back
// from the written files the engine's way (host/tools/pose.h) at the bind pose and at three
// times of the clip, and compared bone by bone and by the posed mesh's bounding box.
#include "quorvexport/animexport/animtest.h"

#include "host/import/sceneloader.h"
#include "host/tools/pose.h"
#include "host/tools/writtenfile.h"
#include "quorvexport/quorvexport.h"
#include "support/tempdir.h"
#include "support/testcharacters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{

// The glTF characters: gltfpack rewrites glTF alone.
const std::vector<const char*> kCharacters =
    quorv_test::test_character_paths([](const quorv_test::TestCharacter& c) { return c.gltf; });

// The poses of the first mesh of an export: per moment, the bones' world translations (in
// the file's depth-first order) and the posed vertices' bounding box.
struct Poses
{
    std::vector<std::vector<Vec3>> bones;
    std::vector<Box> boxes;
    float size = 0; // the bind pose's largest extent
};

Poses export_poses(const std::string& scene_path, const std::string& folder)
{
    Poses out;
    ImportReport report;
    std::unique_ptr<Scene> scene = import_scene_file(scene_path, ImportOptions{}, report);
    const std::string mesh_path = folder + "/character.vn3";
    {
        anim_test::BoxDriver boxes; // any message box fails the test
        EXPECT_EQ(anim_test::export_scene(*scene, mesh_path, file_type_mesh), 1);
        EXPECT_EQ(anim_test::export_scene(*scene, mesh_path, file_type_animation), 1);
    }
    const WrittenFile mesh = load_written_file(mesh_path);
    const WrittenFile animation = load_written_file(folder + "/character.vna");
    if (!mesh.mesh || mesh.mesh->mesh_count() == 0 || !animation.animation ||
        animation.animation->tree_count() == 0)
    {
        ADD_FAILURE() << scene_path << ": no mesh or no bone tree written";
        return out;
    }
    const MeshFile& file = *mesh.mesh;
    const MeshFileMesh& first = file.mesh(0);
    const AnimObj& tree = *animation.animation->tree(0).engine;
    // The clip's length in the engine's milliseconds: the root's last key.
    const float length = tree.keys().count() ? float(tree.keys().at(tree.keys().count() - 1).time) : 0.0f;
    std::vector<std::vector<RigidTransform>> worlds = {bind_world(file, first)};
    for (float share : {1.0f / 3, 2.0f / 3, 1.0f})
        worlds.push_back(posed_world(file, first, key_transforms(tree, share * length)));
    for (const std::vector<RigidTransform>& world : worlds)
    {
        std::vector<Vec3> bones;
        for (const RigidTransform& bone : world)
            bones.push_back(bone.translation);
        out.bones.push_back(bones);
        Box box;
        for (const Vec3& v : world_vertices(file, first, world))
            box.add(v);
        out.boxes.push_back(box);
    }
    for (int k = 0; k < 3; ++k)
        out.size = std::max(out.size, out.boxes[0].max[size_t(k)] - out.boxes[0].min[size_t(k)]);
    return out;
}

float distance(const Vec3& a, const Vec3& b)
{
    return std::max({std::fabs(a[0] - b[0]), std::fabs(a[1] - b[1]), std::fabs(a[2] - b[2])});
}

TEST(PackedCharacters, GltfpackOutputExportsToTheOriginalsPoses)
{
    if (quorv_test::testdata_dir().empty())
        GTEST_SKIP() << "no shared test data beside this clone (../shared/testdata)";
    if (std::system("gltfpack -v >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no gltfpack (scripts/install-deps.sh installs it)";
    for (const char* character : kCharacters)
    {
        const std::string original = quorv_test::testdata_dir() + "/" + character;
        quorv_test::TempDir dir;
        const Poses expected = export_poses(original, dir.path());
        ASSERT_FALSE(expected.bones.empty()) << character;
        for (const char* flags : {"", "-cc", "-noq"})
        {
            SCOPED_TRACE(std::string(character) + " through gltfpack " + flags);
            quorv_test::TempDir packed_dir;
            const std::string packed = packed_dir.file("packed.glb");
            const std::string command = std::string("gltfpack ") + flags + " -i '" + original + "' -o '" +
                                        packed + "' >/dev/null 2>&1";
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
            const Poses got = export_poses(packed, packed_dir.path());
            ASSERT_EQ(got.bones.size(), expected.bones.size());
            // Positions are quantized to 14 bits: a thousandth of the character's size holds the
            // bind pose. gltfpack also resamples every clip and quantizes its rotations, which
            // moves a long limb's tip by up to half a percent between keys: a hundredth holds
            // the animated poses.
            const float bind_tolerance = 1e-3f * expected.size;
            const float pose_tolerance = 1e-2f * expected.size;
            float worst = 0;
            for (size_t moment = 0; moment < expected.bones.size(); ++moment)
            {
                ASSERT_EQ(got.bones[moment].size(), expected.bones[moment].size());
                float here = std::max(distance(got.boxes[moment].min, expected.boxes[moment].min),
                                      distance(got.boxes[moment].max, expected.boxes[moment].max));
                for (size_t b = 0; b < expected.bones[moment].size(); ++b)
                    here = std::max(here, distance(got.bones[moment][b], expected.bones[moment][b]));
                EXPECT_LT(here, moment == 0 ? bind_tolerance : pose_tolerance) << "moment " << moment;
                worst = std::max(worst, here);
            }
            std::printf("%s, gltfpack %s: worst difference %.3g of a size of %.3g\n", character, flags, worst,
                        expected.size);
        }
    }
}

} // namespace
