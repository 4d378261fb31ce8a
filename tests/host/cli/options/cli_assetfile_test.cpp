// The per-asset file: each bad file's message, and a good file writes the bytes its flags write.
// The scene is the sample walker (clips Walk and Idle).
#include "runquorv.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using quorv_test::folder_entries;
using quorv_test::read_file;
using quorv_test::run_quorv;
using quorv_test::TempDir;
using quorv_test::write_file;

namespace
{

// The runs below start in a temporary folder, so this path has to be absolute.
const std::string walker = std::string(QUORV_SOURCE_DIR) + "/examples/walker.glb";

// Each case is written as a.json in a folder of its own and given to an export of the walker. The
// run must end with the expected status and message and leave a.json as the folder's only entry.
TEST(AssetFile, ABadFileIsRefusedWithWhatIsWrongAndWritesNothing)
{
    struct Case
    {
        std::string file;
        // Compared as the start of the error, so it may stop in the middle of a sentence, as the
        // one for "--type building:" does.
        std::string message; // after "quorv: error: "
        int status = 1;
    };
    // "not json" fails at byte 2 because its n could still begin null, but the o could not. Values
    // that reach a flag's own check are reported in the flag's words (--units km), those of the
    // wrong shape by the field's name (units: expected one value). In the last case the stems w
    // and W differ only in letter case and still count as the same file.
    const std::vector<Case> cases = {
        {"not json", "a.json: not JSON (byte 2)"},
        {"[1]", "a.json: expected a JSON object of fields ({\"version\": 1, ...})"},
        {R"({"units": "cm"})", "a.json: no \"version\" field (this quorv reads version 1)"},
        {R"({"version": 2})", "a.json: version 2: this quorv reads version 1 only"},
        {R"({"version": "1"})", "a.json: version \"1\": this quorv reads version 1 only"},
        {R"({"version": 1, "unit": "cm"})", "a.json: unknown field unit (did you mean units?)"},
        {R"({"version": 1, "colour": 1})", "a.json: unknown field colour"},
        {R"({"version": 1, "output": "x.vn3"})",
         "a.json: output: --output belongs to the run, not to the asset: give it on the command line"},
        // The flag's own checks and messages.
        {R"({"version": 1, "units": "km"})", "a.json: --units km: expected m, cm, mm, inch or ft"},
        {R"({"version": 1, "scale": 0})", "a.json: --scale 0: expected a positive number from 1e-6 to 1e6"},
        {R"({"version": 1, "type": "building"})", "a.json: --type building:"},
        // A row another change added is a field as it stands.
        {R"({"version": 1, "simplify": 2})", "a.json: --simplify 2: expected a share of the vertices kept"},
        {R"({"version": 1, "clip": "Nope"})", walker + ": no clip 'Nope' (the clips are 'Walk', 'Idle'"},
        {R"({"version": 1, "skeleton": "lost.glb"})", "lost.glb: no such file",
         2}, // a scene that cannot be read
        // The shapes of values.
        {R"({"version": 1, "keep-axes": "yes"})", "a.json: keep-axes: expected true or false, not \"yes\""},
        {R"({"version": 1, "units": ["cm", "m"]})", "a.json: units: expected one value (UNIT), not a list"},
        {R"({"version": 1, "range": [0]})", "a.json: range: expected a list of 2 values (START END)"},
        {R"({"version": 1, "units": true})", "a.json: units: expected a string or a number, not true"},
        // The clips and their stems.
        {R"({"version": 1, "clips": {"Walk": "w"}})", "a.json: clips: expected a list of"},
        {R"({"version": 1, "clips": [{"clp": "Walk"}]})",
         "a.json: clips[0]: unknown field clp (did you mean clip?)"},
        {R"({"version": 1, "clips": [{"stem": "w"}]})", "a.json: clips[0]: no \"clip\""},
        {R"({"version": 1, "clips": [{"clip": "Walk", "stem": "../w"}]})",
         "a.json: clips[0].stem \"../w\": a file name in the output's folder"},
        {R"({"version": 1, "clips": [{"clip": "*", "stem": "w"}]})",
         "a.json: clips: \"*\" chooses 2 clips of " + walker + "; a stem names the file of one clip"},
        {R"({"version": 1, "clips": [{"clip": "Walk", "stem": "w"}, {"clip": "Idle", "stem": "W"}]})",
         "two exports of this run would write"},
    };
    for (const Case& c : cases)
    {
        TempDir dir;
        write_file(dir.file("a.json"), c.file);
        // The asset file is named relative to the run's folder, which is why the messages begin
        // with a plain a.json.
        const auto run = run_quorv({"export", walker, "--asset", "a.json", "-o", "x.vna"}, {dir.path(), {}});
        EXPECT_EQ(run.status, c.status) << c.file << "\n" << run.err;
        EXPECT_NE(run.err.find("quorv: error: " + c.message), std::string::npos) << c.file << "\n" << run.err;
        EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"a.json"}) << c.file;
    }
    // A file that does not exist is the one case the table cannot hold, since the loop writes a
    // file for every row.
    TempDir dir;
    const auto missing =
        run_quorv({"export", walker, "--asset", dir.file("none.json"), "-o", dir.file("x.vna")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find(dir.file("none.json") + ": cannot open the asset file"), std::string::npos);
}

// The files a run wrote, by name, with their bytes.
std::vector<std::pair<std::string, std::string>> written(const TempDir& dir, const std::string& folder)
{
    // The pairs are compared as a list, so a missing file, an extra one or a different byte each
    // make two folders unequal. This relies on folder_entries giving equal sets of names in the
    // same order.
    std::vector<std::pair<std::string, std::string>> files;
    for (const std::string& name : folder_entries(dir.file(folder)))
        files.emplace_back(name, read_file(dir.file(folder + "/" + name)));
    return files;
}

// Exports the same scene twice, into a/ with the asset file and into b/ with the flags it stands
// for, and expects the same names and bytes in both.
TEST(AssetFile, AGoodFileWritesTheBytesOfItsFlags)
{
    struct Case
    {
        std::string file;                 // in sub/, relative paths from there
        std::vector<std::string> flags;   // what the file stands for
        std::vector<std::string> written; // the files, for both runs
        std::string output = "x.vna";
    };
    // A number in a clip list goes through as --clip 1, which counts from 0 and so means Idle, as
    // x_Idle.vna shows. A switch set to false adds no flag. One clip is written under the output's
    // own name, several get the clip's name added. The skeleton is ../walker.glb in the file and
    // walker.glb in the flags, because the file's paths start from sub/ and the flags' from the
    // run's folder.
    const std::vector<Case> cases = {
        {R"({"version": 1, "clip": "Idle", "units": "cm"})", {"--clip", "Idle", "--units", "cm"}, {"x.vna"}},
        {R"({"version": 1, "clip": ["Walk", 1], "keep-axes": true, "source-keys": false})",
         {"--clip", "Walk", "--clip", "1", "--keep-axes"},
         {"x_Idle.vna", "x_Walk.vna"}},
        {R"({"version": 1, "range": [0.25, "15f"], "scale": 2})",
         {"--range", "0.25", "15f", "--scale", "2"},
         {"x.vna"}},
        {R"({"version": 1, "type": "both", "units": "mm", "no-props": true})",
         {"--type", "both", "--units", "mm", "--no-props"},
         {"x.vn3", "x.vna"},
         "x.vn3"},
        {R"({"version": 1, "max-vertices": 300, "type": "mesh"})",
         {"--max-vertices", "300", "--type", "mesh"},
         {"x.vn3"},
         "x.vn3"},
        {R"({"version": 1, "skeleton": "../walker.glb", "clip": "Idle"})",
         {"--skeleton", "walker.glb", "--clip", "Idle"},
         {"x.vna"}},
    };
    for (const Case& c : cases)
    {
        TempDir dir;
        // The scene is copied in so that a relative path can reach it from both places.
        write_file(dir.file("walker.glb"), read_file(walker));
        std::filesystem::create_directories(dir.file("sub"));
        std::filesystem::create_directories(dir.file("a"));
        std::filesystem::create_directories(dir.file("b"));
        write_file(dir.file("sub/x.json"), c.file);
        const auto from_file = run_quorv(
            {"export", "walker.glb", "--asset", "sub/x.json", "-o", "a/" + c.output}, {dir.path(), {}});
        ASSERT_EQ(from_file.status, 0) << c.file << "\n" << from_file.err;
        std::vector<std::string> arguments{"export", "walker.glb", "-o", "b/" + c.output};
        arguments.insert(arguments.end(), c.flags.begin(), c.flags.end());
        const auto from_flags = run_quorv(arguments, {dir.path(), {}});
        ASSERT_EQ(from_flags.status, 0) << c.file << "\n" << from_flags.err;
        // Checking the names in a/ is enough, as the next line requires b/ to match it.
        EXPECT_EQ(folder_entries(dir.file("a")), c.written) << c.file;
        // Compared with == inside EXPECT_TRUE because EXPECT_EQ would print the binary contents on
        // a failure.
        EXPECT_TRUE(written(dir, "a") == written(dir, "b")) << c.file;
    }
}

TEST(AssetFile, AStemNamesAClipsFileAndTheCommandLineOverridesTheFile)
{
    TempDir dir;
    // Idle has a stem and Walk has none, so one run shows both ways a file gets its name:
    // hero_rest from the stem, hero_Walk from the output's name and the clip's.
    write_file(
        dir.file("hero.json"),
        R"({"version": 1, "units": "cm", "clips": [{"clip": "Idle", "stem": "hero_rest"}, {"clip": "Walk"}]})");
    // The notes checked below come from -v.
    const auto run =
        run_quorv({"export", walker, "--asset", "hero.json", "-o", "hero.vna", "-v", "--depfile", "hero.d"},
                  {dir.path(), {}});
    ASSERT_EQ(run.status, 0) << run.err;
    // The names are in byte order, where the capital W sorts before the small r.
    EXPECT_EQ(folder_entries(dir.path()),
              (std::vector<std::string>{"hero.d", "hero.json", "hero_Walk.vna", "hero_rest.vna"}));
    // The asset file is among what the files depend on.
    EXPECT_EQ(read_file(dir.file("hero.d")), "hero_Walk.vna hero_rest.vna: " + walker + " hero.json\n");
    EXPECT_NE(run.err.find("note: hero.json: --units cm\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("note: hero.json: --clip Idle into hero_rest\n"), std::string::npos) << run.err;
    // The stem's file is the one clip's own export.
    const auto alone =
        run_quorv({"export", walker, "--clip", "Idle", "--units", "cm", "-o", "alone.vna"}, {dir.path(), {}});
    ASSERT_EQ(alone.status, 0) << alone.err;
    EXPECT_EQ(read_file(dir.file("hero_rest.vna")), read_file(dir.file("alone.vna")));

    // --clip replaces the file's clips and their stems; --units its units.
    TempDir over;
    // A second folder keeps the first run's files out of the list checked below.
    write_file(over.file("hero.json"), read_file(dir.file("hero.json")));
    const auto overridden = run_quorv(
        {"export", walker, "--asset", "hero.json", "-o", "hero.vna", "--clip", "Idle", "--units", "m", "-v"},
        {over.path(), {}});
    ASSERT_EQ(overridden.status, 0) << overridden.err;
    // Idle is also the clip with a stem in the file, so a leftover stem would show here as
    // hero_rest.vna.
    EXPECT_EQ(folder_entries(over.path()), (std::vector<std::string>{"hero.json", "hero.vna"}));
    EXPECT_NE(overridden.err.find("note: hero.json: units: the command line's --units instead"),
              std::string::npos)
        << overridden.err;
    EXPECT_NE(overridden.err.find("note: hero.json: clips: the command line's --clip instead"),
              std::string::npos);
    // This run gives no units and no asset file. Equal bytes therefore mean that the file's cm had
    // no effect and that --units m is the same as the default.
    const auto plain = run_quorv({"export", walker, "--clip", "Idle", "-o", "plain.vna"}, {over.path(), {}});
    EXPECT_EQ(read_file(over.file("hero.vna")), read_file(over.file("plain.vna")));
}

TEST(AssetFile, ABatchTakesTheFileBesideEachSceneAndAssetWinsOverIt)
{
    TempDir dir;
    write_file(dir.file("walker.glb"), read_file(walker));
    // The file beside a scene has the scene's name with .quorv.json in place of .glb. No --asset
    // is given in the first run, so the stem rest in its output can only come from here.
    write_file(dir.file("walker.quorv.json"),
               R"({"version": 1, "clips": [{"clip": "Idle", "stem": "rest"}]})");
    write_file(dir.file("other.json"), R"({"version": 1, "clip": "Walk"})");
    std::filesystem::create_directories(dir.file("out"));
    std::filesystem::create_directories(dir.file("given"));
    // The line about each scene is looked for in what a run on a terminal prints, so this run uses
    // one and reads its out.
    const auto batch = quorv_test::run_quorv_on_terminal(
        {"export", "walker.glb", "-d", "out", "--type", "animation"}, {dir.path(), {}});
    ASSERT_EQ(batch.status, 0) << batch.out;
    EXPECT_NE(batch.out.find("walker.glb (with walker.quorv.json): wrote out/rest.vna"), std::string::npos)
        << batch.out;
    const auto with_asset =
        run_quorv({"export", "walker.glb", "-d", "given", "--type", "animation", "--asset", "other.json"},
                  {dir.path(), {}});
    ASSERT_EQ(with_asset.status, 0) << with_asset.err;
    // Had the file beside the scene still counted, its stem would have given rest.vna. With
    // other.json in its place the single clip has no stem and takes the scene's name.
    EXPECT_EQ(folder_entries(dir.file("given")), std::vector<std::string>{"walker.vna"});
}

} // namespace
