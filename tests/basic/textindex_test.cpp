/*
 * Checks an index from the header names of a text file to byte offsets, built from a file or from
 * bytes in memory. A built index is examined by lookup, by visiting its records in order and by
 * the raw bytes of its first block. Building comes first, and a name that isn't recorded gives -1.
 */
#include "basic/textindex.h"

#include "support/tempdir.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace
{

using quorv_test::write_file;

std::vector<std::pair<int, std::string>> records(const TextIndex& index)
{
    std::vector<std::pair<int, std::string>> out;
    index.for_each([&](std::int32_t offset, const char* name) { out.emplace_back(offset, name); });
    return out;
}

TEST(TextIndex, RecordsUpperCaseHeadersWithTheOffsetOfTheirLine)
{
    quorv_test::TempDir dir(true);
    // Offsets: 0 "#Alpha", 7 "#beta", 13 "  #Gamma  " (CRLF), 25 "#9", 28 "#", 30 "#Delta" (no LF).
    write_file(dir.file("units.txt"), "#Alpha\n#beta\n  #Gamma  \r\n#9\n#\n#Delta");
    TextIndex index;
    index.build("units");
    // A header is recorded when an upper-case letter follows the '#' and a line feed ends its
    // line: #beta, #9 and # fail the first condition, #Delta the second. Gamma's 13 is where its
    // line starts, not its '#' at 15.
    EXPECT_EQ(index.count(), 2);
    EXPECT_EQ(records(index), (std::vector<std::pair<int, std::string>>{{0, "Alpha"}, {13, "Gamma"}}));

    struct Case
    {
        const char* file;
        const char* entry;
        int offset;
    } cases[] = {{"units", "Alpha", 0}, {"UNITS.TXT", "#alpha", 0}, {"units", "Gamma", 13},
                 {"units", "beta", -1}, {"units", "Delta", -1},     {"other", "Alpha", -1},
                 {"units", "", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(index.lookup(c.file, c.entry), c.offset) << c.file << " " << c.entry;
}

TEST(TextIndex, RecordsAreOffsetAndNulTerminatedNameInFileOrder)
{
    TextIndex index;
    const char data[] = "#Ab\nx\n#Cd\n";
    index.build_from("mem", data, sizeof data - 1);
    ASSERT_EQ(index.count(), 2);
    // Each record is a four-byte offset, lowest byte first, then the name and a NUL, with no
    // padding between records. #Cd is at 6, after 4 bytes for #Ab and 2 for x.
    const unsigned char expected[] = {0, 0, 0, 0, 'A', 'b', 0, 6, 0, 0, 0, 'C', 'd', 0};
    EXPECT_EQ(std::memcmp(index.first_block(), expected, sizeof expected), 0);
}

TEST(TextIndex, LookupOnAFileWithoutHeadersIsMinusOne)
{
    quorv_test::TempDir dir(true);
    write_file(dir.file("plain.txt"), "no headers\n#lower\n  text\n");
    TextIndex index;
    index.build("plain");
    EXPECT_EQ(index.count(), 0);
    EXPECT_EQ(index.lookup("plain", "lower"), -1);

    TextIndex missing;
    missing.build("nothere");
    EXPECT_EQ(missing.lookup("nothere", "A"), -1);
}

TEST(TextIndex, ManyRecordsSpanBlocksAndLongLinesStayInOne)
{
    std::string data;
    std::vector<int> offsets;
    for (int i = 0; i < 4000; ++i)
    {
        offsets.push_back(static_cast<int>(data.size()));
        data += "#Entry" + std::to_string(i) + "\nbody\n";
    }
    int long_offset = static_cast<int>(data.size());
    data += "#L" + std::string(40000, 'x') + "\n";
    TextIndex index;
    index.build_from("big", data.data(), static_cast<std::int64_t>(data.size()));
    ASSERT_EQ(index.count(), 4001);
    EXPECT_GE(index.block_count(), 2);
    for (int i : {0, 1, 2000, 3999})
        EXPECT_EQ(index.lookup("big", ("Entry" + std::to_string(i)).c_str()), offsets[i]) << i;
    // A header longer than a line may be is looked at up to the line's limit.
    std::string cut = "L" + std::string(TextIndex::max_line - 2, 'x');
    // The '#' counts towards max_line, so the name kept has max_line - 1 characters: the L and
    // max_line - 2 of the 40000 x.
    EXPECT_EQ(index.lookup("big", cut.c_str()), long_offset);
    EXPECT_EQ(records(index).size(), 4001u);
}

} // namespace
