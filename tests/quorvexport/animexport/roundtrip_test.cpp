// The files mean what they say: an animated scene exported as mesh and as animation, read
// back, and each bone's local transform rebuilt as key transform x bind local transform.
#include "animtest.h"

#include "host/import/json/jsonscene.h"
#include "host/import/sceneloader.h"
#include "quorvexport/quorvexport.h"
#include "support/tempdir.h"
#include "support/testcharacters.h"
#include "vornak/animmgr.h"
#include "vornak/animobj.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>

namespace
{

SceneNode* find_node(Scene& scene, const std::string& name)
{
    for (size_t i = 0; i < scene.node_count(); ++i)
        if (scene.node(i).name() == name)
            return &scene.node(i);
    return nullptr;
}

std::vector<int64_t> key_times(const anim_test::FileBone& bone)
{
    std::vector<int64_t> times;
    int64_t t = 0;
    for (const auto& key : bone.keys)
    {
        times.push_back(t);
        t += std::llround(double(key.duration) * 4800.0);
    }
    return times;
}

// The bones of an AnimObj tree in depth-first order, the order of the mesh file's bones.
void depth_first(const AnimObj* bone, std::vector<const AnimObj*>& out)
{
    for (; bone; bone = bone->next_sibling())
    {
        out.push_back(bone);
        depth_first(bone->first_child(), out);
    }
}

// The scene tick of each key of a bone as the reader holds it (engine_key_ticks), each key's
// time checked against the tick it stands for.
std::vector<int64_t> scene_times(const AnimObj& bone, int64_t start)
{
    std::vector<int64_t> times = anim_test::engine_key_ticks(bone, start);
    for (int k = 0; k < bone.keys().count(); ++k)
    {
        const int32_t ms = bone.keys().at(k).time;
        const int64_t t = times[size_t(k) + 1];
        // The reader's time of key k is the scene time of key k + 1, less the truncation.
        EXPECT_LE(ms, (t - start) / 4.8);
        EXPECT_GT(ms, (t - start) / 4.8 - (k + 1));
    }
    times.pop_back();
    return times;
}

} // namespace

namespace
{

struct BoneKeys
{
    std::string name;
    std::vector<int64_t> times;
};

// Exports the scene as mesh and as animation, loads the animation with the animation manager
// and checks every key of every bone: key transform x bind local transform (from the mesh
// file) against the scene's own transform of the bone relative to its parent bone at the key's
// time (its local transform when the parent bone is its scene parent, its world transform for
// a root), to `tolerance` times the size of its translation (at least 1). Returns the bones
// in file order with their key times.
std::vector<BoneKeys> round_trip(Scene& scene, const std::string& base_name, float tolerance = 2e-5f)
{
    quorv_test::TempDir dir;
    const std::string mesh_name = dir.file(base_name + ".vn3");
    EXPECT_EQ(anim_test::export_scene(scene, mesh_name, file_type_mesh), 1);
    const std::string mesh_bytes = quorv_test::read_file(mesh_name);
    EXPECT_EQ(anim_test::export_scene(scene, mesh_name, file_type_animation), 1);
    EXPECT_EQ(quorv_test::read_file(mesh_name), mesh_bytes) << "the animation goes to its own file";

    AnimManager manager;
    const int slot = manager.add_animation(String(dir.file(base_name + ".vna").c_str()), 1);
    EXPECT_EQ(manager.load(slot), 0);
    std::vector<const AnimObj*> bones;
    depth_first(manager.tree(slot), bones);
    const std::vector<anim_test::FileBind> binds = anim_test::parse_mesh_bones(mesh_bytes);
    EXPECT_EQ(bones.size(), binds.size());

    std::vector<BoneKeys> result;
    const TimeValue start = scene.GetAnimRange().Start();
    for (size_t n = 0; n < bones.size() && n < binds.size(); ++n)
    {
        SCOPED_TRACE(binds[n].name);
        SceneNode* node = find_node(scene, binds[n].name);
        SceneNode* parent =
            binds[n].parent >= 0 ? find_node(scene, binds[size_t(binds[n].parent)].name) : nullptr;
        if (!node || (binds[n].parent >= 0 && !parent))
        {
            ADD_FAILURE() << "no scene node of that name";
            continue;
        }
        const std::vector<int64_t> times = scene_times(*bones[n], start);
        const Matrix3 bind_local = anim_test::rigid_transform(binds[n].rotation, binds[n].translation);
        for (int k = 0; k < bones[n]->keys().count(); ++k)
        {
            const AnimKey& key = bones[n]->keys().at(k);
            const TimeValue t = TimeValue(times[size_t(k)]);
            const Matrix3 rebuilt = anim_test::rigid_transform(key.rotation, key.translation) * bind_local;
            Matrix3 expected = node->world_tm(t);
            if (parent && node->parent() == parent)
                expected = node->local_tm(t);
            else if (parent)
                expected = node->world_tm(t) * Inverse(parent->world_tm(t));
            const float size = std::fmax(1.0f, expected.GetTrans().Length());
            EXPECT_LT(anim_test::max_difference(rebuilt, expected), tolerance * size)
                << "key " << k << " at " << t;
        }
        result.push_back({binds[n].name, times});
    }
    return result;
}

} // namespace

TEST(RoundTrip, KeysAfterTheBindLocalTransformGiveTheSceneLocalTransforms)
{
    auto scene = anim_test::scene_file("walk.json");
    const std::vector<BoneKeys> bones = round_trip(*scene, "walk");
    // Children in name order; each bone keyed at the start, the end and its own controller's
    // key times.
    const std::vector<BoneKeys> expected = {
        {"Hips", {0, 800, 1600, 2400, 4000, 4800}},
        {"Arm", {0, 4800}},
        {"Spine", {0, 2400, 3200, 4800}},
    };
    ASSERT_EQ(bones.size(), expected.size());
    for (size_t n = 0; n < bones.size(); ++n)
    {
        EXPECT_EQ(bones[n].name, expected[n].name);
        EXPECT_EQ(bones[n].times, expected[n].times) << expected[n].name;
    }
}

// Hips has two child bones keyed at different times; the exporter makes the inverse of Hips'
// transform once per time for both. A range that starts late moves every grid step, so a time
// filed under another's step would show here as a child's key at the wrong pose.
TEST(RoundTrip, ChildBonesOfOneParentEachGetTheParentAtTheirOwnKeyTimes)
{
    auto scene = anim_test::scene_file("walk.json");
    scene->set_animation_range(960, 4800);
    const std::vector<BoneKeys> bones = round_trip(*scene, "walk-late");
    ASSERT_EQ(bones.size(), 3u);
    EXPECT_EQ(bones[1].times, (std::vector<int64_t>{960, 4800}));
    EXPECT_EQ(bones[2].times, (std::vector<int64_t>{960, 2400, 3200, 4800}));
}

TEST(RoundTrip, LoopingLengthKeepsTheStepAfterTheLastSample)
{
    quorv_test::TempDir dir;
    auto scene = anim_test::scene_file("walk.json");
    ASSERT_EQ(anim_test::export_scene(*scene, dir.file("walk.vn3"), file_type_animation), 1);
    AnimManager manager;
    const int looping = manager.add_animation(String(dir.file("walk.vna").c_str()), 1);
    const int once = manager.add_animation(String(dir.file("walk.vna").c_str()), 0);
    ASSERT_EQ(manager.load(looping), 0);
    ASSERT_EQ(manager.load(once), 0);
    // The root's six durations (800, 800, 800, 1600, 800 and 160 ticks), each truncated to
    // whole milliseconds; a one-shot animation ends at its last sample.
    EXPECT_EQ(manager.duration(looping), 166 + 166 + 166 + 333 + 166 + 33);
    EXPECT_EQ(manager.duration(once), 166 + 166 + 166 + 333 + 166);
}

TEST(RoundTrip, TheExampleScene)
{
    auto scene = load_json_scene_file(std::string(QUORV_SOURCE_DIR) + "/examples/two-bones.json");
    const std::vector<BoneKeys> bones = round_trip(*scene, "two-bones");
    ASSERT_EQ(bones.size(), 2u);
    EXPECT_EQ(bones[1].times, (std::vector<int64_t>{0, 2400, 4800}));
}

TEST(RoundTrip, TheWalkerThroughTheImporter)
{
    ImportReport report;
    std::unique_ptr<Scene> scene;
    try
    {
        scene = import_scene_file(std::string(QUORV_SOURCE_DIR) + "/examples/walker.glb", ImportOptions(),
                                  report);
    }
    catch (const SceneError& error)
    {
        GTEST_SKIP() << "the importer cannot read the sample character: " << error.what();
    }
    const std::vector<BoneKeys> bones = round_trip(*scene, "walker");
    EXPECT_GE(bones.size(), 10u);
}

namespace
{

// A thigh bone without rotation sub-controller, and the biped's pelvis (not a bone) whose
// rotation has a key at 800.
const char* biped_scene = R"({
  "animation_range": [0, 1600],
  "nodes": [
    {"name": "Bip01 Pelvis", "controller": {"rotation": [{"time": 800, "value": [0, 0, 0, 1]}]}},
    {"name": "Thigh", "controller": {"rotation": null}},
    {"name": "Skin", "object": {"type": "mesh",
      "mesh": {"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "faces": [[0, 1, 2]]},
      "derived": [{"modifiers": [{"type": "physique",
        "bind": [{"node": 1, "transform": {"position": [0, 0, 0]}}],
        "vertices": [{"bone": 1, "offset": [0, 0, 0]}, {"bone": 1, "offset": [1, 0, 0]},
                     {"bone": 1, "offset": [0, 1, 0]}]}]}]}}
  ]
})";

} // namespace

TEST(RoundTrip, SpecialCaseExportTakesThePelvisKeys)
{
    quorv_test::TempDir dir;
    auto scene = parse_json_scene(biped_scene, "biped.json");
    anim_test::BoxDriver boxes;
    ASSERT_EQ(anim_test::export_scene(*scene, dir.file("biped.vn3"), file_type_animation, 1), 1);
    const auto trees = anim_test::parse_animation_file(quorv_test::read_file(dir.file("biped.vna")));
    ASSERT_EQ(trees.size(), 1u);
    EXPECT_EQ(key_times(trees[0]), (std::vector<int64_t>{0, 800, 1600}));
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST(RoundTrip, WithoutSpecialCaseEachInnerGridTimeShowsTheMessageInBothPasses)
{
    quorv_test::TempDir dir;
    auto scene = parse_json_scene(biped_scene, "biped.json");
    anim_test::BoxDriver boxes;
    // Start and end are keys by the position sub-controller; the nine grid times between them
    // reach the missing rotation sub-controller, once in each pass.
    for (int i = 0; i < 18; ++i)
        boxes.expect_box(platform::id_ok, "Error", "No Controller in:Thigh");
    ASSERT_EQ(anim_test::export_scene(*scene, dir.file("biped.vn3"), file_type_animation, 0), 1);
    const auto trees = anim_test::parse_animation_file(quorv_test::read_file(dir.file("biped.vna")));
    ASSERT_EQ(trees.size(), 1u);
    EXPECT_EQ(key_times(trees[0]), (std::vector<int64_t>{0, 1600}));
    EXPECT_EQ(boxes.boxes().size(), 18u);
    EXPECT_EQ(boxes.problems(), "");
}

TEST(RoundTrip, TheThirdPartyCharacters)
{
    if (quorv_test::testdata_dir().empty())
        GTEST_SKIP() << "no shared test data beside this clone";
    const auto assets = quorv_test::test_character_paths([](const quorv_test::TestCharacter& c)
                                                         { return c.animated && !c.reference; });
    for (const char* asset : assets)
    {
        SCOPED_TRACE(asset);
        ImportReport report;
        auto scene = import_scene_file(quorv_test::testdata_dir() + "/" + asset, ImportOptions(), report);
        // Imported bind matrices are float data only nearly rigid, and long chains of them
        // multiply and invert their rounding: a looser bound than for our own scenes.
        const std::vector<BoneKeys> bones = round_trip(*scene, "character", 1e-4f);
        EXPECT_FALSE(bones.empty());
    }
}
