// The whole-file animation reader: every bone tree through AnimObj::read, the engine's
// lengths, findings for damaged records, and no read past any prefix.
#include "filebytes.h"
#include "prefixreads.h"
#include "vornak/animfile.h"
#include "vornak/animobj.h"

#include <gtest/gtest.h>

namespace
{

using namespace tools_test;

// Two trees: R(A, B) with 3 keys each, then a lone bone with 2 keys.
std::string two_tree_file()
{
    return parent(0, {parent(8, {key_list(3), parent(8, {key_list(3)}), parent(8, {key_list(3)})}),
                      parent(8, {key_list(2)})});
}

TEST(AnimFileReader, ReadsEveryBoneTreeAsTheEngineReadsItsFirst)
{
    const std::string bytes = two_tree_file();
    AnimFile file;
    ASSERT_EQ(file.read(bytes.data(), std::uint32_t(bytes.size())), AnimFile::read_whole);
    ASSERT_EQ(file.tree_count(), 2);
    EXPECT_EQ(file.tree(0).bone_count, 3);
    EXPECT_EQ(file.tree(1).bone_count, 1);
    EXPECT_EQ(file.bone(2).parent, 0);
    ASSERT_NE(file.tree(1).engine, nullptr);
    EXPECT_EQ(file.tree(1).engine->keys().count(), 2);
    EXPECT_EQ(file.key(file.bone(1), 2).translation[0], 2.0f);
    // Keys of 1/30 s add 33 ms each; one-shot drops the step after the last sample.
    EXPECT_EQ(file.engine_duration(0, true), 99);
    EXPECT_EQ(file.engine_duration(0, false), 66);
    EXPECT_EQ(file.engine_duration(1, false), 33);
}

TEST(AnimFileReader, DamagedRecordsAreFindingsAndMeshFilesAreRefused)
{
    std::string bytes = two_tree_file();
    // The root's key count (offset 24: chunk 0, chunk 8 at 8, chunk 7 at 16, count at 24).
    put_u32_at(bytes, 24, 4);
    AnimFile file;
    EXPECT_EQ(file.read(bytes.data(), std::uint32_t(bytes.size())), AnimFile::has_problems);
    ASSERT_GT(file.problems().kept_count(), 0);
    EXPECT_EQ(file.problems().at(0).offset, 24u);
    EXPECT_EQ(file.problems().at(0).chunk, 7);
    EXPECT_EQ(file.tree_count(), 2) << "the rest of the file is still read";

    bytes = two_tree_file();
    put_f32_at(bytes, 28 + 16, 2.0f); // the first key's w
    AnimFile not_unit;
    EXPECT_EQ(not_unit.read(bytes.data(), std::uint32_t(bytes.size())), AnimFile::has_problems);
    EXPECT_NE(std::string(not_unit.problems().at(0).text).find("not 1"), std::string::npos);

    const std::string mesh = one_triangle_mesh_file();
    AnimFile refused;
    EXPECT_EQ(refused.read(mesh.data(), std::uint32_t(mesh.size())), AnimFile::unreadable);
}

TEST(AnimFileReader, NoPrefixOfAFileIsReadPastItsEnd)
{
    tools_test::expect_no_prefix_read_whole<AnimFile>(two_tree_file());
}

} // namespace
