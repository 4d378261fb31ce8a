// quorv inspect, check and diff run as a user runs them, on exported files and on copies
// damaged in one known field.
#include "exported.h"
#include "filebytes.h"
#include "vornak/animfile.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace
{

using quorv_test::read_file;
using quorv_test::run_quorv;
using quorv_test::write_file;
using tools_test::Exported;

// The bone table indents a name by two more spaces for each level, which is why Arm, a child of
// Hips, stands further right than Hips. With --bones the output is the bare names in bone order,
// without indent or numbers, and is compared whole.
TEST(ToolsInspect, ShowsCountsBonesAndTheBindPoseOfAMeshFile)
{
    Exported files;
    const auto run = run_quorv({"inspect", files.file("walk.vn3")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    for (const char* line : {": mesh file, 373 bytes, 1 mesh\n",
                             "mesh 0: 3 vertices, 1 triangle (triangle list), 3 bones, 0 texture-split "
                             "vertices, normals, texture "
                             "coordinates\n",
                             "  bind pose box: min (1, 2, 3), max (3, 2.5, 7.5)", "    0 Hips ",
                             "    1   Arm ", "vertices 2-2\n"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\nin:\n" << run.out;

    EXPECT_EQ(run_quorv({"inspect", files.file("walk.vn3"), "--bones"}).out, "Hips\nArm\nSpine\n");
}

// Parsing is part of the test: nlohmann::json::parse throws on malformed text, so a stray line on
// standard output would fail it.
TEST(ToolsInspect, JsonReportsParseBackForBothKinds)
{
    Exported files;
    const auto mesh_run = run_quorv({"inspect", files.file("walk.vn3"), "--json"});
    ASSERT_EQ(mesh_run.status, 0) << mesh_run.err;
    const auto mesh = nlohmann::json::parse(mesh_run.out);
    EXPECT_EQ(mesh["schema"], "quorv-inspect/1");
    EXPECT_EQ(mesh["type"], "mesh");
    EXPECT_EQ(mesh["bytes"], 373);
    const auto& first = mesh["meshes"][0];
    EXPECT_EQ(first["vertices"], 3);
    EXPECT_EQ(first["triangles"], 1);
    EXPECT_EQ(first["index_form"], "plain");
    EXPECT_EQ(first["bones"][1]["name"], "Arm");
    // The parent is a bone index, not a name: 0 is Hips.
    EXPECT_EQ(first["bones"][1]["parent"], 0);
    // The box minimum is (1, 2, 3), so component i is 1 + i. It is compared with a tolerance
    // because the values are floating point.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(double(first["bind_box"]["min"][i]), 1.0 + i, 1e-5);
    EXPECT_TRUE(mesh["problems"].empty());

    const auto anim_run = run_quorv({"inspect", files.file("walk.vna"), "--json"});
    ASSERT_EQ(anim_run.status, 0) << anim_run.err;
    const auto animation = nlohmann::json::parse(anim_run.out);
    EXPECT_EQ(animation["type"], "animation");
    const auto& tree = animation["trees"][0];
    // Key counts in bone order: Hips, Arm, Spine.
    std::vector<int> keys;
    for (const auto& bone : tree["bones"])
        keys.push_back(bone["keys"]);
    // Hips has keys at 0, 800, 1600, 2400, 4000 and 4800 ticks; Arm only the ends.
    EXPECT_EQ(keys, (std::vector<int>{6, 2, 4}));
    // 166 + 166 + 166 + 333 + 166 + 33 milliseconds, truncated per key; one-shot without the last step.
    EXPECT_EQ(tree["duration_ms"]["looping"], 1030);
    // The first five steps give 997, not 1000: 800 ticks at 4800 a second are 166.67 ms, cut to
    // 166 four times, and 1600 ticks are cut to 333. The looping length adds the closing 33 ms
    // step, for 1030.
    EXPECT_EQ(tree["duration_ms"]["one_shot"], 997);
}

// A misfit is charged to the animation file: the mesh file keeps its "ok" line, and the status is
// 4 for the whole run.
TEST(ToolsCheck, PassesAnExportedPairAndNamesTheTreeThatDoesNotFit)
{
    Exported files;
    const auto fine = run_quorv({"check", files.file("walk.vn3"), files.file("walk.vna")});
    EXPECT_EQ(fine.status, 0) << fine.out << fine.err;
    EXPECT_EQ(fine.out, files.file("walk.vn3") + ": ok\n" + files.file("walk.vna") + ": ok\n");

    const auto misfit = run_quorv({"check", files.file("walk.vn3"), files.file("one.vna")});
    EXPECT_EQ(misfit.status, 4);
    EXPECT_EQ(misfit.out, files.file("walk.vn3") + ": ok\n" + files.file("one.vna") + ": does not fit " +
                              files.file("walk.vn3") +
                              ": tree 0 (mesh 0): 1 bones here, 3 in the mesh file\n");

    // Tree k pairs with the k-th mesh that has a bone tree.
    EXPECT_EQ(run_quorv({"check", files.file("three.vn3"), files.file("three.vna")}).status, 0);
    // The number of trees is at odds here, one against three, so the message is about the count
    // and not about the bones of any one tree.
    const auto count = run_quorv({"check", files.file("three.vn3"), files.file("walk.vna")});
    EXPECT_NE(count.out.find("walk.vna: does not fit " + files.file("three.vn3") +
                             ": 1 bone trees here, 3 meshes with a bone tree in the mesh file\n"),
              std::string::npos)
        << count.out;

    // The same misfit as above, in JSON. The run exits with 4 and still prints a whole report,
    // whose own status field repeats that number.
    const auto json = nlohmann::json::parse(
        run_quorv({"check", files.file("walk.vn3"), files.file("one.vna"), "--json"}).out);
    EXPECT_EQ(json["schema"], "quorv-check/1");
    EXPECT_EQ(json["status"], 4);
    EXPECT_EQ(json["files"][1]["status"], "problems");
    EXPECT_EQ(json["files"][1]["paired_with"], files.file("walk.vn3"));
}

TEST(ToolsCheck, ADamagedCountIsOneLineWithItsOffsetAndChunk)
{
    Exported files;
    std::string bytes = read_file(files.file("walk.vn3"));
    // The count is stored low byte first, so changing this one byte turns 3 into 4. The 48 bytes
    // after it still hold three records of 16, where four would need 64; the file's length does
    // not change.
    bytes[24] = 4; // the position count: chunk 0, chunk 1 at 8, chunk 2 at 16, its count at 24
    const std::string damaged = files.file("damaged.vn3");
    write_file(damaged, bytes);
    const std::string finding = "offset 24 (0x18), chunk 2: positions: count 4 does not match the 48 bytes "
                                "after it (16 bytes a record)";

    const auto check = run_quorv({"check", damaged});
    EXPECT_EQ(check.status, 4);
    // Compared whole, so a second finding caused by the first would fail the test.
    EXPECT_EQ(check.out, damaged + ": " + finding + "\n")
        << "one fault, one line: nothing that follows from it";

    // inspect reports the same finding with the same status, but on standard error and behind the
    // "quorv: error: " prefix, where check prints it on standard output.
    const auto inspect = run_quorv({"inspect", damaged});
    EXPECT_EQ(inspect.status, 4);
    EXPECT_NE(inspect.err.find("quorv: error: " + damaged + ": " + finding + "\n"), std::string::npos)
        << inspect.err;
}

// The tools' bad inputs, worded as export words a scene it cannot read: the file first, then
// what is wrong in our words, one line; the status; and what standard output must not claim.
TEST(ToolsBadInputs, EachIsOneLineNamingTheFileFirst)
{
    Exported files;
    // An animation file's bytes under a mesh file's name: the tools must go by what is inside, not
    // by the extension.
    const std::string disguised = files.file("disguised.vn3");
    write_file(disguised, read_file(files.file("walk.vna")));
    const std::string text = files.file("notes.txt");
    write_file(text, "not a chunk file\n");
    const std::string empty = files.file("empty.vn3");
    write_file(empty, "");
    const std::string missing = files.file("missing.vn3"), walk = files.file("walk.vn3"),
                      anim = files.file("walk.vna"), folder = files.folder.path();
    // One run and what it must give. In the table below, status 2 goes with an input that cannot
    // be used and status 1 with arguments that are refused.
    struct Case
    {
        // The command comes first. At least two entries are needed, because the trace message
        // below reads the first two.
        std::vector<std::string> arguments;
        int status;
        std::string first_error; // after "quorv: error: "
        std::string out_lacks;   // what standard output must not say ("" for nothing to check)
    };
    // Where check gets a bad mesh file together with a good animation file, the last column makes
    // sure the animation file is not called ok, since it was never fitted to a mesh.
    const Case cases[] = {
        {{"check", missing}, 2, missing + ": no such file", ": ok"},
        {{"inspect", missing}, 2, missing + ": no such file", ""},
        {{"diff", missing, walk}, 2, missing + ": no such file", ""},
        {{"preview", missing, "-o", files.file("s.png")}, 2, missing + ": no such file", ""},
        {{"view", missing, "-o", files.file("p.html")}, 2, missing + ": no such file", ""},
        {{"inspect", folder}, 2, folder + ": is a folder, not a file", ""},
        {{"inspect", empty}, 2, empty + ": the file is empty", ""},
        {{"inspect", text}, 2, text + ": neither a mesh file (.vn3) nor an animation file (.vna)", ""},
        {{"check", disguised, anim},
         2,
         disguised + ": not a mesh file (an animation file inside)",
         anim + ": ok"},
        {{"check", missing, anim}, 2, missing + ": no such file", anim + ": ok"},
        {{"diff", walk, anim},
         2,
         anim + ": an animation file, and " + walk +
             " a mesh file: diff compares two mesh files or two "
             "animation files",
         ""},
        {{"preview", anim, "-o", files.file("s.png")},
         2,
         anim + ": not a mesh file (an animation file inside)",
         ""},
        {{"preview", walk, "-o", files.file("s.jpg")},
         1,
         files.file("s.jpg") + ": the output is named .png (the sheet is a PNG picture)",
         ""},
        {{"view", walk, "-o", files.file("p.htm")},
         1,
         files.file("p.htm") + ": the output is named .html (the page is an HTML file)",
         ""},
        {{"info", walk},
         2,
         walk + ": a mesh file written for the engine, not a scene (quorv inspect " + walk +
             " shows what it holds)",
         ""},
        {{"export", anim, "-o", files.file("x.vn3")},
         2,
         anim + ": an animation file written for the engine, not a scene (quorv inspect " + anim +
             " shows what it holds)",
         ""},
        {{"info", quorv_test::cli_scene("one-bone.json"), "--json", "--brief"},
         1,
         "info: --json and --brief ask for different reports (the JSON report is the whole report); give one",
         ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
        const auto run = run_quorv(c.arguments);
        EXPECT_EQ(run.status, c.status) << run.err;
        // Compares standard error up to its first newline. If there is none, find gives npos and
        // substr takes the whole text.
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "quorv: error: " + c.first_error);
        // The guard is needed because searching for an empty string succeeds at position 0, so the
        // expectation inside would fail for every case with nothing to check.
        if (!c.out_lacks.empty())
        {
            EXPECT_EQ(run.out.find(c.out_lacks), std::string::npos) << run.out;
        }
    }
    // Nothing is written under a name that was refused.
    EXPECT_FALSE(std::filesystem::exists(files.file("s.jpg")));
    EXPECT_FALSE(std::filesystem::exists(files.file("p.htm")));
}

// The animation file is still read in full when its mesh file is missing, but it gets a third
// result, neither ok nor a problem: "unfitted" in JSON. The status is 2, from the missing mesh
// file.
TEST(ToolsCheck, AnAnimationWhoseMeshCouldNotBeReadIsNotCalledOk)
{
    Exported files;
    const std::string missing = files.file("missing.vn3"), anim = files.file("walk.vna");
    const auto run = run_quorv({"check", missing, anim});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out,
              anim + ": read whole, but not fitted to a mesh file (" + missing + " could not be read)\n");
    const auto json = nlohmann::json::parse(run_quorv({"check", missing, anim, "--json"}).out);
    // Entry 1, because the missing mesh file keeps its place as entry 0.
    EXPECT_EQ(json["files"][1]["status"], "unfitted");
    // Without a mesh file given at all, the animation file alone is checked, and ok.
    EXPECT_EQ(run_quorv({"check", anim, files.file("missing.vna")}).out.find(anim + ": ok\n"), 0u);
}

// The sample character's fifteen bones: the numbers keep one width, so the depth indents and
// the vertex column stay in line past bone 9.
TEST(ToolsInspect, TheBoneTableStaysAlignedPastBoneNine)
{
    // The three-bone files of the other tests cannot show this: it takes a bone number of two
    // digits.
    quorv_test::TempDir dir;
    const std::string mesh = dir.file("walker.vn3");
    const auto exported = run_quorv(
        {"export", std::string(QUORV_SOURCE_DIR) + "/examples/walker.glb", "-o", mesh, "--type", "mesh"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    const auto run = run_quorv({"inspect", mesh});
    ASSERT_EQ(run.status, 0) << run.err;
    // Five spaces before the 0, against four before the 14: single digits are padded to the width
    // of the widest number.
    EXPECT_NE(run.out.find("\n     0 Hips "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\n    14 "), std::string::npos) << run.out;
    std::set<size_t> columns; // where each row's vertex column starts
    std::istringstream lines(run.out);
    // Picks out the rows of the bone table: five leading spaces for bones 0 to 9, four and a 1 for
    // bones 10 to 14. A row says either "vertices " or "no vertices", and npos is the largest
    // size_t, so min keeps whichever was found. A row with neither would put npos in the set and
    // fail the count below.
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("     ", 0) == 0 || (line.size() > 6 && line.rfind("    1", 0) == 0))
            columns.insert(std::min(line.find("vertices "), line.find("no vertices")));
    EXPECT_EQ(columns.size(), 1u) << run.out;
}

// The byte offset of a key's field in an animation file, found by the reader itself.
std::size_t key_field_offset(const std::string& bytes, int bone, int key, std::size_t field)
{
    // A key record is 36 bytes: the rotation is at 4, the translation at 20 and a copy of the
    // rotation's x at 32. For bone 2, key 1, field 24 the result is the bone's offset + 20 + 36 +
    // 24, or 80 bytes past the bone's start.
    AnimFile file;
    EXPECT_EQ(file.read(bytes.data(), std::uint32_t(bytes.size())), AnimFile::read_whole);
    // The bone's chunk 8 header, then its chunk 7 header and count, then the records.
    return file.bone(bone).offset + 8 + 8 + 4 + 36 * std::size_t(key) + field;
}

// Adds to a float in place, so the file keeps its length. The bytes are copied out and back
// because the offset need not be aligned for a float. The caller must leave four bytes from that
// offset on.
void add_to_float(std::string& bytes, std::size_t at, float delta)
{
    float value;
    std::memcpy(&value, bytes.data() + at, 4);
    value += delta;
    std::memcpy(bytes.data() + at, &value, 4);
}

TEST(ToolsDiff, NamesTheBoneKeyAndFieldOfAChangedKey)
{
    Exported files;
    std::string bytes = read_file(files.file("walk.vna"));
    add_to_float(bytes, key_field_offset(bytes, 2, 1, 24), 0.25f); // Spine, key 1, translation y
    const std::string changed = files.file("changed.vna");
    write_file(changed, bytes);

    // The mesh file supplies the bone's name. The JSON run below goes without --mesh, so its place
    // reads "bone 2" with no name.
    const auto named = run_quorv({"diff", files.file("walk.vna"), changed, "--mesh", files.file("walk.vn3")});
    EXPECT_EQ(named.status, 4) << named.err;
    EXPECT_NE(named.out.find(
                  "differ in 1 place (tolerance 0):\n  tree 0, bone 2 \"Spine\", key 1, translation.y: "),
              std::string::npos)
        << named.out;

    const auto json =
        nlohmann::json::parse(run_quorv({"diff", files.file("walk.vna"), changed, "--json"}).out);
    EXPECT_EQ(json["schema"], "quorv-diff/1");
    EXPECT_EQ(json["equal"], false);
    EXPECT_EQ(json["differences"][0]["place"], "tree 0, bone 2, key 1, translation.y");
    // a is the value from the first file and b the one from the second, so the difference carries
    // the sign of the change.
    EXPECT_NEAR(double(json["differences"][0]["b"]) - double(json["differences"][0]["a"]), 0.25, 1e-6);

    // The change of 0.25 lies within a tolerance of 0.3, so the same two files now count as equal.
    EXPECT_EQ(run_quorv({"diff", files.file("walk.vna"), changed, "--tolerance", "0.3"}).status, 0);
    EXPECT_EQ(run_quorv({"diff", files.file("walk.vn3"), files.file("walk.vn3")}).status, 0);
}

// A quaternion and its negative describe one rotation, so a file with all four components negated
// must compare equal. Changing the sign of the last component alone gives the inverse rotation,
// which must still be reported.
TEST(ToolsDiff, QuaternionsEqualUpToSignAreTheSameRotation)
{
    Exported files;
    const std::string original = read_file(files.file("walk.vna"));
    std::string negated = original, half_negated = original;
    // Bone 0, key 3; the rotation is four floats starting at byte 4 of the record.
    const std::size_t rotation = key_field_offset(original, 0, 3, 4);
    for (std::size_t i = 0; i < 4; ++i)
    {
        // Floats are stored low byte first, so the sign is the top bit of the fourth byte, and the
        // XOR flips it without touching the magnitude.
        negated[rotation + 4 * i + 3] ^= char(0x80); // the sign bit of each component
        if (i == 3)
            half_negated[rotation + 4 * i + 3] ^= char(0x80);
    }
    // 28 is the rotation's 16 bytes plus the translation's 12. The copy has to change sign along
    // with x, or the two would disagree. The other file leaves x alone, so its copy stays as it
    // is.
    negated[rotation + 28 + 3] ^= char(0x80); // the copy of x after the translation
    write_file(files.file("negated.vna"), negated);
    write_file(files.file("half.vna"), half_negated);

    const auto same = run_quorv({"diff", files.file("walk.vna"), files.file("negated.vna")});
    EXPECT_EQ(same.status, 0) << same.out;
    const auto differs = run_quorv({"diff", files.file("walk.vna"), files.file("half.vna")});
    EXPECT_EQ(differs.status, 4);
    EXPECT_NE(differs.out.find("tree 0, bone 0, key 3, rotation: ("), std::string::npos) << differs.out;
}

TEST(ToolsCheck, TheToolsWriteNoSettingsFileAndNoLog)
{
    Exported files;
    quorv_test::TempDir here;
    quorv_test::RunOptions options;
    // The tools run in an empty folder apart from their inputs, so whatever they drop in the
    // working directory shows up in the listing at the end.
    options.cwd = here.path();
    const std::string mesh = files.file("walk.vn3"), animation = files.file("walk.vna");
    EXPECT_EQ(run_quorv({"inspect", mesh}, options).status, 0);
    EXPECT_EQ(run_quorv({"check", mesh, animation}, options).status, 0);
    EXPECT_EQ(run_quorv({"diff", animation, animation}, options).status, 0);
    // The output path is relative on purpose: finding sheet.png in the listing also proves that
    // the runs took place in that folder.
    EXPECT_EQ(run_quorv({"preview", mesh, "--animation", animation, "-o", "sheet.png"}, options).status, 0);
    EXPECT_EQ(quorv_test::folder_entries(here.path()), std::vector<std::string>{"sheet.png"});
}

TEST(ToolsInspect, NamesFromTheFileAreShownSafely)
{
    quorv_test::TempDir folder;
    // A hex escape in a C++ literal goes on for as long as hex digits follow; the "[" and "l"
    // after these escapes end them. Another letter there, such as "a", would be swallowed.
    const std::string name = "\x1b[31m\xc3\x96l\xff"; // an escape sequence, valid UTF-8 "Öl", a stray byte
    const std::string path = folder.file("names.vn3");
    // Put together chunk by chunk: chunk 0 holds an empty chunk 1 and a chunk 6 with a single
    // bone.
    write_file(path,
               tools_test::parent(
                   0, {tools_test::parent(1, {}),
                       tools_test::parent(6, {tools_test::bone_data(0, 0, name, {0, 0, 0, 1}, {0, 0, 0})})}));
    const auto text = run_quorv({"inspect", path, "--bones"});
    EXPECT_EQ(text.status, 0) << text.err;
    // In text, the escape byte and the stray byte are spelled out as \x and two capital hex
    // digits, so a terminal does not act on them, while the valid UTF-8 letter is kept.
    EXPECT_EQ(text.out, "\\x1B[31m\xc3\x96l\\xFF\n");
    // JSON can carry the escape byte as an escape of its own, which parses back to the same byte.
    // A byte that is not valid UTF-8 has no place in JSON text and is replaced.
    const auto json = nlohmann::json::parse(run_quorv({"inspect", path, "--json"}).out);
    EXPECT_EQ(json["meshes"][0]["bones"][0]["name"], "\x1b[31m\xc3\x96l\xef\xbf\xbd")
        << "U+FFFD for the stray byte";
}

TEST(ToolsHelp, EachToolHasItsUsage)
{
    for (const char* tool : {"inspect", "check", "diff", "preview"})
    {
        const auto run = run_quorv({"help", tool});
        EXPECT_EQ(run.status, 0) << tool;
        // rfind from position 0 tests whether the help begins with the tool's usage line.
        EXPECT_EQ(run.out.rfind(std::string("usage: quorv ") + tool, 0), 0u) << run.out;
        EXPECT_EQ(run_quorv({tool, "--help"}).out, run.out);
    }
    // None of these runs names a file that exists. A missing input gives status 2, so a 1 shows
    // that the arguments are judged before any file is opened.
    EXPECT_EQ(run_quorv({"diff", "a.vn3"}).status, 1);
    EXPECT_EQ(run_quorv({"preview", "a.vn3"}).status, 1) << "no -o";
    EXPECT_EQ(run_quorv({"preview", "a.vn3", "-o", "x.png", "--size", "12x12"}).status, 1);
}

} // namespace
