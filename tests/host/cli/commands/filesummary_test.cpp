// The summary quorv prints of a written file: counts from the chunks, and no read past the
// bytes however the sizes inside lie.
#include "host/cli/commands/filesummary.h"

#include "support/tempdir.h"

#include <gtest/gtest.h>

namespace
{

std::string chunk(uint16_t id, const std::string& contents, uint16_t children)
{
    const uint32_t size = static_cast<uint32_t>(8 + contents.size());
    std::string header(8, '\0');
    for (int i = 0; i < 4; ++i)
        header[i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    header[4] = static_cast<char>(id & 0xFF);
    header[5] = static_cast<char>(id >> 8);
    header[6] = static_cast<char>(children & 0xFF);
    header[7] = static_cast<char>(children >> 8);
    return header + contents;
}

std::string count(int32_t n)
{
    return std::string(reinterpret_cast<const char*>(&n), 4);
}

TEST(FileSummary, CountsMeshesVerticesTrianglesAndBones)
{
    const std::string mesh = chunk(
        1, chunk(2, count(3) + std::string(48, '\0'), 0) + chunk(5, count(3) + std::string(6, '\0'), 0), 2);
    const std::string bones =
        chunk(6, chunk(7, std::string(46, '\0'), 0) + chunk(6, chunk(7, std::string(46, '\0'), 0), 1), 2);
    const std::string file = chunk(0, mesh + bones, 2);
    auto s = summarise_mesh_file(file);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->meshes, 1);
    EXPECT_EQ(s->vertices, 3);
    EXPECT_EQ(s->triangles, 1);
    EXPECT_EQ(s->bones, 2);

    // Cut at every length: a summary or none, never a read past the end (the sanitizers see it).
    for (size_t length = 0; length < file.size(); ++length)
    {
        const std::string cut(file.data(), length);
        EXPECT_FALSE(summarise_mesh_file(cut)) << length;
    }
    EXPECT_TRUE(summarise_mesh_file(chunk(0, "", 0))); // the file of a scene without skins

    // Inside a whole root chunk: a bone chunk that claims more than its parent holds, or bytes
    // left after the last sub-chunk, give no summary; a header's count of sub-chunks is not
    // what the summary goes by.
    std::string overlong = file;
    overlong[mesh.size() + 8 + 8] += 1; // the size of the first bone's data chunk 7
    EXPECT_FALSE(summarise_mesh_file(overlong));
    EXPECT_FALSE(summarise_mesh_file(chunk(0, mesh + bones + "abc", 2)));
    EXPECT_TRUE(summarise_mesh_file(chunk(0, mesh + bones, 5)));
}

TEST(FileSummary, CountsAnimationBonesAndKeys)
{
    const std::string keys = chunk(7, count(2) + std::string(72, '\0'), 0);
    const std::string file = chunk(0, chunk(8, keys + chunk(8, chunk(7, count(0), 0), 1), 2), 1);
    auto s = summarise_animation_file(file);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->bone_trees, 1);
    EXPECT_EQ(s->bones, 2);
    EXPECT_EQ(s->keys, 2);
    EXPECT_FALSE(summarise_animation_file(file.substr(0, file.size() - 1)));
}

// The line printed after an export reads the file on disk a piece at a time; a file cut
// short (or missing) still gets its size, and never a count read past its end.
TEST(FileSummary, DescribesTheFileOnDiskWithoutTrustingItsSizes)
{
    quorv_test::TempDir dir;
    const std::string keys = chunk(7, count(2) + std::string(72, '\0'), 0);
    const std::string file = chunk(0, chunk(8, keys + chunk(8, chunk(7, count(0), 0), 1), 2), 1);
    quorv_test::write_file(dir.file("whole.vna"), file);
    quorv_test::write_file(dir.file("cut.vna"), file.substr(0, file.size() - 1));
    // A key list longer than what is read at a time, so the second bone's header lies beyond it.
    const std::string long_keys = chunk(7, count(1000) + std::string(36000, '\0'), 0);
    const std::string long_file =
        chunk(0, chunk(8, long_keys + chunk(8, chunk(7, count(3) + std::string(108, '\0'), 0), 1), 2), 1);
    quorv_test::write_file(dir.file("long.vna"), long_file);
    struct Case
    {
        const char* name;
        bool animation;
        std::string text;
    };
    const Case cases[] = {
        {"whole.vna", true, std::to_string(file.size()) + " bytes: 2 bones, 2 keys"},
        {"cut.vna", true, std::to_string(file.size() - 1) + " bytes"},
        {"long.vna", true, "36,156 bytes: 2 bones, 1,003 keys"},
        {"whole.vna", false,
         std::to_string(file.size()) + " bytes: 0 meshes, 0 vertices, 0 triangles, 0 bones"},
        {"missing.vna", true, "0 bytes"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe_written_file(dir.file(c.name), c.animation), c.text) << c.name;
}

} // namespace
