// The floors check on small trees made for it: the table read from the document, an include up
// a floor, rooms and files round a loop, and what a room that is not built yet does.
#include "includefloors.h"

#include "support/tempdir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace
{

// Three floors holding four rooms, numbered 0 to 2. The row with `c/` stands under another heading
// and must not be read.
const char* const kDocument = "# The house\n"
                              "## Floors\n"
                              "| floor | rooms | loops of files |\n"
                              "|---|---|---|\n"
                              "| description | `a/description/` | checked |\n"
                              "| readers | `a/gltf/`, `a/json/` | checked |\n"
                              "| cli | `b/` | checked |\n"
                              "## Something else\n"
                              "| not | `c/` |\n";

// Creates the parent folders first, so a case can name a file in a room that does not exist yet.
void write(const quorv_test::TempDir& dir, const std::string& file, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(dir.file(file)).parent_path());
    quorv_test::write_file(dir.file(file), text);
}

TEST(IncludeFloors, ReadsTheFloorsTableOfTheDocument)
{
    const std::vector<floors::Room> rooms = floors::read_floors(kDocument);
    ASSERT_EQ(rooms.size(), 4u);
    EXPECT_EQ(rooms[0].folder, "a/description/");
    EXPECT_EQ(rooms[1].folder, "a/gltf/");
    EXPECT_EQ(rooms[2].folder, "a/json/");
    // Rooms listed in one row share its floor number.
    EXPECT_EQ(rooms[1].floor, rooms[2].floor);
    // The third row with folders is floor 2, which shows that the heading and separator rows are
    // not counted.
    EXPECT_EQ(rooms[3].floor, 2);
    EXPECT_EQ(rooms[3].floor_name, "cli");
    EXPECT_TRUE(rooms[0].file_loops);
    // A table without heading or separator rows is read as well, and text after the "no" does not
    // matter.
    const std::vector<floors::Room> unchecked =
        floors::read_floors("## Floors\n| base | `x/` | no: kept |\n");
    ASSERT_EQ(unchecked.size(), 1u);
    EXPECT_FALSE(unchecked[0].file_loops);
    EXPECT_TRUE(floors::read_floors("# no table\n").empty());
}

TEST(IncludeFloors, FindsAnIncludeUpAFloorAndLoops)
{
    // One small tree as pairs of path and content, with the exact findings it must give, in
    // check_tree's order: includes up a floor, then loops of rooms, then loops of files.
    struct Case
    {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        std::vector<std::string> problems;
    };
    // Each case puts a file into all four rooms, some of them empty, because a folder that does
    // not exist would be reported as missing. In the first case a/json/j.h is never created, so
    // the include of it is ignored. In the third and fourth, no header includes another: the loops
    // exist only because a .cpp and its header form one unit. The last also spells one include
    // relative to its own folder.
    const Case cases[] = {
        {"down the floors, and across one",
         {{"a/description/d.h", ""},
          {"a/gltf/g.h", "#include \"a/description/d.h\"\n"},
          {"a/json/j.cpp", "#include \"a/gltf/g.h\"\n"},
          {"b/main.cpp", "#include \"a/json/j.h\"\n#include \"a/gltf/g.h\"\n#include <vector>\n"}},
         {}},
        {"up a floor",
         {{"a/description/d.cpp", "#include \"a/gltf/g.h\"\n"},
          {"a/gltf/g.h", ""},
          {"b/x.h", ""},
          {"a/json/j.h", ""}},
         {"a/description/d.cpp includes a/gltf/g.h: a/description/ (description) is below a/gltf/ "
          "(readers)"}},
        {"two rooms of one floor round a loop",
         {{"a/description/d.h", ""},
          {"a/gltf/g.h", ""},
          {"a/json/j.h", ""},
          {"a/gltf/g.cpp", "#include \"a/json/j.h\"\n"},
          {"a/json/j.cpp", "#include \"a/gltf/g.h\"\n"},
          {"b/x.h", ""}},
         {"rooms include each other round a loop: a/gltf/, a/json/",
          "files include each other round a loop: a/gltf/g, a/json/j"}},
        {"two files of one room, each .cpp including the other's header",
         {{"a/description/d.h", ""},
          {"a/gltf/g.h", ""},
          {"a/json/j.h", ""},
          {"b/export.h", ""},
          {"b/skeleton.h", ""},
          {"b/export.cpp", "#include \"b/skeleton.h\"\n"},
          {"b/skeleton.cpp", "#include \"export.h\"\n"}},
         {"files include each other round a loop: b/export, b/skeleton"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh folder for each case, so files of an earlier tree cannot add findings.
        quorv_test::TempDir dir;
        for (const auto& [file, text] : c.files)
            write(dir, file, text);
        const floors::Findings found = floors::check_tree(dir.path(), floors::read_floors(kDocument));
        EXPECT_TRUE(found.missing.empty());
        EXPECT_EQ(found.problems, c.problems);
    }
}

// Missing rooms come in the document's order and do not stop the check: the include from b/ down
// to a/description/ is still examined and gives no problem.
TEST(IncludeFloors, NamesTheRoomsNotBuiltYet)
{
    quorv_test::TempDir dir;
    write(dir, "a/description/d.h", "");
    write(dir, "b/x.cpp", "#include \"a/description/d.h\"\n");
    const floors::Findings found = floors::check_tree(dir.path(), floors::read_floors(kDocument));
    EXPECT_EQ(found.missing, (std::vector<std::string>{"a/gltf/", "a/json/"}));
    EXPECT_TRUE(found.problems.empty());
}

} // namespace
