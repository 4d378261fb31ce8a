// --skeleton CHARACTER: an animation-only file exported onto a character's bone tree, by the
// built quorv. The character is a small glTF with a skinned triangle on Hips > HeroHead
// (characterfiles.h); the motion files are glTF files with the same nodes and a clip, no mesh,
// written here.
#include "characterfiles.h"
#include "host/tools/writtenfile.h"
#include "runquorv.h"
#include "support/tempdir.h"
#include "vornak/animfile.h"
#include "vornak/animobj.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using quorv_test::run_quorv;

namespace
{

// A motion file without a mesh: `nodes` (JSON) whose node 0 is turned a quarter about Y over
// the clip's second, and the other nodes left at rest.
std::string motion_gltf(const std::string& nodes)
{
    // The qualifier matters: without it this function's own name would be looked up here too, and
    // the shared helper takes a second argument, the list of node indices to turn. With {0} only
    // the first node moves, so a node list passed in has to put the root first.
    return cli_test::motion_gltf(nodes, {0});
}

// Node 0 is Hips and its child, index 1, is HeroHead: the same names on the same path as the
// character's two bones, so both match. The first entry is the one that gets the turn.
const char* const same_nodes = R"({"name": "Hips", "translation": [0, 1, 0], "children": [1]},
    {"name": "HeroHead", "translation": [0, 0.5, 0]})";

// The inputs nearly every command here needs: a character and a motion, written by the constructor
// into a folder of the object's own. Outputs go in the same folder, so tests share no files.
struct Files
{
    // Declared before the paths because the constructor writes through it; the strings below name
    // files inside this folder.
    quorv_test::TempDir dir;
    std::string character, motion;

    explicit Files(const std::string& motion_nodes = same_nodes)
    {
        // The empty last argument means no second skeleton. The call also writes characters.bin,
        // the buffer that the dependency file lists later.
        character = cli_test::write_characters(dir, "Hips", "");
        motion = dir.file("walk.gltf");
        quorv_test::write_file(motion, motion_gltf(motion_nodes));
    }
};

TEST(CliMotions, TheMotionOnTheCharactersSkeletonFitsItsMeshFile)
{
    Files files;
    // The plain export comes first and leaves the mesh in hero.vn3. The next run is given the same
    // -o yet must write hero.vna, so the mesh is still there for the check of the pair.
    const auto mesh = run_quorv({"export", files.character, "-o", files.dir.file("hero.vn3")});
    ASSERT_EQ(mesh.status, 0) << mesh.err;
    // With --skeleton the export is of the animation, whatever -o's extension.
    const auto run =
        run_quorv({"export", files.motion, "--skeleton", files.character, "-o", files.dir.file("hero.vn3")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "quorv: note: " + files.motion + ": on " + files.character +
                           "'s skeleton: 2 of 2 bones matched by name\n");
    // rfind with position 0 tests for a prefix: the path is pinned, while the size and counts
    // after the bracket are free to change.
    EXPECT_EQ(run.out.rfind("wrote " + files.dir.file("hero.vna") + " (", 0), 0u) << run.out;
    const auto check = run_quorv({"check", files.dir.file("hero.vn3"), files.dir.file("hero.vna")});
    EXPECT_EQ(check.status, 0) << check.out;

    const WrittenFile animation = load_written_file(files.dir.file("hero.vna"));
    ASSERT_TRUE(animation.animation);
    ASSERT_EQ(animation.animation->tree_count(), 1);
    const AnimObj& hips = *animation.animation->tree(0).engine;
    // Both ends of the second carry a key: 30 intervals make 31 keys, at indices 0 to 30, so the
    // turn is complete at index 30.
    ASSERT_EQ(hips.keys().count(), 31) << "the motion's second at 30 keys a second";
    // A quarter turn about the source's Y, which the host presents as Z.
    const AnimKey& last = hips.keys().at(30);
    // A turn of 90 degrees has a half angle of 45, whose sine and cosine are both 0.70710678: the
    // sine on Z, the cosine in the last component. The absolute values are taken because a
    // quaternion and its negation are the same rotation.
    EXPECT_NEAR(std::fabs(last.rotation[2]), 0.70710678f, 1e-5f);
    EXPECT_NEAR(std::fabs(last.rotation[3]), 0.70710678f, 1e-5f);
}

TEST(CliMotions, ListOutputsAndTheDependencyFileNameBothFiles)
{
    Files files;
    const std::string out = files.dir.file("hero.vna");
    const auto listed =
        run_quorv({"export", files.motion, "--skeleton", files.character, "-o", out, "--list-outputs"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, out + "\n");
    // This has to be read before the real export below, which writes to the same path.
    EXPECT_TRUE(quorv_test::read_file(out).empty()) << "nothing written";

    const std::string depfile = files.dir.file("hero.d");
    const auto run =
        run_quorv({"export", files.motion, "--skeleton", files.character, "-o", out, "--depfile", depfile});
    ASSERT_EQ(run.status, 0) << run.err;
    // The order is fixed: the motion, the character, then the buffer the character refers to. The
    // whole text is compared, so an input added or dropped fails the test.
    EXPECT_EQ(quorv_test::read_file(depfile), out + ": " + files.motion + " " + files.character + " " +
                                                  files.dir.file("characters.bin") + "\n");

    const std::string map = files.dir.file("map.json");
    // The map sends Hips to its own name, so the match stays as it was and the only expected
    // difference is the map's path at the end of the dependency line.
    quorv_test::write_file(map, R"({"Hips": "Hips"})");
    const auto mapped = run_quorv({"export", files.motion, "--skeleton", files.character, "-o", out,
                                   "--depfile", depfile, "--bone-map", map});
    ASSERT_EQ(mapped.status, 0) << mapped.err;
    EXPECT_EQ(quorv_test::read_file(depfile), out + ": " + files.motion + " " + files.character + " " +
                                                  files.dir.file("characters.bin") + " " + map + "\n");
}

TEST(CliMotions, ABatchPutsEveryMotionOnOneCharacter)
{
    Files files;
    const std::string run_file = files.dir.file("run.gltf");
    // A copy under another name is enough, since each output takes its name from its motion file.
    quorv_test::write_file(run_file, quorv_test::read_file(files.motion));
    const std::string out = files.dir.file("out");
    std::filesystem::create_directory(out);
    const auto run = run_quorv({"export", files.motion, run_file, "--skeleton", files.character, "-d", out});
    ASSERT_EQ(run.status, 0) << run.err;
    // The expected list is in name order, run before walk, though walk came first on the command
    // line. Comparing the whole folder also shows that no file was written for the character.
    EXPECT_EQ(quorv_test::folder_entries(out), (std::vector<std::string>{"run.vna", "walk.vna"}));
}

TEST(CliMotions, InfoReportsTheMatch)
{
    Files files;
    const auto run = run_quorv({"info", files.motion, "--skeleton", files.character});
    ASSERT_EQ(run.status, 0) << run.err;
    // The same match sentence as the export's note, but on standard output, indented, and without
    // the "quorv: note:" prefix.
    EXPECT_NE(run.out.find("  on " + files.character + "'s skeleton: 2 of 2 bones matched by name\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("export: Hero (mesh and animation)"), std::string::npos) << run.out;
}

TEST(CliMotions, OptionsThatDoNotFitAreUsageErrors)
{
    Files files;
    const std::string out = files.dir.file("hero.vna");
    // The words are appended to an otherwise complete export command. Neither map.json nor
    // hero.json is written in this test, so those two refusals have to come from the arguments
    // alone, not from opening the files.
    const struct
    {
        std::vector<std::string> words;
        std::string message;
    } cases[] = {
        {{"--skeleton", files.character, "--type", "mesh"},
         "--skeleton: puts the scene's motion on CHARACTER's skeleton, so it writes the animation file only; "
         "export CHARACTER itself for the mesh file (--type mesh)"},
        {{"--skeleton", files.character, "--type", "both"},
         "--skeleton: puts the scene's motion on CHARACTER's skeleton, so it writes the animation file only; "
         "export CHARACTER itself for the mesh file (--type mesh)"},
        {{"--allow-missing-bones"},
         "--allow-missing-bones: applies to --skeleton CHARACTER, which was not given"},
        {{"--strict-bones"}, "--strict-bones: applies to --skeleton CHARACTER, which was not given"},
        {{"--bone-map", files.dir.file("map.json")},
         "--bone-map: applies to --skeleton CHARACTER, which was not given"},
        {{"--skeleton", files.dir.file("hero.json")},
         "--skeleton " + files.dir.file("hero.json") +
             ": a JSON scene cannot lend its skeleton (its bones are matched by name to an imported file's); "
             "give a glTF, FBX or COLLADA character"},
    };
    for (const auto& c : cases)
    {
        std::vector<std::string> arguments{"export", files.motion, "-o", out};
        arguments.insert(arguments.end(), c.words.begin(), c.words.end());
        const auto run = run_quorv(arguments);
        // Usage errors exit with 1; motions refused for their bones, in the tests below, exit with
        // 2.
        EXPECT_EQ(run.status, 1) << c.message;
        // Equality, not a search: the error must be the only thing printed.
        EXPECT_EQ(run.err, "quorv: error: " + c.message + "\n");
    }
}

TEST(CliMotions, AMissingBoneIsKeptAtBindOrRefusedWithStrictBones)
{
    // The motion calls the head "Head": the character's HeroHead has no motion.
    Files files(R"({"name": "Hips", "translation": [0, 1, 0], "children": [1]},
    {"name": "Head", "translation": [0, 0.6, 0]})");
    const std::string out = files.dir.file("hero.vna");
    // The strict run goes first, while no hero.vna exists; after the successful run the check that
    // nothing was written would find that run's file.
    const auto refused =
        run_quorv({"export", files.motion, "--skeleton", files.character, "-o", out, "--strict-bones"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err,
              "quorv: error: " + files.motion + ": 1 bone of " + files.character +
                  "'s skeleton not found by name along the path from its root: HeroHead "
                  "(--strict-bones refuses any difference; without it missing bones are kept at bind and "
                  "extra motion is left out)\n");
    EXPECT_TRUE(quorv_test::read_file(out).empty()) << "nothing written";

    const auto kept = run_quorv({"export", files.motion, "--skeleton", files.character, "-o", out});
    ASSERT_EQ(kept.status, 0) << kept.err;
    // Hips matches and HeroHead does not, so 1 of 2 is exactly half, and that is still accepted.
    // The motion's own Head, which the character lacks, gets no line.
    EXPECT_EQ(kept.err,
              "quorv: note: " + files.motion + ": on " + files.character +
                  "'s skeleton: 1 of 2 bones matched by name\n"
                  "quorv: warning: " +
                  files.motion + ": 1 bone of " + files.character +
                  "'s skeleton not found by name along the path from its root: HeroHead: kept at bind\n");
    // --allow-missing-bones asks for what is now the default, and changes nothing.
    const std::string bytes = quorv_test::read_file(out);
    // This overwrites the same output, which is why its bytes were read beforehand.
    const auto allowed = run_quorv(
        {"export", files.motion, "--skeleton", files.character, "-o", out, "--allow-missing-bones"});
    ASSERT_EQ(allowed.status, 0) << allowed.err;
    EXPECT_EQ(allowed.err, kept.err);
    EXPECT_EQ(quorv_test::read_file(out), bytes);
    const WrittenFile animation = load_written_file(out);
    ASSERT_TRUE(animation.animation);
    const AnimObj* head = nullptr;
    // Depth first, Hips is index 0 and HeroHead index 1, so the lambda keeps the second bone and
    // passes its earlier value through for the others. The pointer refers into `animation`, which
    // must stay alive while it is used.
    visit_depth_first(animation.animation->tree(0).engine,
                      [&](const AnimObj* bone, int index) { head = index == 1 ? bone : head; });
    ASSERT_NE(head, nullptr);
    // At bind: every key is the identity against the bind pose.
    ASSERT_GT(head->keys().count(), 0);
    // Every key is checked, since a bone at bind must not move at any moment of the clip, not just
    // at its end.
    for (int k = 0; k < head->keys().count(); ++k)
    {
        const AnimKey& key = head->keys().at(k);
        // For a unit quaternion, a last component of 1 or -1 leaves nothing for the other three:
        // no rotation.
        EXPECT_NEAR(std::fabs(key.rotation[3]), 1.0f, 1e-6f) << k;
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(key.translation[i], 0.0f, 1e-6f) << k;
    }
}

// The character has 2 + 3 = 5 bones and the motion names 2 of them. Counted together that would be
// 40 percent, under half, yet the export must succeed because the three misses belong to a
// skeleton of their own.
TEST(CliMotions, ASecondSkeletonTheMotionLacksIsMissingBoneForBone)
{
    Files files;
    // Written into the same folder, which replaces characters.bin, so from here on only `both` is
    // used as the character.
    const std::string both = cli_test::write_characters(files.dir, "Hips", "Horse Root");
    const std::string out = files.dir.file("hero.vna");
    const auto refused = run_quorv({"export", files.motion, "--skeleton", both, "-o", out, "--strict-bones"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find(
                  "3 bones of " + both +
                  "'s skeleton not found by name along the path from its root: Horse Root, Spine, Head"),
              std::string::npos)
        << refused.err;
    // The second skeleton is another figure, not a poor match: kept at bind, not counted
    // against the half of the bones that must match.
    const auto kept = run_quorv({"export", files.motion, "--skeleton", both, "-o", out});
    ASSERT_EQ(kept.status, 0) << kept.err;
    EXPECT_NE(kept.err.find("quorv: warning: " + files.motion + ": 3 bones of " + both +
                            "'s skeleton not found by name along the path from its root: Horse Root, Spine, "
                            "Head: kept at bind\n"),
              std::string::npos)
        << kept.err;
    // The export above wrote an animation per skeleton; this one, without --skeleton, writes the
    // meshes under the same stem so the two can be paired.
    const auto meshes = run_quorv({"export", both, "-o", files.dir.file("hero.vn3")});
    ASSERT_EQ(meshes.status, 0) << meshes.err;
    // Root names as they appear in file names: the space in "Horse Root" becomes an underscore.
    for (const char* root : {"Hips", "Horse_Root"})
    {
        // The pair without any motion has to fit as well: bones kept at bind must still be present
        // in the animation's tree.
        const auto check = run_quorv({"check", files.dir.file(std::string("hero_") + root + ".vn3"),
                                      files.dir.file(std::string("hero_") + root + ".vna")});
        EXPECT_EQ(check.status, 0) << root << ": " << check.out;
    }
}

TEST(CliMotions, ANameTwiceUnderOneParentIsRefusedNamingIt)
{
    // Both children of Hips are called HeroHead, so the path from the root leads to two nodes and
    // neither can be chosen by name.
    Files files(R"({"name": "Hips", "translation": [0, 1, 0], "children": [1, 2]},
    {"name": "HeroHead", "translation": [0, 0.5, 0]}, {"name": "HeroHead"})");
    const auto run =
        run_quorv({"export", files.motion, "--skeleton", files.character, "-o", files.dir.file("hero.vna")});
    // Refused although --strict-bones is not given: unlike a missing bone, an ambiguous name has
    // no default to fall back on.
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "quorv: error: " + files.motion +
                  ": two nodes named 'HeroHead' under 'Hips': across two files a node is known by its "
                  "name alone (--skeleton); rename one of them\n");
}

} // namespace
