// The exit-status table of docs/cli.md, walked: every status it lists is produced by a real
// run of quorv, and every status a run can end with is in the table and in `quorv help export`.
#include "runquorv.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <sstream>

namespace
{

using quorv_test::cli_scene;
using quorv_test::folder_entries;
using quorv_test::read_file;
using quorv_test::run_quorv;
using quorv_test::TempDir;

// The statuses in the first column of the table under "Messages and exit status".
std::set<int> documented_statuses()
{
    std::istringstream text(read_file(std::string(QUORV_SOURCE_DIR) + "/docs/cli.md"));
    std::set<int> statuses;
    bool in_table = false;
    for (std::string line; std::getline(text, line);)
    {
        if (line.rfind("| status | meaning |", 0) == 0)
            in_table = true;
        else if (in_table && line.rfind("| ", 0) == 0 && line.size() > 2 && std::isdigit(line[2]))
            statuses.insert(std::stoi(line.substr(2)));
        else if (in_table && line.rfind("|---", 0) != 0)
            break;
    }
    return statuses;
}

// one-bone.json with its bone's name longer than the exporter's strings may be: its run-time
// warning box comes up, and answered "abort" (then confirmed) ends the process with 3.
std::string scene_with_an_overlong_bone_name(const TempDir& dir)
{
    std::string scene = read_file(cli_scene("one-bone.json"));
    const std::string name = "\"name\": \"B\"";
    scene.replace(scene.find(name), name.size(), "\"name\": \"" + std::string(140000, 'B') + "\"");
    quorv_test::write_file(dir.file("long-name.json"), scene);
    return dir.file("long-name.json");
}

TEST(CliExitCodes, EveryDocumentedStatusComesFromARealRun)
{
    TempDir scenes;
    const std::string walker = std::string(QUORV_SOURCE_DIR) + "/examples/walker.glb";
    struct Case
    {
        int status;
        const char* what;
        std::vector<std::string> arguments; // the output's folder is added as -o DIR/x.vn3
        std::string said;                   // what standard error holds
    };
    const std::vector<Case> cases = {
        {0, "written", {cli_scene("one-bone.json")}, ""},
        {1, "a clip the scene does not have", {walker, "--clip", "Run"}, "no clip 'Run'"},
        {2,
         "an imported scene with nothing to export",
         {cli_scene("no-mesh.gltf")},
         "no skinned mesh to export"},
        {3,
         "a confirmed abort",
         {scene_with_an_overlong_bone_name(scenes), "--answer", "abort"},
         "DO YOU MEAN TO ABORT?"},
        {4, "the export failed", {cli_scene("empty.json")}, "the export failed: "},
        {5,
         "the output folder is missing",
         {cli_scene("one-bone.json"), "-o", "/no-such-folder/x.vn3"},
         "does not exist"},
        {6,
         "the module cannot be loaded",
         {cli_scene("one-bone.json"), "--module", "/no-such.dle"},
         "no such file"},
    };
    std::set<int> walked;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempDir out;
        std::vector<std::string> arguments{"export"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        if (c.status != 5)
            arguments.insert(arguments.end(), {"-o", out.file("x.vn3")});
        const auto run = run_quorv(arguments);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        EXPECT_EQ(folder_entries(out.path()),
                  c.status == 0 ? std::vector<std::string>{"x.vn3"} : std::vector<std::string>{});
        walked.insert(run.status);
    }
    EXPECT_EQ(documented_statuses(), walked);

    const std::string help = run_quorv({"help", "export"}).out;
    const std::string listed = help.substr(help.find("exit status: "));
    for (int status : walked)
        EXPECT_NE(listed.find(std::to_string(status) + " "), std::string::npos) << status << "\n" << listed;
}

// A JSON scene without a skin is exported as the exporter writes it: the 8-byte file, status 0,
// and a warning that it holds no mesh.
TEST(CliExitCodes, AJsonSceneWithoutASkinGivesTheEightByteFileAndAWarning)
{
    TempDir out;
    const auto run = run_quorv({"export", cli_scene("no-skin.json"), "-o", out.file("x.vn3")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_file(out.file("x.vn3")), std::string("\x08\x00\x00\x00\x00\x00\x00\x00", 8));
    EXPECT_EQ(run.err, "quorv: warning: " + cli_scene("no-skin.json") +
                           ": no node carries a skin: the file holds no mesh (the 8-byte header alone)\n");
}

} // namespace
