// Messages where a new user meets the problem: a motion library exported as a character, --mesh
// patterns that leave nothing to export, an FBX file older than the reader takes. Each says
// what to do, and nothing is written.
#include "characterfiles.h"
#include "runquorv.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <string>

using quorv_test::run_quorv;

namespace
{

// Four export runs that must fail share one temporary folder and one output path. The scenes are
// written first, since the expected messages quote their full paths; a table then pairs each
// command line with its exit status and message. One loop runs the rows and compares the whole of
// stderr, so an extra warning or a changed word fails the row.
TEST(CliHints, EachMessageSaysWhatToDo)
{
    quorv_test::TempDir dir;
    const std::string character = cli_test::write_characters(dir, "Hips", "");
    const std::string motion = dir.file("walk.gltf");
    quorv_test::write_file(
        motion, cli_test::motion_gltf(R"({"name": "Hips", "children": [1]}, {"name": "Head"})", {0}));
    const std::string old_binary = dir.file("old.fbx"), old_ascii = dir.file("old-ascii.fbx");
    // Both strings are built with explicit lengths because they hold zero bytes, where a plain C
    // string would end. The 23-byte signature is followed by the version in little-endian order:
    // ec 17 00 00 is 0x17ec, the 6124 in the expected message.
    quorv_test::write_file(old_binary, std::string("Kaydara FBX Binary  \0\x1a\0", 23) +
                                           std::string("\xec\x17\0\0", 4) + std::string(64, '\0'));
    quorv_test::write_file(old_ascii,
                           "; FBX 6.1.0 project file\nFBXHeaderExtension:  {\n\tFBXHeaderVersion: 1003\n"
                           "\tFBXVersion: 6100\n}\n");
    const std::string out = dir.file("out.vn3");
    // Status 2 goes with a scene file that cannot be exported, 1 with options that leave nothing:
    // H* picks Hero, then !Hero removes it.
    const struct
    {
        const char* what;
        std::vector<std::string> words;
        int status;
        // Holds only the part after "quorv: error: "; the loop adds that prefix and the closing
        // newline.
        std::string message;
    } cases[] = {
        {"a skeleton and clips without a mesh",
         {"export", motion, "-o", out},
         2,
         motion +
             ": no skinned mesh to export: the file holds a skeleton and clips but no mesh, as a motion "
             "library does; put its motion on a character with --skeleton CHARACTER (quorv export " +
             motion + " --skeleton CHARACTER -o OUT.vna)"},
        {"--mesh patterns that leave no skinned mesh",
         {"export", character, "-o", out, "--mesh", "H*", "--mesh", "!Hero"},
         1,
         character + ": --mesh H* --mesh !Hero: leaves no skinned mesh to export (removed: Hero)"},
        {"a binary FBX 6.1",
         {"export", old_binary, "-o", out},
         2,
         old_binary +
             ": FBX 6.1 (version 6124): the reader takes FBX 7.1 (FBX 2011) and later; open the file "
             "in the modelling program or a converter and save it again as a newer FBX"},
        {"an ASCII FBX 6.1",
         {"export", old_ascii, "-o", out},
         2,
         old_ascii + ": FBX 6.1 (version 6100): the reader takes FBX 7.1 (FBX 2011) and later; open the file "
                     "in the modelling program or a converter and save it again as a newer FBX"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto run = run_quorv(c.words);
        // EXPECT rather than ASSERT, so one failing row does not hide the rest.
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, "quorv: error: " + c.message + "\n");
        EXPECT_TRUE(quorv_test::read_file(out).empty()) << "nothing written";
    }
}

} // namespace
