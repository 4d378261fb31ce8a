// The files mean what they say: an animated scene exported as mesh and as animation, read
// back, and each bone's local transform rebuilt as key transform x bind local transform.
#include "animtest.h"

#include "host/jsonscene.h"
#include "quorvexport/quorvexport.h"
#include "support/tempdir.h"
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

// The scene tick of each key of a bone as the reader holds it. Key k carries the time of key
// k + 1 in milliseconds, each duration truncated on its own; a duration is a whole number of
// grid steps, and the truncation loses under a millisecond of a 33 1/3 ms step, so rounding
// to the nearest step recovers the ticks exactly.
std::vector<int64_t> scene_times(const AnimObj& bone, int64_t start)
{
    std::vector<int64_t> times;
    int64_t t = start;
    int32_t previous_ms = 0;
    for (int k = 0; k < bone.keys().count(); ++k)
    {
        times.push_back(t);
        const int32_t ms = bone.keys().at(k).time;
        t += std::llround((ms - previous_ms) * 4.8 / 160.0) * 160;
        // The reader's time of key k is the scene time of key k + 1, less the truncation.
        EXPECT_LE(ms, (t - start) / 4.8);
        EXPECT_GT(ms, (t - start) / 4.8 - (k + 1));
        previous_ms = ms;
    }
    return times;
}

} // namespace

TEST(RoundTrip, KeysAfterTheBindLocalTransformGiveTheSceneLocalTransforms)
{
    quorv_test::TempDir dir;
    auto scene = anim_test::scene_file("walk.json");
    const std::string mesh_name = dir.file("walk.vn3");
    ASSERT_EQ(anim_test::export_scene(*scene, mesh_name, file_type_mesh), 1);
    const std::string mesh_bytes = quorv_test::read_file(mesh_name);
    ASSERT_EQ(anim_test::export_scene(*scene, mesh_name, file_type_animation), 1);
    EXPECT_EQ(quorv_test::read_file(mesh_name), mesh_bytes) << "the animation goes to its own file";

    AnimManager manager;
    const int slot = manager.add_animation(String(dir.file("walk.vna").c_str()), 1);
    ASSERT_EQ(manager.load(slot), 0);
    ASSERT_NE(manager.tree(slot), nullptr);
    std::vector<const AnimObj*> bones;
    depth_first(manager.tree(slot), bones);
    const std::vector<anim_test::FileBind> binds = anim_test::parse_mesh_bones(mesh_bytes);
    ASSERT_EQ(binds.size(), 3u);
    ASSERT_EQ(bones.size(), binds.size());

    // Start, end, and the times of each node's own controller keys.
    const std::map<std::string, std::vector<int64_t>> expected_times = {
        {"Hips", {0, 800, 1600, 2400, 4000, 4800}},
        {"Arm", {0, 4800}},
        {"Spine", {0, 2400, 3200, 4800}},
    };
    const char* order[] = {"Hips", "Arm", "Spine"};
    for (size_t n = 0; n < bones.size(); ++n)
    {
        SCOPED_TRACE(binds[n].name);
        EXPECT_EQ(binds[n].name, order[n]);
        SceneNode* node = find_node(*scene, binds[n].name);
        ASSERT_NE(node, nullptr);
        const std::vector<int64_t> times = scene_times(*bones[n], 0);
        EXPECT_EQ(times, expected_times.at(binds[n].name));
        const Matrix3 bind_local = anim_test::rigid_transform(binds[n].rotation, binds[n].translation);
        for (int k = 0; k < bones[n]->keys().count(); ++k)
        {
            const AnimKey& key = bones[n]->keys().at(k);
            const Matrix3 rebuilt = anim_test::rigid_transform(key.rotation, key.translation) * bind_local;
            // Every bone's parent bone is its scene parent here (the root's is the scene root).
            const Matrix3 local = node->local_tm(TimeValue(times[size_t(k)]));
            EXPECT_LT(anim_test::max_difference(rebuilt, local), 2e-5f)
                << "key " << k << " at " << times[size_t(k)];
        }
    }
    // A looping animation keeps the step after its last sample: 4800 ticks and one step, each
    // of the root's six durations (800, 800, 800, 1600, 800 and 160 ticks) truncated to whole
    // milliseconds.
    EXPECT_EQ(manager.duration(slot), 166 + 166 + 166 + 333 + 166 + 33);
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
