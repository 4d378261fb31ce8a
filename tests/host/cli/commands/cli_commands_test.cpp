// quorv --help, --version, info and demo.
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

TEST(CliCommands, HelpListsTheCommandsAndEachCommandsOptions)
{
    const auto top = run_quorv({"--help"});
    EXPECT_EQ(top.status, 0);
    // Searching backwards from position 0 can match only at the start, so this tests a prefix: the
    // usage line must come first.
    EXPECT_EQ(top.out.rfind("usage: quorv COMMAND [options]\n", 0), 0u) << top.out;
    for (const char* command : {"export SCENE -o OUT.vn3", "info SCENE", "demo", "--version"})
        EXPECT_NE(top.out.find(command), std::string::npos) << command;

    const auto export_help = run_quorv({"export", "--help"});
    EXPECT_EQ(export_help.status, 0);
    EXPECT_EQ(export_help.out.rfind("usage: quorv export SCENE -o OUT.vn3 [options]\n", 0), 0u);
    // The last text is the export's table of exit statuses, which the tests of failing runs rely
    // on.
    for (const char* option :
         {"--type TYPE", "--stats", "--special-case", "--clip WHICH", "--range START END", "--list-outputs",
          "--keep-axes", "--source-keys", "--verbose", "--interactive", "--module PATH",
          "exit status: 0 written, 1 usage, 2 scene unreadable, 3 ended by the exporter"})
        EXPECT_NE(export_help.out.find(option), std::string::npos) << option;

    // Both spellings of a command's help must print the same text. Running with no command at all
    // is a usage error, not a request for help.
    EXPECT_EQ(run_quorv({"help", "info"}).out, run_quorv({"info", "--help"}).out);
    EXPECT_EQ(run_quorv({}).status, 1);
}

TEST(CliCommands, VersionGivesQuorvsAndTheModulesDescriptions)
{
    const auto run = run_quorv({"--version"});
    ASSERT_EQ(run.status, 0) << run.err;
    // QUORV_VERSION is a string from the build, so the expected line follows the version without
    // an edit here.
    EXPECT_EQ(run.out.rfind(std::string("quorv ") + QUORV_VERSION + "\n", 0), 0u) << run.out;
    for (const char* text :
         {"Exports Scene into Quorv Animatable Object Format",
          "class QuorvExport (File Exporter), version 100", "Exports Vornak3D and VornakAnim files.",
          "Plugin for exporting mesh and/or animation files to be used in the quorv-engine of ",
          "writes .vn3, .vna"})
        EXPECT_NE(run.out.find(text), std::string::npos) << text;

    // The folder is empty, so the module path names no file. The program's own version line must
    // still be printed, and nothing after it; status 6 reports the module.
    TempDir empty;
    const auto without = run_quorv({"--version", "--module", empty.file("QuorvExport.dle")});
    EXPECT_EQ(without.status, 6);
    EXPECT_EQ(without.out, std::string("quorv ") + QUORV_VERSION + "\n");
}

TEST(CliCommands, InfoDescribesTheSceneAndRefusesAMissingOne)
{
    const auto run = run_quorv({"info", cli_scene("one-bone.json")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(cli_scene("one-bone.json")), std::string::npos) << run.out;

    const auto missing = run_quorv({"info", cli_scene("no-such-scene.json")});
    // An unreadable scene gives 2, while an option that this JSON scene does not take gives 1, as
    // other usage errors do.
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "quorv: error: " + cli_scene("no-such-scene.json") + ": no such file\n");
    EXPECT_EQ(run_quorv({"info", cli_scene("one-bone.json"), "--keep-axes"}).status, 1);
}

// --clip, --keep-axes and --source-keys reach the importer of a glTF scene.
TEST(CliCommands, ImportOptionsReachTheImporter)
{
    const std::string walker = std::string(QUORV_SOURCE_DIR) + "/examples/walker.glb";
    const auto plain = run_quorv({"info", walker});
    ASSERT_EQ(plain.status, 0) << plain.err;
    // The first element spells out its type because the loop deduces the list's type from it; the
    // other braces then convert to the same vector.
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--keep-axes"}, {"--clip", "Idle"}, {"--source-keys"}})
    {
        std::vector<std::string> arguments{"info", walker};
        arguments.insert(arguments.end(), options.begin(), options.end());
        const auto run = run_quorv(arguments);
        EXPECT_EQ(run.status, 0) << options.front() << run.err;
        // Each option only has to change the report compared with the plain run; what it changes
        // is not looked at here.
        EXPECT_NE(run.out, plain.out) << options.front();
    }
    // Clips are numbered from 0, so 1 and the name Idle must choose the same clip and give
    // identical reports.
    EXPECT_EQ(run_quorv({"info", walker, "--clip", "1"}).out,
              run_quorv({"info", walker, "--clip", "Idle"}).out);

    // A clip the file does not have is the command line's mistake: a usage error.
    const auto no_clip = run_quorv({"info", walker, "--clip", "5"});
    EXPECT_EQ(no_clip.status, 1);
    EXPECT_EQ(no_clip.err.rfind("quorv: error: " + walker + ": ", 0), 0u) << no_clip.err;

    // The same scene is exported with and without the axis option, and the bytes must differ,
    // which shows that the option reaches the written mesh and not just the report.
    TempDir dir;
    const auto turned = run_quorv({"export", walker, "-o", dir.file("turned.vn3")});
    const auto kept = run_quorv({"export", walker, "-o", dir.file("kept.vn3"), "--keep-axes"});
    ASSERT_EQ(turned.status, 0) << turned.err;
    ASSERT_EQ(kept.status, 0) << kept.err;
    EXPECT_NE(read_file(dir.file("turned.vn3")), read_file(dir.file("kept.vn3")));
    EXPECT_EQ(run_quorv({"export", walker, "-o", dir.file("x.vn3"), "--clip", "Run"}).status, 1);
    // The refused export must leave no x.vn3 behind, so just the two good files are listed.
    EXPECT_EQ(folder_entries(dir.path()), (std::vector<std::string>{"kept.vn3", "turned.vn3"}));
}

// The demo writes into ./quorv-demo/ by default, and into --out when given.
TEST(CliCommands, DemoExportsTheSampleIntoAFolderAndSaysWhatItWrote)
{
    // The run gets the temporary folder as its working directory, because the default output
    // folder is relative to it.
    TempDir dir;
    const auto run = run_quorv({"demo"}, {dir.path(), {}});
    // The folder is read before the run's status is checked: a build without animation export may
    // fail the run and still has to have written the mesh. The mesh is expected first, as '3'
    // sorts before 'a' in the two extensions.
    const std::vector<std::string> written = folder_entries(dir.file("quorv-demo"));
    ASSERT_FALSE(written.empty()) << run.err;
    const std::string mesh = written.front();
    ASSERT_EQ(mesh.substr(mesh.size() - 4), ".vn3") << mesh;
    EXPECT_FALSE(read_file(dir.file("quorv-demo/" + mesh)).empty());
    const size_t line = run.out.find("  wrote quorv-demo/" + mesh + " (");
    ASSERT_NE(line, std::string::npos) << run.out;
    // Cuts out the one line about the mesh, so the counts looked for below cannot be found in
    // another file's line.
    const std::string said = run.out.substr(line, run.out.find('\n', line) - line);
    EXPECT_NE(said.find(" bytes: 1 mesh, "), std::string::npos) << said;
    EXPECT_NE(said.find(" vertices, "), std::string::npos) << said;
    EXPECT_EQ(said.substr(said.size() - 7), " bones)") << said;

    // Skipping returns at once, so the mesh checks above still count in such a build while the
    // animation and --out checks are left out.
    if (run.err.find("animation export is not available in this build") != std::string::npos)
        GTEST_SKIP() << "the module has no animation sampler yet: " << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    // Swapping the last character turns .vn3 into .vna, so both files must share one base name.
    const std::string animation = mesh.substr(0, mesh.size() - 1) + "a";
    EXPECT_EQ(written, (std::vector<std::string>{mesh, animation}));
    EXPECT_NE(run.out.find("wrote quorv-demo/" + animation + " ("), std::string::npos) << run.out;

    // The given folder does not exist yet and takes the place of quorv-demo: the same file names
    // must appear directly inside it.
    TempDir elsewhere;
    const auto out = run_quorv({"demo", "--out", elsewhere.file("sample")});
    EXPECT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(folder_entries(elsewhere.file("sample")), written);
}

} // namespace
