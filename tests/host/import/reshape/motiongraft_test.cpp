// A motion file's clips on a character's skeleton (--skeleton): nodes matched by the names
// along their path from the skeleton's root, the motion converted to the character's axes and
// unit, and every mismatch named in a warning (kept at bind, left out) or, with --strict-bones
// or fewer than half of the bones matched, refused with the names. The grafted description is judged by the
// source's own evaluation: each bone of the character must stand where the motion file alone puts it.
#include "host/import/description/sceneerror.h"
#include "host/import/description/sourcemath.h"
#include "host/import/description/sourcepose.h"
#include "host/import/present/skeletons.h"
#include "host/import/reshape/bonematch.h"
#include "host/import/reshape/motiongraft.h"

#include "support/sourcebuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace
{


int find(const source::Description& d, const std::string& name)
{
    for (size_t n = 0; n < d.nodes.size(); ++n)
        if (d.nodes[n].name == name)
            return int(n);
    return -1;
}

// Body (the skinned mesh) beside Hips > Spine > Head, all three joints, in metres, Y up.
source::Description character()
{
    source::Description d;
    d.path = "hero.gltf";
    d.unit_declared = true;
    d.nodes = {source_build::node("Body", -1, {}), source_build::node("Hips", -1, {0, 1, 0}),
               source_build::node("Spine", 1, {0, 0.3f, 0}), source_build::node("Head", 2, {0, 0.3f, 0})};
    d.nodes[0].mesh = 0;
    d.nodes[0].skin = 0;
    d.meshes = {
        {"Body", {source_build::rigid_triangle({{0, 1, 0}, {0.1f, 1.3f, 0}, {0, 1.6f, 0}}, {0, 1, 2})}}};
    source::Skin skin;
    skin.joints = {1, 2, 3};
    for (int j : skin.joints)
    {
        source::Mat4 world = d.nodes[size_t(j)].matrix;
        for (int n = d.nodes[size_t(j)].parent; n >= 0; n = d.nodes[size_t(n)].parent)
            world = source::multiply(d.nodes[size_t(n)].matrix, world);
        skin.inverse_bind.push_back(source::inverse(world));
    }
    d.skins.push_back(skin);
    return d;
}

source::Curve curve(int target, source::Path path, std::vector<float> values)
{
    source::Curve c;
    c.node = target;
    c.path = path;
    c.times = {0, 1};
    c.values = std::move(values);
    return c;
}

// The same skeleton without a mesh, a little taller, and a clip: Hips walks 1 m along X and
// Spine bends a quarter turn about Z; Head is left alone (its rest is the motion's, 0.35 m).
source::Description motion()
{
    source::Description d;
    d.path = "walk.gltf";
    d.unit_declared = true;
    d.nodes = {source_build::node("Hips", -1, {0, 1.1f, 0}), source_build::node("Spine", 0, {0, 0.3f, 0}),
               source_build::node("Head", 1, {0, 0.35f, 0})};
    source::Clip clip;
    clip.name = "walk";
    clip.end = 1;
    clip.curves.push_back(curve(0, source::Path::translation, {0, 1.1f, 0, 1, 1.1f, 0}));
    clip.curves.push_back(curve(1, source::Path::rotation, {0, 0, 0, 1, 0, 0, 0.70710678f, 0.70710678f}));
    d.clips.push_back(clip);
    return d;
}

// The motion file as another tool would have written it: lengths in `metres_per_unit`, and Z
// up when `z_up` (the same motion, every transform turned by a quarter about X).
source::Description motion_written(double metres_per_unit, bool z_up)
{
    source::Description d = motion();
    d.format = source::Format::fbx;
    d.metres_per_unit = metres_per_unit;
    d.up = z_up ? source::Up::z : source::Up::y;
    const float f = float(1 / metres_per_unit);
    auto length = [&](source::Vec3 v) {
        return z_up ? source::Vec3{v.x * f, -v.z * f, v.y * f} : source::Vec3{v.x * f, v.y * f, v.z * f};
    };
    for (source::Node& n : d.nodes)
    {
        n.translation = length(n.translation);
        n.matrix = source::compose(n.translation, {}, {1, 1, 1});
    }
    for (source::Curve& c : d.clips[0].curves)
        for (size_t at = 0; at < c.values.size(); at += c.path == source::Path::rotation ? 4 : 3)
        {
            float* v = &c.values[at];
            const source::Vec3 turned = c.path == source::Path::translation ? length({v[0], v[1], v[2]})
                                        : z_up                              ? source::Vec3{v[0], -v[2], v[1]}
                                                                            : source::Vec3{v[0], v[1], v[2]};
            v[0] = turned.x, v[1] = turned.y, v[2] = turned.z;
        }
    return d;
}

// Each bone's world in `grafted` against the motion file's own in `reference`, at times of the
// 30 Hz grid the export bakes (a carried root is sampled there): positions alike, and the
// bones' axes alike up to `axes_scale` (a COLLADA character's unit).
// The character's bones may carry `prefix` before their names.
void expect_poses_as(const source::Description& grafted, const source::Description& reference,
                     float axes_scale = 1, const std::string& prefix = "")
{
    for (double t : {0.0, 0.2, 0.4, 1.0})
    {
        const source::Pose got(grafted, 0, t), expected(reference, 0, t);
        for (const char* bone : {"Hips", "Spine", "Head"})
        {
            const source::Mat4& a = got.world(find(grafted, prefix + bone));
            const source::Mat4& b = expected.world(find(reference, bone));
            for (int i = 0; i < 15; ++i)
            {
                const float scale = i < 12 ? axes_scale : 1.0f;
                EXPECT_NEAR(a.m[i], scale * b.m[i], 1e-5f * scale)
                    << bone << " at " << t << " s, element " << i;
            }
        }
    }
}

std::string graft_error(const source::Description& hero, const source::Description& moves,
                        const GraftOptions& options = {})
{
    std::vector<std::string> notes;
    try
    {
        graft_motion(hero, skeleton_bones(hero, true), moves, options, notes);
    }
    catch (const SceneError& e)
    {
        return e.what();
    }
    return "";
}

TEST(MotionGraft, EachBonePosesAsTheMotionAloneWhateverItsUnitAndAxes)
{
    struct Case
    {
        const char* what;
        double metres_per_unit;
        bool z_up;
        const char* note;
    };
    const Case cases[] = {
        {"the same unit and axes", 1, false, ""},
        {"centimetres", 0.01, false,
         "the motion's lengths converted from centimetres to metres (the character's)"},
        {"Z up, in feet", 0.3048, true,
         "the motion's lengths converted from feet to metres (the character's); the motion turned from Z up "
         "to Y up (the character's)"},
    };
    const source::Description hero = character();
    const source::Description reference = motion();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<std::string> notes;
        const source::Description grafted =
            graft_motion(hero, skeleton_bones(hero, true), motion_written(c.metres_per_unit, c.z_up), {}, notes);
        ASSERT_EQ(grafted.clips.size(), 1u);
        EXPECT_EQ(grafted.meshes.size(), 1u) << "the character's mesh and skin stay";
        std::vector<std::string> expected_notes{"on hero.gltf's skeleton: 3 of 3 bones matched by name"};
        if (*c.note)
            expected_notes.push_back(c.note);
        EXPECT_EQ(notes, expected_notes);
        expect_poses_as(grafted, reference);
    }
}

// `d` with `prefix` before the names of its nodes Hips, Spine and Head.
source::Description prefixed(source::Description d, const std::string& prefix)
{
    for (source::Node& n : d.nodes)
        if (n.name == "Hips" || n.name == "Spine" || n.name == "Head")
            n.name = prefix + n.name;
    return d;
}

TEST(MotionGraft, NamesMatchWithoutANamespaceOrAPrefixEveryJointShares)
{
    struct Case
    {
        const char* motion_prefix;
        const char* character_prefix;
        const char* note;
    };
    const Case cases[] = {
        {"mixamorig:", "", "3 of 3 bones matched by name (3 without a namespace)"},
        {"mixamorig1:", "mixamorig:", "3 of 3 bones matched by name (3 without a namespace)"},
        {"Character1_", "", "3 of 3 bones matched by name (3 without a shared prefix)"},
        {"", "Character1_", "3 of 3 bones matched by name (3 without a shared prefix)"},
        {"Armature:Character1_", "Character1_", "3 of 3 bones matched by name (3 without a namespace)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.motion_prefix) + " onto " + c.character_prefix);
        const source::Description moves = prefixed(motion(), c.motion_prefix);
        std::vector<std::string> notes;
        const source::Description hero = prefixed(character(), c.character_prefix);
        const source::Description grafted = graft_motion(hero, skeleton_bones(hero, true), moves, {}, notes);
        ASSERT_FALSE(notes.empty());
        EXPECT_EQ(notes[0], std::string("on hero.gltf's skeleton: ") + c.note);
        EXPECT_TRUE(grafted.warnings.empty()) << grafted.warnings[0];
        expect_poses_as(grafted, motion(), 1, c.character_prefix);
    }
}

TEST(MotionGraft, ABoneMapTellsApartNamesThatComeOutTheSame)
{
    // Spine and mixamorig:Spine both animated: refused by name alone, matched with the map.
    source::Description moves = motion();
    moves.nodes.push_back(source_build::node("mixamorig:Spine", 0, {0, 0.3f, 0}));
    moves.clips[0].curves.push_back(curve(3, source::Path::rotation, {0, 0, 0, 1, 0, 0, 1, 0}));
    EXPECT_NE(graft_error(character(), moves).find("are both 'Spine'"), std::string::npos);
    const BoneMap map{"map.json", {{"mixamorig:Spine", "Spine"}}};
    const BoneMatch match = match_bones(character(), skeleton_bones(character(), true), moves, &map);
    EXPECT_EQ(match.motion_node[2], 3);
    EXPECT_EQ(match.rule[2], NameRule::bone_map);
    EXPECT_EQ(match.rule[3], NameRule::none) << "Head lies under the plain Spine, which the map left aside";
}

TEST(MotionGraft, ATopNodeWithAMadeUpNameStandsForTheScene)
{
    // The character as Assimp reads a COLLADA file whose scene node has no name: Hips under a
    // "$ColladaAutoName$_0" that its skin lists as a joint (Assimp's stand-in mesh for a file
    // without one binds every node). The motion has Hips at its top.
    source::Description hero = character();
    hero.nodes.insert(hero.nodes.begin(), source_build::node("$ColladaAutoName$_0", -1, {}));
    for (size_t n = 1; n < hero.nodes.size(); ++n)
        hero.nodes[n].parent += 1;
    for (int& j : hero.skins[0].joints)
        ++j;
    hero.skins[0].joints.push_back(0);
    hero.skins[0].inverse_bind.push_back({});
    std::vector<std::string> notes;
    const source::Description grafted = graft_motion(hero, skeleton_bones(hero, true), motion(), {}, notes);
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes[0], "on hero.gltf's skeleton: 4 of 4 bones matched by name");
    EXPECT_TRUE(grafted.warnings.empty()) << grafted.warnings[0];
    expect_poses_as(grafted, motion());
}

// The character as Assimp reads a COLLADA file in centimetres: every length in centimetres
// under a top node Scene whose scale, 0.01, holds the unit.
source::Description collada_character()
{
    source::Description d = character();
    d.format = source::Format::collada;
    d.metres_per_unit = 0.01;
    d.nodes.insert(d.nodes.begin(), source_build::node("Scene", -1, {}));
    d.nodes[0].scale = {0.01f, 0.01f, 0.01f};
    d.nodes[0].matrix = source::compose({}, {}, d.nodes[0].scale);
    for (size_t n = 1; n < d.nodes.size(); ++n)
    {
        source::Node& node = d.nodes[n];
        node.parent += 1;
        node.translation = {node.translation.x * 100, node.translation.y * 100, node.translation.z * 100};
        node.matrix = source::compose(node.translation, {}, {1, 1, 1});
    }
    for (int& j : d.skins[0].joints)
        ++j;
    return d;
}

TEST(MotionGraft, OnAColladaCharacterEachBonePosesAsTheMotionAlone)
{
    const source::Description hero = collada_character();
    const source::Description reference = motion();
    for (double metres_per_unit : {1.0, 0.01})
    {
        SCOPED_TRACE(metres_per_unit == 1 ? "a motion in metres" : "a motion in centimetres");
        std::vector<std::string> notes;
        const source::Description grafted =
            graft_motion(hero, skeleton_bones(hero, true), motion_written(metres_per_unit, false), {}, notes);
        // The world in metres; the bones' own axes in centimetres under Scene's scale.
        expect_poses_as(grafted, reference, 0.01f);
    }
}

TEST(MotionGraft, AColladaMotionInCentimetresPosesAsItselfOnAGltfCharacter)
{
    // The motion as Assimp reads a COLLADA file: centimetres under a top node whose scale holds
    // the unit.
    source::Description moves = motion_written(0.01, false);
    moves.format = source::Format::collada;
    moves.nodes.insert(moves.nodes.begin(), source_build::node("Scene", -1, {}));
    moves.nodes[0].scale = {0.01f, 0.01f, 0.01f};
    moves.nodes[0].matrix = source::compose({}, {}, moves.nodes[0].scale);
    for (size_t n = 1; n < moves.nodes.size(); ++n)
        moves.nodes[n].parent += 1;
    for (source::Curve& c : moves.clips[0].curves)
        ++c.node;
    std::vector<std::string> notes;
    expect_poses_as(graft_motion(character(), skeleton_bones(character(), true), moves, {}, notes), motion());
}

TEST(MotionGraft, AMatchThatCannotBeMadeIsRefusedNamingIt)
{
    using Change = std::function<void(source::Description & hero, source::Description & moves)>;
    struct Case
    {
        const char* what;
        Change change;
        const char* message;
        bool strict = false;
    };
    const Case cases[] = {
        {"a name twice under one parent in the motion",
         [](source::Description&, source::Description& m)
         { m.nodes.push_back(source_build::node("Spine", 0, {})); },
         "walk.gltf: two nodes named 'Spine' under 'Hips': across two files a node is known by its name "
         "alone "
         "(--skeleton); rename one of them"},
        {"a name twice under one parent in the character",
         [](source::Description& h, source::Description&)
         { h.nodes.push_back(source_build::node("Head", 2, {})); },
         "hero.gltf: two nodes named 'Head' under 'Spine': across two files a node is known by its name "
         "alone "
         "(--skeleton); rename one of them"},
        {"a bone the motion lacks",
         [](source::Description&, source::Description& m) { m.nodes[2].name = "Skull"; },
         "walk.gltf: 1 bone of hero.gltf's skeleton not found by name along the path from its root: Head "
         "(--strict-bones refuses any difference; without it missing bones are kept at bind and extra motion "
         "is left out)",
         true},
        {"an animated node the character lacks",
         [](source::Description&, source::Description& m)
         {
             m.nodes.push_back(source_build::node("Tail", 0, {}));
             m.clips[0].curves.push_back(curve(3, source::Path::rotation, {0, 0, 0, 1, 0, 0, 1, 0}));
         },
         "walk.gltf: 1 animated node with no node of the same name path in hero.gltf: Tail "
         "(--strict-bones refuses any difference; without it missing bones are kept at bind and extra motion "
         "is left out)",
         true},
        {"fewer than half of the bones matched",
         [](source::Description&, source::Description& m) { m.nodes[1].name = "Chest"; },
         "walk.gltf: only 1 of 3 bones of hero.gltf's skeleton found by name, fewer than half: the motion "
         "looks made for another skeleton (not found: Spine, Head); --bone-map pairs names that differ"},
        {"two names that come out the same without their prefixes",
         [](source::Description&, source::Description& m)
         {
             m.nodes.push_back(source_build::node("mixamorig:Spine", 0, {}));
             m.clips[0].curves.push_back(curve(3, source::Path::rotation, {0, 0, 0, 1, 0, 0, 1, 0}));
         },
         "walk.gltf: 'Spine' and 'mixamorig:Spine' are both 'Spine' once their prefixes are removed, so "
         "neither can be matched by name (--skeleton); rename one of them, or pair them with --bone-map"},
        {"no node named as the skeleton's root",
         [](source::Description&, source::Description& m) { m.nodes[0].name = "Root"; },
         "walk.gltf: no node is named 'Hips', the root of hero.gltf's skeleton: the motion is matched to the "
         "skeleton by its names (--bone-map pairs names that differ)"},
        {"a unit declared on one side only",
         [](source::Description& h, source::Description& m)
         {
             h.format = source::Format::fbx, h.metres_per_unit = 0.01;
             m.format = source::Format::collada, m.unit_declared = false;
         },
         "walk.gltf (no declared unit) and hero.gltf (centimetres): cannot tell how to convert the motion's "
         "lengths to the character's; declare the unit in the file that has none"},
        {"an up axis that is neither Y nor Z",
         [](source::Description&, source::Description& m)
         { m.format = source::Format::fbx, m.up = source::Up::other; },
         "walk.gltf (neither Y nor Z up) and hero.gltf (Y up): cannot turn the motion into the character's "
         "axes; "
         "export both with one up axis"},
        {"a character without a skinned mesh",
         [](source::Description& h, source::Description&) { h.nodes[0].skin = -1, h.skins.clear(); },
         "hero.gltf: no skinned mesh, so no skeleton to put the motion on"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        source::Description hero = character(), moves = motion();
        c.change(hero, moves);
        GraftOptions options;
        options.strict_bones = c.strict;
        EXPECT_EQ(graft_error(hero, moves, options), c.message);
    }
}

TEST(MotionGraft, MissingBonesAreKeptAtBindAndWhatWasLeftIsWarnedOf)
{
    source::Description moves = motion();
    moves.nodes[2].name = "Skull"; // Head missing
    moves.clips[0].curves.push_back(curve(2, source::Path::rotation, {0, 0, 0, 1, 1, 0, 0, 0}));
    std::vector<std::string> notes;
    source::Description hero = character();
    // The character's rest has Head higher than its bind (0.3 m above Spine): bind wins.
    hero.nodes[3].translation.y = 0.4f;
    hero.nodes[3].matrix = source::compose(hero.nodes[3].translation, {}, {1, 1, 1});
    const source::Description grafted = graft_motion(hero, skeleton_bones(hero, true), moves, {}, notes);
    EXPECT_EQ(notes, (std::vector<std::string>{"on hero.gltf's skeleton: 2 of 3 bones matched by name"}));
    EXPECT_EQ(grafted.warnings,
              (std::vector<std::string>{
                  "1 bone of hero.gltf's skeleton not found by name along the path from its root: Head: kept "
                  "at bind",
                  "1 animated node with no node of the same name path in hero.gltf: Skull: motion "
                  "left out"}));
    const int head = find(grafted, "Head");
    for (double t : {0.0, 1.0})
    {
        const source::Pose pose(grafted, 0, t);
        const source::Mat4 local =
            source::multiply(source::inverse(pose.world(find(grafted, "Spine"))), pose.world(head));
        const source::Mat4 bind = source::compose({0, 0.3f, 0}, {}, {1, 1, 1});
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(local.m[i], bind.m[i], 1e-6f) << "Head at bind against Spine, at " << t << " s";
    }
}

TEST(MotionGraft, AListOfManyNamesIsCut)
{
    source::Description hero = character(), moves = motion();
    for (int i = 0; i < 11; ++i)
    {
        hero.nodes.push_back(source_build::node(("Finger" + std::to_string(i)).c_str(), 3, {}));
        hero.skins[0].joints.push_back(int(hero.nodes.size()) - 1);
        hero.skins[0].inverse_bind.push_back({});
    }
    GraftOptions strict;
    strict.strict_bones = true;
    const std::string error = graft_error(hero, moves, strict);
    EXPECT_NE(error.find("11 bones of hero.gltf's skeleton not found by name along the path from its root: "
                         "Finger0, Finger1, Finger2, Finger3, Finger4, Finger5, Finger6, Finger7 and 3 more"),
              std::string::npos)
        << error;
}

// `d` with a node Armature above Hips, at the top (node 0 of a motion, 1 of a character).
source::Description under_armature(source::Description d, bool is_character)
{
    const int at = is_character ? 1 : 0;
    d.nodes.insert(d.nodes.begin() + at,
                   source_build::node("Armature", -1, {0, 0, is_character ? 0.0f : 0.5f}));
    for (size_t n = size_t(at) + 1; n < d.nodes.size(); ++n)
        d.nodes[n].parent = d.nodes[n].parent < 0 ? at : d.nodes[n].parent + 1;
    for (source::Skin& skin : d.skins)
        for (int& j : skin.joints)
            ++j;
    for (source::Clip& clip : d.clips)
        for (source::Curve& c : clip.curves)
            ++c.node;
    return d;
}

TEST(MotionGraft, TheMotionAboveTheRootIsCarriedByTheRoot)
{
    // The motion moves and turns an Armature above Hips; the character has one too (matched by
    // the climb) or none. Either way Hips stands where the motion puts it, and the character's
    // Armature stays at rest.
    source::Description moves = under_armature(motion(), false);
    moves.clips[0].curves.push_back(curve(0, source::Path::translation, {0, 0, 0.5f, 0, 0, 2}));
    moves.clips[0].curves.push_back(
        curve(0, source::Path::rotation, {0, 0, 0, 1, 0, 0.38268343f, 0, 0.92387953f}));
    for (bool with_armature : {true, false})
    {
        SCOPED_TRACE(with_armature ? "the character has an Armature" : "the character has none");
        const source::Description hero = with_armature ? under_armature(character(), true) : character();
        const BoneMatch match = match_bones(hero, skeleton_bones(hero, true), moves);
        EXPECT_EQ(match.motion_node,
                  with_armature ? (std::vector<int>{-1, 0, 1, 2, 3}) : (std::vector<int>{-1, 1, 2, 3}));
        EXPECT_TRUE(match.extra.empty()) << "the Armature's motion is carried, not extra";
        std::vector<std::string> notes;
        const source::Description grafted = graft_motion(hero, skeleton_bones(hero, true), moves, {}, notes);
        for (const source::Curve& c : grafted.clips[0].curves)
            EXPECT_FALSE(with_armature && c.node == 1) << "the character's Armature keeps its rest";
        expect_poses_as(grafted, moves);
    }
}

TEST(MotionGraft, ANodeBesideTheSkeletonKeepsTheCharactersPlace)
{
    // The motion file has a Body too, elsewhere and unanimated: the character's mesh node stays.
    source::Description moves = motion();
    moves.nodes.push_back(source_build::node("Body", -1, {5, 0, 0}));
    std::vector<std::string> notes;
    const source::Description grafted =
        graft_motion(character(), skeleton_bones(character(), true), moves, {}, notes);
    EXPECT_EQ(match_bones(character(), skeleton_bones(character(), true), moves).motion_node[0], 3)
        << "matched by name all the same";
    for (const source::Curve& c : grafted.clips[0].curves)
        EXPECT_NE(c.node, 0);
}

} // namespace
