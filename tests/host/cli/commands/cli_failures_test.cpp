// Every way quorv export can fail: the exit status says which kind, the message names the
// file and what is wrong, and no output file is left behind.
#include "runquorv.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

namespace
{

using quorv_test::bin_file;
using quorv_test::cli_scene;
using quorv_test::folder_entries;
using quorv_test::run_quorv;
using quorv_test::TempDir;

// One row of the failure table, filled by position, so a new field has to go at the end or every
// row must be edited. A row passes only if the status, the message, the empty standard output and
// the empty folder all agree.
struct FailureCase
{
    // Reported through SCOPED_TRACE, so it is what tells a failing row from its neighbours.
    const char* what;
    std::vector<std::string> arguments; // "OUT/" is replaced with the output folder
    // NAME=value entries for the child's environment; empty where the arguments alone bring about
    // the failure.
    std::vector<std::string> environment;
    int status;
    // Matched as a substring: a row may give just the telling part, and one ending in \n also pins
    // where the line ends.
    std::string message; // stderr must contain it ("OUT/" replaced as well)
};

// Works on its own copy of the text, so the table's rows stay unchanged. With the folder /tmp/a,
// "OUT/x.vn3" becomes "/tmp/a/x.vn3", while "OUT.vn3" stays as it is because no slash follows OUT.
std::string with_folder(std::string text, const std::string& folder)
{
    // Each search starts again from the beginning, so the loop ends only if the replacement does
    // not itself contain "OUT/": the folder's path must have no component ending in OUT.
    for (size_t at; (at = text.find("OUT/")) != std::string::npos;)
        text.replace(at, 4, folder + "/");
    return text;
}

// Runs the command once per row. The expected statuses fall into groups: 1 for the command line, 2
// for the scene, 4 for the export itself, 5 for the output folder and 6 for the module.
TEST(CliFailures, EachKindOfFailureHasItsExitStatusAndMessageAndLeavesNoFile)
{
    // A scene that can be exported, so a row using it fails for the reason the row is about and
    // not for its input.
    const std::string scene = cli_scene("one-bone.json");
    const std::string missing = cli_scene("no-such-scene.json");
    // Absolute and without "OUT/", so with_folder leaves it alone and the message can quote it
    // exactly.
    const std::string nowhere = "/no-such-folder/out.vn3";
    // Two rows hold two mistakes at once to pin the order of the checks: a missing scene with a
    // missing output folder must give 5, not 2, and a disabled type with a missing module must
    // give 1, not 6.
    const std::vector<FailureCase> cases = {
        {"unknown option",
         {"export", scene, "-o", "OUT/x.vn3", "--bogus"},
         {},
         1,
         "quorv: error: unknown option --bogus for export"},
        {"misspelt option",
         {"export", scene, "-o", "OUT/x.vn3", "--stat"},
         {},
         1,
         "unknown option --stat for export (did you mean --stats?)"},
        {"unknown command",
         {"exprot", scene},
         {},
         1,
         "quorv: error: unknown command exprot (did you mean export?)"},
        {"no output", {"export", scene}, {}, 1, "quorv: error: export: no output file given (-o OUT.vn3, "},
        {"option without its value", {"export", scene, "-o"}, {}, 1, "quorv: error: -o: needs a value"},
        {"Building",
         {"export", scene, "-o", "OUT/x.vn3", "--type", "building"},
         {},
         1,
         "quorv: error: --type building: \"Building\" is disabled in the exporter's options dialog; "
         "choose mesh, animation or both\n"},
        {"unknown type",
         {"export", scene, "-o", "OUT/x.vn3", "--type", "rig"},
         {},
         1,
         "quorv: error: --type rig: expected mesh, animation or both"},
        {"clip of a JSON scene",
         {"export", scene, "-o", "OUT/x.vn3", "--clip", "Walk"},
         {},
         1,
         "--clip applies to glTF, FBX and COLLADA scenes, not to a JSON scene"},
        {"mesh to another extension",
         {"export", scene, "-o", "OUT/x.obj"},
         {},
         1,
         "quorv: error: OUT/x.obj: the output is named .vn3 (the mesh file) or .vna (the animation file)\n"},
        {"interactive without a terminal",
         {"export", scene, "-o", "OUT/x.vn3", "--interactive"},
         {},
         1,
         "quorv: error: --interactive: standard input is not a terminal"},
        {"missing scene",
         {"export", missing, "-o", "OUT/x.vn3"},
         {},
         2,
         "quorv: error: " + missing + ": no such file\n"},
        {"malformed JSON",
         {"export", cli_scene("malformed.json"), "-o", "OUT/x.vn3"},
         {},
         2,
         "quorv: error: " + cli_scene("malformed.json") + ": not valid JSON: "},
        {"scene without a mesh",
         {"export", cli_scene("no-mesh.gltf"), "-o", "OUT/x.vn3"},
         {},
         2,
         "quorv: error: " + cli_scene("no-mesh.gltf") + ": no skinned mesh to export"},
        {"unknown scene format",
         {"export", cli_scene("../CMakeLists.txt"), "-o", "OUT/x.vn3"},
         {},
         2,
         "unknown scene format \".txt\""},
        {"missing output folder",
         {"export", scene, "-o", nowhere},
         {},
         5,
         "quorv: error: /no-such-folder/out.vn3: the output folder /no-such-folder does not exist\n"},
        {"unwritable output folder",
         {"export", scene, "-o", "/proc/out.vn3"},
         {},
         5,
         "quorv: error: /proc/out.vn3: the output folder /proc is not writable\n"},
        {"output is a folder without its slash",
         {"export", scene, "-o", "/tmp"},
         {},
         1,
         "quorv: error: /tmp: the output is named .vn3 (the mesh file) or .vna (the animation file) (a "
         "folder "
         "ends in /: DIR/ writes DIR/STEM.vn3)\n"},
        {"output folder before the scene", {"export", missing, "-o", nowhere}, {}, 5, "does not exist"},
        {"missing module",
         {"export", scene, "-o", "OUT/x.vn3", "--module", "OUT/QuorvExport.dle"},
         {},
         6,
         "quorv: error: OUT/QuorvExport.dle: no such file"},
        {"missing module by the environment",
         {"export", scene, "-o", "OUT/x.vn3"},
         {"QUORV_MODULE=OUT/QuorvExport.dle"},
         6,
         "quorv: error: OUT/QuorvExport.dle: no such file"},
        {"options before the module",
         {"export", scene, "-o", "OUT/x.vn3", "--type", "building"},
         {"QUORV_MODULE=OUT/QuorvExport.dle"},
         1,
         "\"Building\" is disabled"},
        {"not a module",
         {"export", scene, "-o", "OUT/x.vn3", "--module", scene},
         {},
         6,
         "quorv: error: " + scene + ": cannot be loaded: "},
        {"another interface version",
         {"export", scene, "-o", "OUT/x.vn3", "--module", bin_file("fake-wrong-version.dle")},
         {},
         6,
         bin_file("fake-wrong-version.dle") +
             ": plug-in interface version 0x0FA00700 is not this host's 0x0FA00800\n"},
        {"an entry point missing",
         {"export", scene, "-o", "OUT/x.vn3", "--module", bin_file("fake-no-class-desc.dle")},
         {},
         6,
         bin_file("fake-no-class-desc.dle") +
             ": not an exporter module: it has no entry point LibClassDesc\n"},
        {"the export fails",
         {"export", cli_scene("empty.json"), "-o", "OUT/x.vn3"},
         {},
         4,
         "quorv: error: " + cli_scene("empty.json") +
             ": the export failed: the scene holds no node below its root; nothing was written\n"},
    };

    for (const FailureCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new folder for each row, so a file left by one row cannot fail the next.
        TempDir out;
        std::vector<std::string> arguments, environment;
        // The placeholder can be replaced only here, since the folder's path is not known when the
        // table is built.
        for (const std::string& a : c.arguments)
            arguments.push_back(with_folder(a, out.path()));
        for (const std::string& e : c.environment)
            environment.push_back(with_folder(e, out.path()));
        const auto run = run_quorv(arguments, {"", environment});
        EXPECT_EQ(run.status, c.status) << run.err;
        // The message gets the same folder as the arguments, because the errors quote paths as
        // they were given.
        EXPECT_NE(run.err.find(with_folder(c.message, out.path())), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        // The whole listing is compared, so a partial file under some other name fails the row
        // too. Where -o points outside this folder, it shows only that nothing strayed into it.
        EXPECT_EQ(folder_entries(out.path()), std::vector<std::string>{});
    }
}

// Uses the scene that fails in the export itself, with status 4, after the options, folder and
// module have been accepted, so the existing file is at risk for as long as possible.
TEST(CliFailures, AFailedExportLeavesAnEarlierFileAsItWas)
{
    TempDir out;
    quorv_test::write_file(out.file("x.vn3"), "earlier");
    const auto run = run_quorv({"export", cli_scene("empty.json"), "-o", out.file("x.vn3")});
    EXPECT_EQ(run.status, 4) << run.err;
    EXPECT_EQ(quorv_test::read_file(out.file("x.vn3")), "earlier");
    // The contents alone would not reveal a second file left beside the earlier one.
    EXPECT_EQ(folder_entries(out.path()), std::vector<std::string>{"x.vn3"});
}

TEST(CliFailures, VerboseShowsTheExportersDebuggerOutputAsItComes)
{
    TempDir out;
    const auto run = run_quorv({"export", cli_scene("empty.json"), "-o", out.file("x.vn3"), "--verbose"});
    EXPECT_EQ(run.status, 4);
    // Both lines are sought as one string, so the exporter's own line must come directly before
    // the error line with nothing between them; other verbose output may still precede the pair.
    EXPECT_NE(run.err.find("QuorvExport: the scene holds no node below its root; nothing was written\n"
                           "quorv: error: "),
              std::string::npos)
        << run.err;
}

} // namespace
