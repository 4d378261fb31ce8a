// The Unix conventions of quorv's command line: short aliases, --quiet, "--", single-valued
// options given once, and the output's name (DIR/, the type from the extension, lower case).
#include "runquorv.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

namespace
{

using quorv_test::cli_scene;
using quorv_test::folder_entries;
using quorv_test::read_file;
using quorv_test::run_quorv;
using quorv_test::TempDir;

const std::string one_bone_line = " (240 bytes: 1 mesh, 3 vertices, 1 triangle, 1 bone)\n";

TEST(CliConventions, ShortAliasesDoWhatTheirLongFormsDo)
{
    EXPECT_EQ(run_quorv({"-h"}).out, run_quorv({"--help"}).out);
    EXPECT_EQ(run_quorv({"export", "-h"}).out, run_quorv({"export", "--help"}).out);
    EXPECT_EQ(run_quorv({"info", "-h"}).out, run_quorv({"help", "info"}).out);
    const auto version = run_quorv({"-V"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, run_quorv({"--version"}).out);

    TempDir dir;
    const auto verbose = run_quorv({"export", cli_scene("one-bone.json"), "-o", dir.file("x.vn3"), "-v"});
    ASSERT_EQ(verbose.status, 0) << verbose.err;
    EXPECT_NE(verbose.err.find("[Vornak Exporter]"), std::string::npos) << verbose.err;
}

TEST(CliConventions, QuietPrintsNothingOnSuccessButKeepsWarningsAndErrors)
{
    TempDir dir;
    const auto quiet = run_quorv({"export", "-q", cli_scene("one-bone.json"), "-o", dir.file("x.vn3")});
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.out + quiet.err, "");
    EXPECT_EQ(read_file(dir.file("x.vn3")).size(), 240u);

    const auto warned = run_quorv({"export", "--quiet", cli_scene("no-skin.json"), "-o", dir.file("n.vn3")});
    EXPECT_EQ(warned.status, 0) << warned.err;
    EXPECT_EQ(warned.out, "");
    EXPECT_NE(warned.err.find("quorv: warning: "), std::string::npos) << warned.err;

    const auto failed = run_quorv({"export", "-q", cli_scene("empty.json"), "-o", dir.file("e.vn3")});
    EXPECT_EQ(failed.status, 4);
    EXPECT_NE(failed.err.find("quorv: error: "), std::string::npos);

    const auto demo = run_quorv({"demo", "-q", "--out", dir.file("demo")});
    EXPECT_EQ(demo.out, "");
    EXPECT_FALSE(folder_entries(dir.file("demo")).empty());

    const auto both = run_quorv({"export", "-q", "-v", cli_scene("one-bone.json"), "-o", dir.file("y.vn3")});
    EXPECT_EQ(both.status, 1);
    EXPECT_NE(both.err.find("--quiet and --verbose"), std::string::npos) << both.err;
}

TEST(CliConventions, DoubleDashEndsTheOptionsSoAFileMayBeginWithADash)
{
    TempDir dir;
    quorv_test::write_file(dir.file("-scene.json"), read_file(cli_scene("one-bone.json")));
    const auto taken_for_an_option = run_quorv({"export", "-scene.json", "-o", "x.vn3"}, {dir.path(), {}});
    EXPECT_EQ(taken_for_an_option.status, 1);

    const auto run = run_quorv({"export", "-o", "x.vn3", "--", "-scene.json"}, {dir.path(), {}});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "wrote x.vn3" + one_bone_line);
    // After "--" an option is a file name too.
    const auto late = run_quorv({"export", "--", "-scene.json", "-o", "y.vn3"}, {dir.path(), {}});
    EXPECT_EQ(late.status, 1);
    EXPECT_NE(late.err.find("several scenes (-scene.json, -o, ...)"), std::string::npos) << late.err;
}

TEST(CliConventions, ASingleValuedOptionGivenTwiceIsAUsageError)
{
    const std::string scene = cli_scene("one-bone.json");
    const std::string walker = std::string(QUORV_SOURCE_DIR) + "/examples/walker.glb";
    struct Case
    {
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"export", scene, "-o", "a.vn3", "-o", "b.vn3"},
         "-o: given twice (a.vn3, then b.vn3); give it once"},
        {{"export", scene, "--output=a.vn3", "-o", "a.vn3"}, "-o: given twice (a.vn3, then a.vn3)"},
        {{"export", scene, "-o", "a.vn3", "--type", "mesh", "--type", "animation"}, "--type: given twice"},
        // An export takes several clips; info shows one.
        {{"info", walker, "--clip", "Walk", "--clip=Idle"}, "--clip: given twice (Walk, then Idle)"},
        {{"export", walker, "-o", "a.vn3", "--range", "0", "1", "--range", "1", "2"}, "--range: given twice"},
        {{"export", scene, "-o", "a.vn3", "--answer", "yes", "--answer", "no"}, "--answer: given twice"},
        {{"--version", "--module", "a.dle", "--module", "b.dle"}, "--module: given twice"},
        {{"demo", "--out", "a", "-o", "b"}, "-o: given twice (a, then b)"},
    };
    for (const Case& c : cases)
    {
        TempDir dir;
        const auto run = run_quorv(c.arguments, {dir.path(), {}});
        EXPECT_EQ(run.status, 1) << c.message;
        EXPECT_NE(run.err.find("quorv: error: " + c.message), std::string::npos) << run.err;
        EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{}) << c.message;
    }
    // A flag given twice asks for the same thing twice: harmless.
    TempDir dir;
    EXPECT_EQ(run_quorv({"export", scene, "-o", dir.file("x.vn3"), "--stats", "--stats"}).status, 0);
}

TEST(CliConventions, TheOutputNameSaysWhereAndWhatTypeUnlessTypeIsGiven)
{
    const std::string scene = cli_scene("one-bone.json");
    struct Case
    {
        std::vector<std::string> options; // "DIR/" is the test's folder
        std::string written;              // the one file then in the folder
        std::string summary;              // what quorv says of it
    };
    const std::vector<Case> cases = {
        {{"-o", "DIR/"}, "one-bone.vn3", one_bone_line},
        {{"-o", "DIR/", "--type", "animation"}, "one-bone.vna", " (100 bytes: 1 bone, 2 keys)\n"},
        {{"-o", "DIR/hero.vna"}, "hero.vna", " (100 bytes: 1 bone, 2 keys)\n"},
        {{"-o", "DIR/hero.vn3", "--type", "animation"}, "hero.vna", " (100 bytes: 1 bone, 2 keys)\n"},
        {{"-o", "DIR/hero.vn3"}, "hero.vn3", one_bone_line},
    };
    for (const Case& c : cases)
    {
        TempDir dir;
        std::vector<std::string> arguments{"export", scene};
        for (const std::string& option : c.options)
            arguments.push_back(option.rfind("DIR/", 0) == 0 ? dir.path() + option.substr(3) : option);
        const auto run = run_quorv(arguments);
        SCOPED_TRACE(c.written);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{c.written});
        EXPECT_EQ(run.out, "wrote " + dir.file(c.written) + c.summary);
    }
}

TEST(CliConventions, AnOutputThatIsNotLowerCaseVn3OrVnaIsRefusedSayingWhy)
{
    const std::string scene = cli_scene("one-bone.json");
    struct Case
    {
        std::vector<std::string> options;
        std::string message; // after "quorv: error: NAME: "
    };
    const std::string named = "the output is named .vn3 (the mesh file) or .vna (the animation file)";
    const std::vector<Case> cases = {
        {{"-o", "x.VN3"},
         named + ", in lower case: the animation file's name is the mesh file's with its "
                 "last letter made \"a\", so .VN3 would give .VNa\n"},
        {{"-o", "x.Vna", "--type", "animation"}, named + ", in lower case: "},
        {{"-o", "x.vn"}, named + "\n"},
        {{"-o", "x.obj"}, named + "\n"},
        {{"-o", "x"}, named + " (a folder ends in /: DIR/ writes DIR/STEM.vn3)\n"},
        {{"-o", "x.vna", "--type", "mesh"},
         "a mesh is written to a .vn3 file (.vna is the animation file)\n"},
    };
    for (const Case& c : cases)
    {
        TempDir dir;
        std::vector<std::string> arguments{"export", scene};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const auto run = run_quorv(arguments, {dir.path(), {}});
        EXPECT_EQ(run.status, 1) << c.options[1];
        EXPECT_NE(run.err.find("quorv: error: " + c.options[1] + ": " + c.message), std::string::npos)
            << run.err;
        EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{});
    }
}

} // namespace
