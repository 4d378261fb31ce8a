// --skeleton with files that name one rig otherwise: a namespace ("mixamorig:Hips"), a prefix
// every joint shares ("Character1_Hips"), names paired by --bone-map, and helper end nodes the
// character lacks. Each motion is a glTF file without a mesh, written here, that turns its root
// a quarter about Y over a second; on the character of characterfiles.h (Hips > HeroHead) its
// animation file must pass `quorv check` with the character's mesh file and hold that turn.
#include "characterfiles.h"
#include "host/tools/writtenfile.h"
#include "runquorv.h"
#include "support/tempdir.h"
#include "vornak/animfile.h"
#include "vornak/animobj.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using quorv_test::run_quorv;

namespace
{

// Hips > HeroHead as the motion names them.
std::string two_nodes(const std::string& hips, const std::string& head, const std::string& more = "")
{
    // Node 0 is the root and node 1 its child, so the indices in the motion's channels depend on
    // this order. A non-empty `more` becomes node 2: it must start with its own comma and hold one
    // node, since the root's children grow only from [1] to [1, 2].
    return R"({"name": ")" + hips + R"(", "translation": [0, 1, 0], "children": [1)" +
           (more.empty() ? "" : ", 2") + R"(]},
    {"name": ")" +
           head + R"(", "translation": [0, 0.5, 0]})" + more;
}

// The root's keys at four times of the clip: the motion's quarter turn about its Y (the host's
// Z), a k-th of it at key 30 k.
void expect_the_motions_turn(const std::string& animation_file)
{
    // The assertions below return from this helper alone, so a failure is recorded but the calling
    // test goes on. They come before each dereference: a file that holds no animation stops here.
    const WrittenFile animation = load_written_file(animation_file);
    ASSERT_TRUE(animation.animation);
    ASSERT_EQ(animation.animation->tree_count(), 1);
    const AnimObj& hips = *animation.animation->tree(0).engine;
    // Both ends of the second have a key: 30 steps give 31 keys, numbered 0 to 30.
    ASSERT_EQ(hips.keys().count(), 31) << "the motion's second at 30 keys a second";
    for (int k : {0, 10, 20, 30})
    {
        // A quaternion stores the sine and cosine of half the turn. At key 10 the turn is 30
        // degrees, so half is 15 and the values are 0.2588 and 0.9659; at key 30 half is 45 and
        // both are 0.7071.
        const double half_angle = (k / 30.0) * (M_PI / 2) / 2;
        const AnimKey& key = hips.keys().at(k);
        // A quaternion and its negative are the same rotation, so magnitudes are compared and
        // either sign may be written.
        EXPECT_NEAR(std::fabs(key.rotation[2]), std::sin(half_angle), 1e-5) << "key " << k;
        EXPECT_NEAR(std::fabs(key.rotation[3]), std::cos(half_angle), 1e-5) << "key " << k;
    }
}

// The order of the members matters: `scene` and `mesh` are initialised from `dir`, so it must be
// declared first, and it is destroyed last.
struct Character
{
    quorv_test::TempDir dir;
    std::string scene = cli_test::write_characters(dir, "Hips", "");
    std::string mesh = dir.file("hero.vn3");

    Character()
    {
        // A constructor cannot use the fatal ASSERT macros, which return from the function; a
        // failed export is recorded here and the test body still runs.
        const auto run = run_quorv({"export", scene, "-o", mesh});
        EXPECT_EQ(run.status, 0) << run.err;
    }
};

TEST(CliBoneMatch, MotionsNamedOtherwiseTakeTheCharactersBonesAndKeepTheirPoses)
{
    Character hero;
    const std::string map = hero.dir.file("map.json");
    // Entries go from the motion's name to the character's. The file is written once, but only the
    // case that lists it in its options passes it on.
    quorv_test::write_file(map, R"({"Pelvis": "Hips", "Skull": "HeroHead"})");
    struct Case
    {
        const char* what;
        std::string nodes;
        // Indices into `nodes` of the nodes the motion animates: 0 is the root, 2 the extra end
        // node.
        std::vector<int> turned;
        std::vector<std::string> options;
        // The warning's text after the motion's path; empty when the run must give no warning.
        std::string warnings;
    };
    // The last case animates node 2 as well as the root. The character has no such node, so its
    // motion is dropped with a warning while the root's turn must still arrive intact.
    const Case cases[] = {
        {"the same names", two_nodes("Hips", "HeroHead"), {0}, {}, ""},
        {"a namespace", two_nodes("mixamorig:Hips", "mixamorig:HeroHead"), {0}, {}, ""},
        {"a prefix every joint shares", two_nodes("Character1_Hips", "Character1_HeroHead"), {0}, {}, ""},
        {"names a bone map pairs", two_nodes("Pelvis", "Skull"), {0}, {"--bone-map", map}, ""},
        {"helper end nodes the character lacks",
         two_nodes("Hips", "HeroHead", R"(, {"name": "Bip01 Footsteps"})"),
         {0, 2},
         {},
         "1 animated node with no node of the same name path in " + hero.scene +
             ": Bip01 Footsteps: motion left out"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case overwrites the same two files, and a failed export ends the whole test, so a
        // later check cannot read an earlier case's animation.
        const std::string motion = hero.dir.file("walk.gltf"), out = hero.dir.file("hero.vna");
        quorv_test::write_file(motion, cli_test::motion_gltf(c.nodes, c.turned));
        std::vector<std::string> arguments{"export", motion, "--skeleton", hero.scene, "-o", out};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const auto run = run_quorv(arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        // Both sides are booleans: a warning must be present exactly when the case expects one, so
        // an unexpected warning fails too.
        EXPECT_EQ(run.err.find("quorv: warning: ") == std::string::npos, c.warnings.empty()) << run.err;
        if (!c.warnings.empty())
        {
            EXPECT_NE(run.err.find("quorv: warning: " + motion + ": " + c.warnings + "\n"), std::string::npos)
                << run.err;
        }
        // The animation is checked against the mesh exported from the character itself, which ties
        // the motion's bones to the character's whatever the motion called them.
        const auto check = run_quorv({"check", hero.mesh, out});
        EXPECT_EQ(check.status, 0) << check.out;
        expect_the_motions_turn(out);
    }
}

TEST(CliBoneMatch, InfoSaysWhichRuleMatchedEachBone)
{
    Character hero;
    const std::string motion = hero.dir.file("walk.gltf"), map = hero.dir.file("map.json");
    // One name differs by a namespace and the other is wholly different, so each bone needs its
    // own rule; the map leaves the Hips out to let the namespace rule find them.
    quorv_test::write_file(motion, cli_test::motion_gltf(two_nodes("mixamorig:Hips", "Skull"), {0}));
    quorv_test::write_file(map, R"({"Skull": "HeroHead"})");
    const auto run = run_quorv({"info", motion, "--skeleton", hero.scene, "--bone-map", map});
    ASSERT_EQ(run.status, 0) << run.err;
    // The list's element type is deduced, so every entry has to be a std::string. The indent and
    // line end added in the search make each match a whole line.
    for (const std::string& line :
         {"on " + hero.scene +
              "'s skeleton: 2 of 2 bones matched by name (1 without a namespace, 1 by --bone-map)",
          std::string("bone Hips: mixamorig:Hips (without the namespace)"),
          std::string("bone HeroHead: Skull (by --bone-map)")})
        EXPECT_NE(run.out.find("  " + line + "\n"), std::string::npos) << line << "\n" << run.out;
}

TEST(CliBoneMatch, ABadBoneMapIsAUsageErrorNamingTheFileTheEntryAndTheFault)
{
    Character hero;
    // The motion has a Tail the character lacks; the character a Hero (its mesh node) the motion lacks.
    const std::string motion = hero.dir.file("walk.gltf"), out = hero.dir.file("hero.vna");
    // Only the root is animated; Tail is there for its name, so that the map can point at a node
    // found in the motion alone.
    quorv_test::write_file(
        motion, cli_test::motion_gltf(two_nodes("Hips", "HeroHead", R"(, {"name": "Tail"})"), {0}));
    const std::string map = hero.dir.file("map.json");
    const struct
    {
        const char* what;
        std::string text;
        // What must follow the map's path in the error. Bytes are counted from 1: in the first
        // case the brace that stands where a value should be is the tenth byte.
        std::string fault;
    } cases[] = {
        {"not JSON", R"({"Hips": })",
         "not JSON (at byte 10): --bone-map takes an object of the motion's names to the character's"},
        {"not an object", R"(["Hips"])",
         "an array, not an object of the motion's names to the character's (--bone-map)"},
        {"a value that is not a string", R"({"Hips": 3})",
         "entry 'Hips': the value is a number, not the name of a character's node (a string)"},
        {"a motion name given twice", R"({"Hips": "Hips", "Hips": "HeroHead"})",
         "entry 'Hips' is given twice: a motion name takes one character name"},
        {"two motion names for one bone", R"({"Hips": "Hips", "HeroHead": "Hips"})",
         "entries 'HeroHead' and 'Hips' both map to 'Hips': a node takes the motion of one node"},
        {"a name in neither file", R"({"Tial": "Hips"})",
         "entry 'Tial': 'Tial' is a node of neither " + motion + " nor " + hero.scene},
        {"a motion name that is the character's only", R"({"Hero": "Hips"})",
         "entry 'Hero': 'Hero' is a node of " + hero.scene + ", not of " + motion +
             " (the motion): the map goes from the motion's names to the character's"},
        {"a character name that is the motion's only", R"({"Hips": "Tail"})",
         "entry 'Hips': 'Tail' is a node of " + motion + ", not of " + hero.scene +
             " (the character): the map goes from the motion's names to the character's"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The map is rewritten in place, so all the cases share one command line and differ in the
        // file's contents alone.
        quorv_test::write_file(map, c.text);
        const auto run =
            run_quorv({"export", motion, "--skeleton", hero.scene, "-o", out, "--bone-map", map});
        EXPECT_EQ(run.status, 1);
        // The whole error output is compared, so a second message or a warning before the error
        // fails the case.
        EXPECT_EQ(run.err, "quorv: error: " + map + ": " + c.fault + "\n");
        // No case may write the output, so one path serves them all and a file left by any case
        // would show up here.
        EXPECT_TRUE(quorv_test::read_file(out).empty()) << "nothing written";
    }
    // A map that cannot be opened is reported with the same status as one with a bad entry, but
    // names the option in place of an entry.
    const auto missing = run_quorv(
        {"export", motion, "--skeleton", hero.scene, "-o", out, "--bone-map", hero.dir.file("none.json")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "quorv: error: " + hero.dir.file("none.json") + ": cannot be read (--bone-map)\n");
}

} // namespace
