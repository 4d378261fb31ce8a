/*
 * Checks how entries are found and read in text files made of '#' header lines and body lines. The
 * fixture writes a small file, opens an entry by file and header name, with or without build_index
 * before it, and takes lines, fields and numbers from the reader's current place. That place is
 * shared state: open_entry sets it, next_line moves it on, and the field and number calls use up
 * the line from left to right.
 */
#include "basic/text.h"

#include "platform/messagebox.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

using quorv_test::write_file;

std::string str(const String& value)
{
    // A std::string can't be built from a null pointer, so a String without characters is compared
    // as empty text.
    return value.chars() ? value.chars() : "";
}

// Every test reads files of its own directory through its own reader.
class TextTest : public ::testing::Test
{
protected:
    void file(const std::string& name, const std::string& bytes) { write_file(dir_.file(name), bytes); }

    // The body lines of the open entry, up to its end.
    std::vector<std::string> lines()
    {
        std::vector<std::string> out;
        for (;;)
        {
            std::string line = str(text_.next_line());
            // An empty result can mark the end because the plain next_line passes over blank and
            // comment lines, so a gap in the body doesn't cut the list short.
            if (line.empty())
                return out;
            out.push_back(line);
        }
    }

    quorv_test::TempDir dir_{true};
    Text text_;
};

TEST_F(TextTest, TwoHeadersShareTheOffsetOfTheirBody)
{
    file("units.txt", "#Alpha\n#Beta\n  1, 2\n#Gamma\n3\n");
    ASSERT_EQ(text_.build_index("units"), 0);
    const TextFileIndex* index = text_.index_for("units.txt");
    ASSERT_NE(index, nullptr);
    ASSERT_EQ(index->entries.count(), 3);
    EXPECT_EQ(str(index->entries.at(0).name), "Alpha");
    // #Alpha and its line feed take 7 bytes and #Beta with its own takes 6, so the body both names
    // share starts at 13. That body line is 7 bytes long and #Gamma takes 7 more, which gives 27.
    EXPECT_EQ(index->entries.at(0).offset, 13);
    EXPECT_EQ(index->entries.at(1).offset, 13);
    EXPECT_EQ(index->entries.at(2).offset, 27);
    EXPECT_EQ(text_.build_index("UNITS.TXT"), 0); // already indexed
    EXPECT_EQ(text_.build_index("missing"), 1);

    for (const char* name : {"Alpha", "Beta"})
    {
        ASSERT_EQ(text_.open_entry("units", name), 0) << name;
        EXPECT_EQ(lines(), std::vector<std::string>{"1, 2"}) << name;
    }
}

TEST_F(TextTest, WithoutAnIndexEveryNameOfAHeaderRunGivesTheBody)
{
    file("units.txt", "#Alpha\n#Beta\n  1, 2\n#Gamma\n3\n");
    struct Case
    {
        const char* name;
        const char* header;
        std::vector<std::string> body;
    } cases[] = {{"alpha", "#Alpha", {"1, 2"}}, {"Beta", "#Beta", {"1, 2"}}, {"GAMMA", "#Gamma", {"3"}}};
    for (const Case& c : cases)
    {
        ASSERT_EQ(text_.open_entry("units", c.name), 0) << c.name;
        // Right after the opening, the remainder is the matching header as the file spells it:
        // alpha leaves #Alpha. For that name lines() must then pass over #Beta to reach the body.
        EXPECT_EQ(str(text_.remainder()), c.header);
        EXPECT_EQ(lines(), c.body) << c.name;
    }
    EXPECT_EQ(text_.open_entry("units", "Delta"), 1);
    EXPECT_EQ(text_.open_entry("nothere", "Alpha"), 1);
}

TEST_F(TextTest, CommentsAndBlankLinesAreSkippedUpToTheNextHeader)
{
    file("data.txt", "#Entry\n ; a comment\n\n    \n  x, y  \n;\nz\n#Next\nw\n");
    ASSERT_EQ(text_.open_entry("data", "Entry"), 0);
    EXPECT_EQ(lines(), (std::vector<std::string>{"x, y", "z"}));
    // The raw reading also returns comments and headers.
    ASSERT_EQ(text_.open_entry("data", "Entry"), 0);
    EXPECT_EQ(str(text_.next_line(true)), "; a comment");
    // The raw reading still skips the empty line and the line of spaces before this one, and still
    // drops the spaces around the text.
    EXPECT_EQ(str(text_.next_line(true)), "x, y");
    EXPECT_EQ(str(text_.next_line(true)), ";");
    EXPECT_EQ(str(text_.next_line(true)), "z");
    EXPECT_EQ(str(text_.next_line(true)), "#Next");
}

TEST_F(TextTest, FieldsLoseTheSpacesAroundThem)
{
    file("data.txt", "#E\n  12  ,   34  \n a , b c , d \n0x1f, ff, 101, 3/4, 0d12, 0b101\n");
    ASSERT_EQ(text_.open_entry("data", "E"), 0);
    text_.next_line();
    EXPECT_EQ(str(text_.next_field()), "12");
    EXPECT_EQ(str(text_.next_field()), "34");
    EXPECT_EQ(str(text_.next_field()), "");
    text_.next_line();
    EXPECT_EQ(str(text_.next_field()), "a");
    EXPECT_EQ(str(text_.rest_of_line()), "b c , d");
    EXPECT_EQ(str(text_.next_field()), "");
    text_.next_line();
    // The prefix picks the base for next_int: 0x1f is 31, and further on 0d12 is 12 and 0b101 is
    // 5. next_hex and next_binary read bare digits in their own base.
    EXPECT_EQ(text_.next_int(), 31);
    EXPECT_EQ(text_.next_hex(), 255);
    EXPECT_EQ(text_.next_binary(), 5);
    // Three quarters of 10 are 7.5, and the fraction is dropped.
    EXPECT_EQ(text_.next_scaled(10), 7);
    EXPECT_EQ(text_.next_int(), 12);
    EXPECT_EQ(text_.next_int(), 5);
    EXPECT_EQ(text_.next_int(), 0);
}

// Keeps the caption and text of each message box for the test to compare instead of showing it.
// The answer is always ignore, and get_rect goes on to fill the rectangle after its warning.
class RectBoxes : public platform::UiDriver
{
public:
    int message_box(platform::WindowHandle, const char* text, const char* caption, unsigned) override
    {
        shown.push_back(std::string(caption) + "|" + text);
        return platform::id_ignore;
    }
    std::vector<std::string> shown;
};

TEST_F(TextTest, GetRectReadsNameAndFourNumbersAndWarnsOnAnotherName)
{
    file("rects.txt", "#R\nname, 10, 20, 30, 40\nNAME, 1, 2, 3, 4\nother, 0, 0, 5, 5\n#S\n");
    RectBoxes boxes;
    platform::set_ui_driver(&boxes);
    ASSERT_EQ(text_.open_entry("rects", "R"), 0);
    TextRect rect{};
    ASSERT_TRUE(text_.get_rect(rect, "name"));
    // The four numbers are left, top, width and height: 10 + 30 gives right 40, and 20 + 40 gives
    // bottom 60.
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.right, 40);
    EXPECT_EQ(rect.top, 20);
    EXPECT_EQ(rect.bottom, 60);
    ASSERT_TRUE(text_.get_rect(rect, "name")); // the name matches without regard to case
    EXPECT_TRUE(boxes.shown.empty());
    ASSERT_TRUE(text_.get_rect(rect, "name"));
    EXPECT_EQ(rect.right, 5);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].rfind(
                  "VNK QUORV run time WARNING|Text::get_rect--Name (name) doesn't match entry\n\n", 0),
              0u)
        << boxes.shown[0];
    EXPECT_FALSE(text_.get_rect(rect, nullptr)); // the entry has ended
    platform::set_ui_driver(nullptr);
}

TEST_F(TextTest, WithAnIndexEntriesAreFoundOnlyInIncreasingOrder)
{
    file("order.txt", "#A\n1\n#B\n2\n#C\n3\n");
    ASSERT_EQ(text_.build_index("order"), 0);
    ASSERT_EQ(text_.open_entry("order", "B"), 0);
    EXPECT_EQ(text_.position(), 2);
    EXPECT_EQ(str(text_.next_line()), "2");
    // An empty file name goes on in the open file from the current place. C lies after B and is
    // found; A then lies behind and gives 1.
    EXPECT_EQ(text_.open_entry("", "C"), 0);
    EXPECT_EQ(str(text_.next_line()), "3");
    EXPECT_EQ(text_.open_entry("", "A"), 1);
    EXPECT_EQ(text_.open_entry("order", "A"), 0); // naming the file starts over
    EXPECT_EQ(str(text_.next_line()), "1");
}

TEST_F(TextTest, WithoutAnIndexASearchPartWayThroughLooksAtTheStartOnce)
{
    file("order.txt", "#A\n1\n#B\n2\n");
    ASSERT_EQ(text_.open_entry("order", "B"), 0);
    // The search from B reaches the end, goes on from the start and finds A. Z is in neither part,
    // so its search ends with 1.
    EXPECT_EQ(text_.open_entry("", "A"), 0);
    EXPECT_EQ(str(text_.next_line()), "1");
    EXPECT_EQ(text_.open_entry("", "Z"), 1);
    // The file was closed; the current name is opened again.
    EXPECT_EQ(text_.open_entry("", "B"), 0);
    EXPECT_EQ(str(text_.next_line()), "2");
}

TEST_F(TextTest, CrlfFilesReadAsLfFiles)
{
    std::string lf = "#A\n#B\n 12 , 34 \n;c\n\nx\n#C\ny";
    std::string crlf = "#A\r\n#B\r\n 12 , 34 \r\n;c\r\n\r\nx\r\n#C\r\ny";
    file("lf.txt", lf);
    file("crlf.txt", crlf);
    ASSERT_EQ(text_.build_index("crlf"), 0);
    const TextFileIndex* index = text_.index_for("crlf.txt");
    ASSERT_EQ(index->entries.count(), 3);
    EXPECT_EQ(str(index->entries.at(1).name), "B");
    EXPECT_EQ(index->entries.at(0).offset, 8); // byte offsets in the file
    for (const char* name : {"lf", "crlf"})
    {
        ASSERT_EQ(text_.open_entry(name, "B"), 0) << name;
        EXPECT_EQ(lines(), (std::vector<std::string>{"12 , 34", "x"})) << name;
        ASSERT_EQ(text_.open_entry(name, "C"), 0) << name;
        EXPECT_EQ(lines(), std::vector<std::string>{"y"}) << name; // a last line without a line feed
    }
}

TEST_F(TextTest, OutsideInputStaysInsideTheLineBuffer)
{
    std::string long_line(3000, 'q');
    // The length is given because a string built from the literal alone would stop at the NUL and
    // lose the 5 bytes after it.
    std::string binary("a\0b\x01\xff,c", 7);
    file("odd.txt", "#E\n" + long_line + "\n" + binary + "\nlast\r\r\n#F");
    ASSERT_EQ(text_.build_index("odd"), 0);
    ASSERT_EQ(text_.open_entry("odd", "E"), 0);
    std::vector<std::string> got = lines();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], std::string(TextFile::max_line, 'q')); // the rest of the long line is skipped
    EXPECT_EQ(got[1], "a");                                  // a NUL ends the line's text
    EXPECT_EQ(got[2], "last\r");                             // only CR before LF is a line end
    ASSERT_EQ(text_.open_entry("", "F"), 0);                 // headers at the end index at the end
    EXPECT_TRUE(lines().empty());
}

TEST_F(TextTest, CtrlZEndsTheFileAsInTextMode)
{
    // The escape ends at '#', which is no hex digit, so byte 0x1A stands directly before #B.
    // Nothing from there on may be indexed or found.
    file("dos.txt", "#A\r\n1\r\n\x1a#B\r\n2\r\n");
    ASSERT_EQ(text_.build_index("dos"), 0);
    EXPECT_EQ(text_.index_for("dos.txt")->entries.count(), 1);
    ASSERT_EQ(text_.open_entry("dos", "A"), 0);
    EXPECT_EQ(lines(), std::vector<std::string>{"1"});
    EXPECT_EQ(text_.open_entry("dos", "B"), 1);
}

TEST(TextFileName, GetsTxtWhenItsLastPartHasNoDot)
{
    // Only the part after the last slash or backslash decides, so the dots that start a relative
    // path don't pass for an extension. An empty name stays empty.
    const char* cases[][2] = {{"units", "units.txt"},
                              {"units.dat", "units.dat"},
                              {".\\data\\units", ".\\data\\units.txt"},
                              {"../data/units", "../data/units.txt"},
                              {"", ""}};
    for (auto& c : cases)
        EXPECT_EQ(str(text_file_name(c[0])), c[1]) << c[0];
}

} // namespace
