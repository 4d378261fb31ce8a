/*
 * Runs whole exports, from a scene file through QuorvExport::DoExport to the bytes on disk, with a
 * scripted user in place of the option and statistics dialogs. The small readers below walk the
 * written chunks, so a test can check one part of a file without spelling out the rest. The tests
 * cover the exact layout, the order of meshes, the kinds of refusal that must leave no new file,
 * and the statistics. The options, the mesh list and the special-case node are globals shared by
 * the exports, so several tests set them or check them afterwards.
 */
#include "exporttest.h"

#include "hostsdk/sdk.h"
#include "platform/fileops.h"
#include "quorvexport/exportstate.h"
#include "quorvexport/quorvexport.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using export_test::Bytes;
using export_test::DebugCapture;
using export_test::scene_file;
using export_test::ScriptedUser;
using quorv_test::read_file;
using quorv_test::TempDir;

namespace
{

// One chunk header as read from a file: a 32-bit size, a 16-bit id and a 16-bit count, eight bytes
// in all.
struct ChunkAt
{
    uint16_t id;
    uint16_t count;
    // Counted from the start of the file to the chunk's header, so the payload begins at offset +
    // 8.
    size_t offset;
    // Includes the eight header bytes: an empty chunk has size 8.
    uint32_t size;
};

// Reads a little-endian value. The uint8_t casts matter where char is signed: the size 243 is
// stored as F3 00 00 00, and an F3 widened with its sign would set the upper 24 bits as well. The
// caller must make sure that four bytes exist at `at`.
uint32_t u32_at(const std::string& b, size_t at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

uint16_t u16_at(const std::string& b, size_t at)
{
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

// The direct sub-chunks of the chunk at `at` (one that holds sub-chunks only).
std::vector<ChunkAt> sub_chunks(const std::string& b, size_t at)
{
    std::vector<ChunkAt> out;
    // The size counts the chunk's own header, so this is the position just past its last child.
    const size_t end = at + u32_at(b, at);
    // Children start behind the parent's header. In the 243-byte file the first is at 8 with size
    // 170, the next at 8 + 170 = 178 with size 65, and 178 + 65 = 243 ends the walk. The second
    // condition keeps the header reads inside the string.
    for (size_t p = at + 8; p + 8 <= end && p + 8 <= b.size();)
    {
        out.push_back({u16_at(b, p + 4), u16_at(b, p + 6), p, u32_at(b, p)});
        p += u32_at(b, p);
    }
    return out;
}

// Per mesh of the file: its vertex count (chunk 2's count), 0 for a mesh without positions.
std::vector<int> vertex_counts(const std::string& file)
{
    std::vector<int> counts;
    for (const ChunkAt& c : sub_chunks(file, 0))
        if (c.id == 1)
        {
            int n = 0;
            // Each mesh starts again from 0, so one without chunk 2 still gets its entry and the
            // result stays in step with the order of the meshes.
            for (const ChunkAt& s : sub_chunks(file, c.offset))
                if (s.id == 2)
                    n = int(u32_at(file, s.offset + 8));
            counts.push_back(n);
        }
    return counts;
}

bool platform_file_exists(const std::string& name)
{
    return platform::file_exists(name.c_str());
}

// Passes on DoExport's result: 1 when the export went through, 0 when it was cancelled or failed.
int export_scene(QuorvExport& exporter, Scene& scene, const std::string& out)
{
    return exporter.DoExport(out.c_str(), nullptr, &scene);
}

} // namespace

TEST(DoExport, OneTriangleSceneGivesThe243ByteFile)
{
    TempDir dir;
    // Must be alive before the export starts, because the options callback answers from the living
    // ScriptedUser.
    ScriptedUser user;
    auto scene = scene_file("one_triangle.json");
    QuorvExport exporter;
    ASSERT_EQ(export_scene(exporter, *scene, dir.file("out.vn3")), 1);
    Bytes expected;
    // The sizes nest: 8 + 170 + 65 = 243 for the root, and 8 + 60 + 48 + 36 + 18 = 170 for the
    // mesh. Its count of 4 is the number of sub-chunks, the root's count of 2 is the mesh and its
    // bone tree.
    expected.header(243, 0, 2);
    expected.header(170, 1, 4);
    // Eight header bytes, four for the vertex count and three vertices of four floats: 8 + 4 + 48
    // = 60.
    expected.header(60, 2, 0).i32(3);
    expected.f32(0).f32(0).f32(0).f32(1).f32(1).f32(0).f32(0).f32(1).f32(0).f32(1).f32(0).f32(1);
    expected.header(48, 3, 0).i32(3);
    for (int i = 0; i < 3; ++i)
        expected.f32(0).f32(0).f32(1);
    expected.header(36, 4, 0).i32(3);
    for (int i = 0; i < 3; ++i)
        expected.f32(-1).f32(2); // no texture faces
    expected.header(18, 5, 0).i32(3).u16(2).u16(1).u16(0);
    expected.header(65, 6, 1);
    // The 5 is the length of "Root" with its closing zero byte. The chunk holds 8 + 12 + 5 + 32 =
    // 57 bytes, and its parent adds one more header to reach 65.
    expected.header(57, 7, 0).i32(0).i32(3).i32(5).text("Root", 5);
    expected.f32(0).f32(0).f32(0).f32(1).f32(1).f32(2).f32(3).f32(0);
    EXPECT_EQ(read_file(dir.file("out.vn3")), expected.str());
    EXPECT_EQ(user.options_shown, 1);
    // The list of meshes is global, so an export has to leave it empty for the next one.
    EXPECT_EQ(export_meshes().count(), 0);
}

TEST(DoExport, SceneWithoutSkinnedNodesWritesTheEightByteFile)
{
    TempDir dir;
    ScriptedUser user;
    auto scene = scene_file("no_skin.json");
    QuorvExport exporter;
    ASSERT_EQ(export_scene(exporter, *scene, dir.file("out.vn3")), 1);
    // Finding nothing to export is still a success: the file is a root chunk with no children.
    EXPECT_EQ(read_file(dir.file("out.vn3")), Bytes().header(8, 0, 0).str());
}

TEST(DoExport, MeshesAreWrittenDepthFirstAParentBeforeItsChildren)
{
    TempDir dir;
    ScriptedUser user;
    auto scene = scene_file("depth_first.json");
    QuorvExport exporter;
    ASSERT_EQ(export_scene(exporter, *scene, dir.file("out.vn3")), 1);
    const std::string file = read_file(dir.file("out.vn3"));
    // Upper (3 vertices), its hidden child Lower (4), then Side (6), each followed by its bone tree.
    EXPECT_EQ(vertex_counts(file), (std::vector<int>{3, 4, 6}));
    // The ids show that a mesh (1) is directly followed by its own bone tree (6), which the vertex
    // counts alone can't tell.
    std::vector<uint16_t> ids;
    for (const ChunkAt& c : sub_chunks(file, 0))
        ids.push_back(c.id);
    EXPECT_EQ(ids, (std::vector<uint16_t>{1, 6, 1, 6, 1, 6}));
    // Side is a polygon object: its triangle copy was given back exactly once.
    EXPECT_EQ(scene->ledger()->live_copies, 0);
    EXPECT_EQ(scene->ledger()->bad_releases, 0);
}

TEST(DoExport, NothingIsWrittenWhenTheExportCannotStart)
{
    struct Case
    {
        const char* what;
        const char* scene;
        bool confirm;
        const char* message; // "" for none
    };
    const Case cases[] = {
        {"cancelled", "one_triangle.json", false, ""},
        {"root without children", "empty.json", true,
         "QuorvExport: the scene holds no node below its root; nothing was written\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ScriptedUser user;
        user.confirm = c.confirm;
        // Both globals are set to 1 while the scripted user would answer 0, so choices applied in
        // spite of a cancel would show below.
        display_stats = 1;
        special_case = 1;
        auto scene = scene_file(c.scene);
        QuorvExport exporter;
        DebugCapture debug;
        EXPECT_EQ(export_scene(exporter, *scene, dir.file("out.vn3")), 0);
        EXPECT_FALSE(platform_file_exists(dir.file("out.vn3")));
        EXPECT_EQ(debug.text(), c.message);
        // The options are asked for even when the scene turns out to have nothing below its root.
        EXPECT_EQ(user.options_shown, 1);
        EXPECT_EQ(user.stats_shown, 0);
        if (!c.confirm)
        {
            // A cancelled dialog changes nothing.
            EXPECT_EQ(display_stats, 1);
            EXPECT_EQ(special_case, 1);
        }
    }
}

TEST(DoExport, FailingNodeDeepInTheTreeWritesNothingAndKeepsThePreviousFile)
{
    TempDir dir;
    const std::string out = dir.file("out.vn3");
    // An older file stands at the output path, so the test can tell a failed export that leaves it
    // alone from one that truncates or removes it.
    quorv_test::write_file(out, "previous contents");
    ScriptedUser user;
    auto scene = scene_file("failing_deep.json");
    QuorvExport exporter;
    DebugCapture debug;
    EXPECT_EQ(export_scene(exporter, *scene, out), 0);
    EXPECT_EQ(read_file(out), "previous contents");
    EXPECT_EQ(debug.text(), "QuorvExport: node \"Deep\": its skin has 2 vertices but its mesh has 3\n"
                            "QuorvExport: the export stopped; nothing was written\n");
    EXPECT_EQ(export_meshes().count(), 0);
}

TEST(DoExport, UnwritableOutputFailsAndSaysWhy)
{
    TempDir dir;
    ScriptedUser user;
    auto scene = scene_file("one_triangle.json");
    QuorvExport exporter;
    DebugCapture debug;
    const std::string out = dir.file("missing/out.vn3");
    EXPECT_EQ(export_scene(exporter, *scene, out), 0);
    // Only a part of the text is compared; the failure output prints the whole of it.
    EXPECT_NE(debug.text().find("cannot write \"" + out + "\": no such file or folder"), std::string::npos)
        << debug.text();
    EXPECT_EQ(export_meshes().count(), 0);
}

TEST(DoExport, BuildingWritesGroupedIndices)
{
    TempDir dir;
    ScriptedUser user;
    user.file_type = file_type_building;
    auto scene = scene_file("quad.json");
    QuorvExport exporter;
    ASSERT_EQ(export_scene(exporter, *scene, dir.file("out.vn3")), 1);
    const std::string file = read_file(dir.file("out.vn3"));
    const ChunkAt mesh = sub_chunks(file, 0)[0];
    // The index chunk is the last child of the mesh, and the id check below confirms it.
    const ChunkAt indices = sub_chunks(file, mesh.offset).back();
    ASSERT_EQ(indices.id, 5);
    // Host faces (0, 1, 2) with material 0 and (0, 2, 3) with material 9 (group 1), corners reversed.
    Bytes expected;
    // Each of the eight groups gives a start, an end and a count, then that many 16-bit entries.
    // Group 0 covers 0 to 3, group 1 covers 3 to 6, and the six empty ones repeat 6, 6, 0. The
    // plain index list follows with its own count.
    expected.i32(0).i32(3).i32(3).u16(0).u16(1).u16(2);
    expected.i32(3).i32(6).i32(3).u16(3).u16(4).u16(5);
    for (int g = 2; g < 8; ++g)
        expected.i32(6).i32(6).i32(0);
    expected.i32(6).u16(2).u16(1).u16(0).u16(3).u16(2).u16(0);
    EXPECT_EQ(file.substr(indices.offset + 8, indices.size - 8), expected.str());
}

TEST(DoExport, StatisticsAreShownForMeshExportsOnlyAndAfterTotalsKeepGrowing)
{
    struct Case
    {
        int32_t file_type;
        int display_stats;
        int shown;
    };
    const Case cases[] = {{file_type_mesh, 1, 1}, {file_type_mesh, 0, 0}, {file_type_building, 1, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file_type);
        TempDir dir;
        ScriptedUser user;
        user.file_type = c.file_type;
        user.display_stats = c.display_stats;
        auto scene = scene_file("depth_first.json");
        QuorvExport exporter;
        ASSERT_EQ(export_scene(exporter, *scene, dir.file("out.vn3")), 1);
        EXPECT_EQ(user.stats_shown, c.shown);
        // Before: the last mesh extracted (Side: 6 skin vertices, 2 faces); After: the sums.
        EXPECT_EQ(exporter.before_stats.vert_count, 6);
        EXPECT_EQ(exporter.before_stats.face_count, 2);
        // The sums run over the three meshes: 3 + 4 + 6 = 13 vertices.
        EXPECT_EQ(exporter.after_stats.vert_count, 13);
        EXPECT_EQ(exporter.after_stats.face_count, 5);
        // The same exporter runs again without a reset, so the sums double to 26 and 10, whereas
        // the "before" figures are replaced for each mesh.
        ASSERT_EQ(export_scene(exporter, *scene, dir.file("out.vn3")), 1);
        EXPECT_EQ(exporter.after_stats.vert_count, 26);
        EXPECT_EQ(exporter.after_stats.face_count, 10);
    }
}

TEST(DoExport, SpecialCaseMakesTheBipedRootABoneAndFindsThePelvis)
{
    for (int on : {0, 1})
    {
        SCOPED_TRACE(on);
        TempDir dir;
        ScriptedUser user;
        user.special_case = on;
        auto scene = scene_file("biped.json");
        QuorvExport exporter;
        ASSERT_EQ(export_scene(exporter, *scene, dir.file("out.vn3")), 1);
        const std::string file = read_file(dir.file("out.vn3"));
        // Child 0 of the root is the mesh, child 1 its bone tree.
        const ChunkAt tree = sub_chunks(file, 0)[1];
        ASSERT_EQ(tree.id, 6);
        const ChunkAt root_data = sub_chunks(file, tree.offset)[0];
        // Three 32-bit values follow the eight header bytes; the third, at offset 16, is the
        // name's length with its closing zero. The name starts at 20, and the 1 taken off drops
        // that zero.
        const std::string root_name =
            file.substr(root_data.offset + 20, u32_at(file, root_data.offset + 16) - 1);
        if (on)
        {
            // Bip01 stands where its parent (the scene root, not a bone) was bound: the identity.
            EXPECT_EQ(root_name, "Bip01");
            EXPECT_EQ(tree.count, 2); // its data and the pelvis
            // The null check lets a missing pelvis fail the comparison, since a std::string must
            // not be built from a null node's name.
            EXPECT_EQ(std::string(special_case_node ? special_case_node->GetName() : ""), "BIP01 PELVIS");
        }
        else
        {
            EXPECT_EQ(root_name, "BIP01 PELVIS");
            EXPECT_EQ(tree.count, 1);
            EXPECT_EQ(special_case_node, nullptr);
        }
    }
}

TEST(WriteExportFile, MoreMeshesThanTheRootChunkCanCountAreRefused)
{
    TempDir dir;
    // A chunk's count field has 16 bits and ends at 65535, so this is the smallest number that no
    // longer fits. The meshes have no bone tree and need one chunk each.
    for (int m = 0; m < 65536; ++m)
        export_meshes().add(new ExportMesh);
    QuorvExport exporter;
    exporter.file_type = file_type_mesh;
    DebugCapture debug;
    // Here 1 means failure, the reverse of DoExport.
    EXPECT_EQ(exporter.write_export_file(dir.file("out.vn3").c_str(), nullptr), 1);
    // The meshes were added by hand to the global list, so the test empties it itself before later
    // tests use it.
    destroy_export_meshes();
    EXPECT_FALSE(platform_file_exists(dir.file("out.vn3")));
    EXPECT_EQ(
        debug.text(),
        "QuorvExport: 65536 meshes need 65536 chunks; at most 65535 fit the file; nothing was written\n");
}
