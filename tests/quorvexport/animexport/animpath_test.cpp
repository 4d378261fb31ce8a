// The Animation choice of the export driver: the file it writes and its name.
#include "animtest.h"

#include "platform/debugoutput.h"
#include "quorvexport/exportstate.h"
#include "quorvexport/quorvexport.h"
#include "support/tempdir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>

namespace
{

// Returns a set, so a comparison does not depend on the order the directory is read in. The whole
// folder is listed, not one expected name, so a stray extra file also makes a comparison fail.
std::set<std::string> files_in(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

} // namespace

// The last character is replaced by position, not by looking for an extension: "walk" becomes
// "wala". The new character is a lower-case a even after upper-case letters, and a name already
// ending in a stays as it is.
TEST(AnimationPath, TheLastCharacterOfTheNameBecomesA)
{
    const struct
    {
        const char* given;
        const char* written;
    } cases[] = {
        {"walk.vn3", "walk.vna"},
        {"walk.vna", "walk.vna"},
        {"WALK.VN3", "WALK.VNa"},
        {"walk", "wala"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.given);
        quorv_test::TempDir dir;
        auto scene = anim_test::scene_file("walk.json");
        // DoExport answers 1 for success, while write_export_file, used directly in the tests
        // below, answers 0 for success and 1 for failure.
        ASSERT_EQ(anim_test::export_scene(*scene, dir.file(c.given), file_type_animation), 1);
        EXPECT_EQ(files_in(dir.path()), std::set<std::string>{c.written});
        const auto trees = anim_test::parse_animation_file(quorv_test::read_file(dir.file(c.written)));
        EXPECT_EQ(trees.size(), 1u);
    }
}

TEST(AnimationPath, MoreBoneTreesThanTheRootChunkCanCountAreRefused)
{
    quorv_test::TempDir dir;
    Scene scene;
    SceneNode& node = anim_test::animated_node(scene, "Bone");
    // One more tree than 65535. The meshes share a single node, since only the number of trees
    // matters here.
    for (int m = 0; m < 65536; ++m)
    {
        ExportMesh* mesh = new ExportMesh;
        mesh->bones.add(new BoneRecord(&node, Matrix3(1)));
        mesh->root_bone = mesh->bones.data()[0];
        export_meshes().add(mesh);
    }
    // A mesh without a bone tree adds no chunk.
    export_meshes().add(new ExportMesh);
    QuorvExport exporter;
    exporter.file_type = file_type_animation;
    std::string debug;
    // The sink receives the address of the local string, so it has to be removed before the string
    // goes out of scope.
    platform::set_debug_sink([](const char* text, void* to) { *static_cast<std::string*>(to) += text; },
                             &debug);
    const int result = exporter.write_export_file(dir.file("out.vn3").c_str(), &scene);
    platform::set_debug_sink(nullptr, nullptr);
    destroy_export_meshes();
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(files_in(dir.path()).empty());
    // The count is 65536 although the list holds 65537 meshes: the one without a root bone is left
    // out.
    EXPECT_EQ(debug,
              "QuorvExport: 65536 bone trees need as many chunks; at most 65535 fit the file; nothing was "
              "written\n");
}

TEST(AnimationPath, OneBoneTreePerMeshInMeshOrder)
{
    quorv_test::TempDir dir;
    Scene scene;
    SceneNode& a = anim_test::animated_node(scene, "A");
    SceneNode& b = anim_test::animated_node(scene, "B");
    SceneNode& c = anim_test::animated_node(scene, "C", &b);
    ExportMesh* first = new ExportMesh;
    first->bones.add(new BoneRecord(&a, Matrix3(1)));
    first->root_bone = first->bones.data()[0];
    ExportMesh* second = new ExportMesh;
    second->bones.add(new BoneRecord(&b, Matrix3(1)));
    second->bones.add(new BoneRecord(&c, Matrix3(1)));
    // Adding a record to the mesh's list does not place it in the tree; this link makes C a child
    // of B, and root_bone names where the tree starts.
    second->bones.data()[0]->add_child_sorted(second->bones.data()[1], "C");
    second->root_bone = second->bones.data()[0];
    export_meshes().add(first);
    export_meshes().add(new ExportMesh); // no bone tree: no chunk
    export_meshes().add(second);
    QuorvExport exporter;
    exporter.file_type = file_type_animation;
    const int result = exporter.write_export_file(dir.file("two.vn3").c_str(), &scene);
    // The list of meshes outlives this test, so it is cleared before the first ASSERT, which may
    // return early.
    destroy_export_meshes();
    ASSERT_EQ(result, 0);
    const auto trees = anim_test::parse_animation_file(quorv_test::read_file(dir.file("two.vna")));
    ASSERT_EQ(trees.size(), 2u);
    // The parsed bones carry no names, so the shape tells the trees apart: A stands alone and B
    // has one child.
    EXPECT_TRUE(trees[0].children.empty());
    EXPECT_EQ(trees[1].children.size(), 1u);
}
