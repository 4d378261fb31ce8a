// Every clip of a scene, parts of a clip and both files in one run. The scene is a small glTF
// written here: one character of two joints (Hips, Head) and four clips turning Hips, of
// lengths 0.5, 1, 1.5 and 2 s, named so that their file names collide or need mending.
#include "host/tools/writtenfile.h"
#include "runquorv.h"
#include "support/headtriangle.h"
#include "support/rawbytes.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

using quorv_test::run_quorv;

namespace
{

const char* const kClipNames[] = {"Run", "run", "", "Jump Up"};
constexpr float kClipSeconds[] = {0.5f, 1.0f, 1.5f, 2.0f};

using quorv_test::append;

// Positions at 0, joints at 36, weights at 48, indices at 96, inverse binds at 104, the two
// rotations of every clip at 232, each clip's two key times at 264.
std::string clips_bin()
{
    std::string bin = quorv_test::head_triangle_bin({0, 1, 1});
    quorv_test::append_inverse_binds(bin, 0, {-1.0f, -1.5f});
    append<float>(bin, {0, 0, 0, 1, 0, 0, 0.70710678f, 0.70710678f});
    for (float seconds : kClipSeconds)
        append<float>(bin, {0, seconds});
    // The inverse binds of a second character's two joints, at 296.
    quorv_test::append_inverse_binds(bin, -2, {-1.0f, -1.5f});
    return bin;
}

// With `mount`, a second character beside the first (root "Tail"), on the same clips.
std::string clips_gltf(bool mount)
{
    std::string animations, times;
    for (size_t k = 0; k < 4; ++k)
    {
        const std::string seconds = std::to_string(kClipSeconds[k]);
        animations += std::string(k ? ",\n    " : "") + R"({"name": ")" + kClipNames[k] +
                      R"(", "channels": [{"sampler": 0, "target": {"node": 1, "path": "rotation"}}],
      "samplers": [{"input": )" +
                      std::to_string(6 + k) + R"(, "output": 5}]})";
        times += R"(,
    {"bufferView": 6, "byteOffset": )" +
                 std::to_string(8 * k) +
                 R"(, "componentType": 5126, "count": 2, "type": "SCALAR", "min": [0], "max": [)" + seconds +
                 "]}";
    }
    const std::string mount_nodes = mount ? R"(,
    {"name": "Mount", "mesh": 0, "skin": 1},
    {"name": "Tail", "translation": [2, 1, 0], "children": [5]},
    {"name": "TailTip", "translation": [0, 0.5, 0]})"
                                          : "";
    return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": )" +
           std::string(mount ? "[0, 1, 3, 4]" : "[0, 1]") + R"(}],
  "nodes": [{"name": "Hero", "mesh": 0, "skin": 0},
    {"name": "Hips", "translation": [0, 1, 0], "children": [2]},
    {"name": "Head", "translation": [0, 0.5, 0]})" +
           mount_nodes + R"(],
  "skins": [{"joints": [1, 2], "inverseBindMatrices": 4})" +
           std::string(mount ? R"(, {"joints": [4, 5], "inverseBindMatrices": 10})" : "") + R"(],
  "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "JOINTS_0": 1, "WEIGHTS_0": 2}, "indices": 3}]}],
  "animations": [)" +
           animations + R"(],
  "buffers": [{"byteLength": 424, "uri": "clips.bin"}],
  "bufferViews": [
    )" + std::string(quorv_test::kHeadTriangleViews) +
           R"(,
    {"buffer": 0, "byteOffset": 104, "byteLength": 128},
    {"buffer": 0, "byteOffset": 232, "byteLength": 32},
    {"buffer": 0, "byteOffset": 264, "byteLength": 32},
    {"buffer": 0, "byteOffset": 296, "byteLength": 128}],
  "accessors": [
    )" + std::string(quorv_test::kHeadTriangleAccessors) +
           R"(,
    {"bufferView": 4, "componentType": 5126, "count": 2, "type": "MAT4"},
    {"bufferView": 5, "componentType": 5126, "count": 2, "type": "VEC4"})" +
           times + R"(,
    {"bufferView": 7, "componentType": 5126, "count": 2, "type": "MAT4"}]})";
}

std::string write_clips(const quorv_test::TempDir& dir, bool mount = false)
{
    quorv_test::write_file(dir.file("clips.bin"), clips_bin());
    const std::string path = dir.file("clips.gltf");
    quorv_test::write_file(path, clips_gltf(mount));
    return path;
}

// The time of the root's last key as written: the exported range.
double clip_length(const std::string& path)
{
    const WrittenFile file = load_written_file(path);
    EXPECT_EQ(file.status, 0) << path;
    return key_span_seconds(*file.animation, 0);
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The files named in the "wrote FILE (...)" lines of a run.
std::vector<std::string> wrote(const std::string& out)
{
    std::vector<std::string> files;
    for (const std::string& line : lines_of(out))
        if (line.rfind("wrote ", 0) == 0)
            files.push_back(line.substr(6, line.find(" (") - 6));
    return files;
}

TEST(CliClips, AllClipsWriteAFileEachLastingAsLongAsItsClip)
{
    quorv_test::TempDir dir;
    const std::string scene = write_clips(dir);
    const auto run = run_quorv({"export", scene, "-o", dir.file("hero.vna"), "--clip", "all"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // "run" collides with "Run" where case is ignored; the unnamed clip is the third.
    const std::vector<std::string> files = {dir.file("hero_Run.vna"), dir.file("hero_run_2.vna"),
                                            dir.file("hero_clip2.vna"), dir.file("hero_Jump_Up.vna")};
    EXPECT_EQ(wrote(run.out), files);
    for (size_t k = 0; k < files.size(); ++k)
        EXPECT_NEAR(clip_length(files[k]), kClipSeconds[k], 1e-4) << files[k];
    EXPECT_EQ(quorv_test::folder_entries(dir.path()),
              (std::vector<std::string>{"clips.bin", "clips.gltf", "hero_Jump_Up.vna", "hero_Run.vna",
                                        "hero_clip2.vna", "hero_run_2.vna"}));
}

TEST(CliClips, TheClipWordsChooseTheClipsAndTheirFileNames)
{
    quorv_test::TempDir dir;
    const std::string scene = write_clips(dir);
    const struct
    {
        std::vector<std::string> words;
        std::vector<std::string> files;
    } cases[] = {
        {{}, {"o.vna"}}, // the first clip keeps the output's name
        {{"--clip", "run"}, {"o.vna"}},
        {{"--clip", "3"}, {"o.vna"}},
        {{"--clip", "index:1"}, {"o.vna"}},
        {{"--clip", "name:Jump Up"}, {"o.vna"}},
        // A wildcard names its files even when it matches one clip; letter case counts.
        {{"--clip", "J*"}, {"o_Jump_Up.vna"}},
        {{"--clip", "?un"}, {"o_Run.vna", "o_run_2.vna"}},
        // Several words: every clip once, in the file's order.
        {{"--clip", "Jump Up", "--clip", "0", "--clip", "Run"}, {"o_Run.vna", "o_Jump_Up.vna"}},
        {{"--clip", "all", "--clip", "2"}, {"o_Run.vna", "o_run_2.vna", "o_clip2.vna", "o_Jump_Up.vna"}},
    };
    for (const auto& c : cases)
    {
        std::vector<std::string> arguments = {"export", scene, "-o", "o.vna", "--list-outputs"};
        arguments.insert(arguments.end(), c.words.begin(), c.words.end());
        const auto run = run_quorv(arguments, {dir.path(), {}});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(lines_of(run.out), c.files) << (c.words.empty() ? "" : c.words.back());
    }
    // A word that chooses nothing is the user's mistake, naming the clips there are.
    for (const char* word : {"Walk", "X*", "index:4", "name:0"})
    {
        const auto run = run_quorv({"export", scene, "-o", "o.vna", "--clip", word}, {dir.path(), {}});
        EXPECT_EQ(run.status, 1) << word;
        EXPECT_NE(
            run.err.find("no clip '" + std::string(word) + "' (the clips are 'Run', 'run', '', 'Jump Up'"),
            std::string::npos)
            << run.err;
    }
    EXPECT_EQ(quorv_test::folder_entries(dir.path()), (std::vector<std::string>{"clips.bin", "clips.gltf"}));
}

TEST(CliClips, ListedOutputsAreWhatTheRunWrites)
{
    quorv_test::TempDir dir;
    const std::string scene = write_clips(dir);
    const std::vector<std::string> run_words = {"export", scene,  "-o",     dir.file("out/hero.vn3"),
                                                "--type", "both", "--clip", "?un"};
    std::vector<std::string> list_words = run_words;
    list_words.push_back("--list-outputs");
    // The folder need not exist to be listed, and listing makes nothing.
    const auto listed = run_quorv(list_words);
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(lines_of(listed.out),
              (std::vector<std::string>{dir.file("out/hero.vn3"), dir.file("out/hero_Run.vna"),
                                        dir.file("out/hero_run_2.vna")}));
    EXPECT_EQ(quorv_test::folder_entries(dir.path()), (std::vector<std::string>{"clips.bin", "clips.gltf"}));

    // What the run would refuse, the list refuses: the first clip is 0.5 s long.
    std::vector<std::string> refused = list_words;
    refused.insert(refused.end(), {"--range", "1", "2"});
    const auto past_the_end = run_quorv(refused);
    EXPECT_EQ(past_the_end.status, 1) << past_the_end.err;
    EXPECT_EQ(past_the_end.out, "");

    std::filesystem::create_directory(dir.file("out"));
    const auto run = run_quorv(run_words);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(wrote(run.out), lines_of(listed.out));
    EXPECT_EQ(quorv_test::folder_entries(dir.file("out")),
              (std::vector<std::string>{"hero.vn3", "hero_Run.vna", "hero_run_2.vna"}));
}

TEST(CliClips, SeveralSkeletonsAndSeveralClipsCombineTheirNames)
{
    quorv_test::TempDir dir;
    const std::string scene = write_clips(dir, true);
    const auto run = run_quorv({"export", scene, "-o", dir.file("o.vn3"), "--type", "both", "--clip", "J*"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(wrote(run.out),
              (std::vector<std::string>{dir.file("o_Hips.vn3"), dir.file("o_Hips_Jump_Up.vna"),
                                        dir.file("o_Tail.vn3"), dir.file("o_Tail_Jump_Up.vna")}));
    EXPECT_NEAR(clip_length(dir.file("o_Tail_Jump_Up.vna")), 2.0, 1e-4);
}

TEST(CliClips, BothTypesFromOneRunEqualTheTwoExports)
{
    quorv_test::TempDir dir;
    const std::string scene = write_clips(dir);
    const auto both =
        run_quorv({"export", scene, "-o", dir.file("both.vn3"), "--type", "both", "--clip", "1"});
    ASSERT_EQ(both.status, 0) << both.err;
    EXPECT_EQ(wrote(both.out), (std::vector<std::string>{dir.file("both.vn3"), dir.file("both.vna")}));
    for (const char* type : {"mesh", "animation"})
        ASSERT_EQ(
            run_quorv({"export", scene, "-o", dir.file("one.vn3"), "--type", type, "--clip", "1"}).status, 0);
    for (const char* ext : {".vn3", ".vna"})
        EXPECT_EQ(quorv_test::read_file(dir.file(std::string("both") + ext)),
                  quorv_test::read_file(dir.file(std::string("one") + ext)))
            << ext;
    // Both files are named by -o: an animation name would give the mesh a .vna.
    EXPECT_EQ(run_quorv({"export", scene, "-o", dir.file("x.vna"), "--type", "both"}).status, 1);
}

TEST(CliClips, ARangeExportsThatPartOfTheClip)
{
    quorv_test::TempDir dir;
    const std::string scene = write_clips(dir);
    const struct
    {
        std::vector<std::string> range;
        double seconds;
        int status;
    } cases[] = {
        {{"0.5", "1.5"}, 1.0, 0}, {{"15f", "45f"}, 1.0, 0}, // frames at 30 fps
        {{"0.5", "30f"}, 0.5, 0}, {{"1.5", "9"}, 0.5, 0},   // cut at the clip's end, with a warning
        {{"2", "3"}, 0, 1},                                 // starts at the clip's end
        {{"1", "1"}, 0, 1},       {{"-1", "1"}, 0, 1},      {{"1s", "2"}, 0, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.range[0] + " " + c.range[1]);
        const std::string out = dir.file("part.vna");
        const auto run =
            run_quorv({"export", scene, "-o", out, "--clip", "Jump Up", "--range", c.range[0], c.range[1]});
        ASSERT_EQ(run.status, c.status) << run.err;
        if (c.status != 0)
            continue;
        EXPECT_NEAR(clip_length(out), c.seconds, 1e-4);
        EXPECT_EQ(run.err.find("the range is cut there") != std::string::npos, c.range[1] == "9") << run.err;
    }

    // The part starts where the clip is at START: the root's first key is the full clip's key
    // at 1 s (the clip turns Hips linearly by 90 degrees over 2 s, so 45 degrees at 1 s).
    const auto whole = run_quorv({"export", scene, "-o", dir.file("whole.vna"), "--clip", "3"});
    ASSERT_EQ(whole.status, 0) << whole.err;
    ASSERT_EQ(
        run_quorv({"export", scene, "-o", dir.file("late.vna"), "--clip", "3", "--range", "1", "2"}).status,
        0);
    const WrittenFile full = load_written_file(dir.file("whole.vna"));
    const WrittenFile late = load_written_file(dir.file("late.vna"));
    const AnimFileKey& at_one = full.animation->key(full.animation->bone(0), 30);
    const AnimFileKey& first = late.animation->key(late.animation->bone(0), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(first.rotation[i], at_one.rotation[i], 1e-5) << i;
}

TEST(CliClips, WithoutClipANoteNamesTheOthers)
{
    quorv_test::TempDir dir;
    const std::string scene = write_clips(dir);
    const auto run = run_quorv({"export", scene, "-o", dir.file("hero.vna")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("clip 'Run' exported; 3 other clips"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("--clip all"), std::string::npos) << run.err;
    // A mesh export has no clip to choose.
    EXPECT_EQ(run_quorv({"export", scene, "-o", dir.file("hero.vn3")}).err, "");
}

} // namespace

// The three lengths said alike by export, its range warning, inspect and info; the engine's
// read from the written file, where they differ from the range (the wrap to the first key
// and the milliseconds truncated per key), so a length worked out from the range would show.
TEST(CliClips, OneClipLengthIsSaidOneWayWithTheEnginesFromTheFile)
{
    quorv_test::TempDir dir;
    const std::string scene = write_clips(dir);
    const std::string out = dir.file("part.vna");
    const auto run = run_quorv({"export", scene, "-o", out, "--clip", "Jump Up", "--range", "1.5", "9"});
    ASSERT_EQ(run.status, 0) << run.err;
    const WrittenFile file = load_written_file(out);
    ASSERT_EQ(file.status, 0);
    const int looping = file.animation->engine_duration(0, true);
    const int one_shot = file.animation->engine_duration(0, false);
    EXPECT_NE(looping, 500);
    EXPECT_NE(one_shot, 500);
    const std::string range = "exported as 15 steps of 1/30 s (0.5 s)";
    const std::string engine = "the engine plays it " + std::to_string(looping) + " ms looping, " +
                               std::to_string(one_shot) + " ms one-shot";
    EXPECT_NE(run.out.find("\n  clip 'Jump Up': 2 s in the source, " + range + "; " + engine + "\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.err.find("clip 'Jump Up' is 2 s in the source; the range is cut there, " + range + "\n"),
              std::string::npos)
        << run.err;

    const auto inspect = run_quorv({"inspect", out});
    EXPECT_NE(inspect.out.find("; keys over 15 steps of 1/30 s (0.5 s); " + engine + "\n"), std::string::npos)
        << inspect.out;
    const auto info = run_quorv({"info", scene, "--clip", "Jump Up", "--brief"});
    EXPECT_NE(
        info.out.find("export: clip 3 'Jump Up': 2 s in the source, exported as 60 steps of 1/30 s (2 s)"),
        std::string::npos)
        << info.out;
}

// A mesh file holds no motion: its export says nothing of a clip, not even a range cut short.
TEST(CliClips, AMeshExportSaysNothingOfTheClip)
{
    quorv_test::TempDir dir;
    const std::string scene = write_clips(dir);
    const auto run = run_quorv({"export", scene, "-o", dir.file("hero.vn3"), "--type", "mesh", "--clip",
                                "Jump Up", "--range", "1.5", "9"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.find("clip"), std::string::npos) << run.out;
}
