// Which grid times become keys, their durations, the missing-controller message and the
// special-case node standing in for a missing sub-controller.
#include "animtest.h"

#include "host/scene/sceneservices.h"
#include "hostsdk/hostservices.h"
#include "quorvexport/animsampler.h"
#include "quorvexport/exportmesh.h"
#include "quorvexport/exportstate.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>

namespace
{

// Divides in double and rounds to float once, so the result can be compared with an exported
// duration for exact equality.
float seconds(int64_t ticks)
{
    return float(double(ticks) / 4800.0);
}

// One root bone on a node with the three sub-controllers, bound where it rests.
struct OneBone
{
    // The scene has to be declared before node, because node is initialized from a node created in
    // that scene.
    Scene scene;
    SceneNode& node;
    ExportMesh mesh;

    explicit OneBone(const char* name = "Bone") : node(anim_test::animated_node(scene, name))
    {
        BoneRecord* bone = new BoneRecord(&node, Matrix3(1));
        mesh.bones.add(bone);
        mesh.root_bone = bone;
    }
    // Dereferences the node's controller, so it must not be called once a test has removed it.
    TransformController& controller() { return *node.edit_controller(); }

    // Goes through the written bytes and the parser, so calling it also triggers whatever message
    // boxes the sampling shows. Boxes have to be scripted before the call.
    std::vector<anim_test::FileKey> keys()
    {
        const auto bones = anim_test::parse_animation_file(anim_test::animation_file_of(mesh, scene));
        EXPECT_EQ(bones.size(), 1u);
        return bones.empty() ? std::vector<anim_test::FileKey>() : bones[0].keys;
    }
};

// Key times from the durations: key k + 1 lies key k's duration after key k.
std::vector<int64_t> key_times(const std::vector<anim_test::FileKey>& keys, int64_t start)
{
    std::vector<int64_t> times;
    // Kept in 64 bits because the last duration is added too, after the last time is stored. In
    // the case that ends at INT_MAX that sum no longer fits an int.
    int64_t t = start;
    for (const auto& key : keys)
    {
        times.push_back(t);
        t += std::llround(double(key.duration) * 4800.0);
    }
    return times;
}

// One animation range with at most one sub-controller key, and the keys expected from it. The two
// lists have equal length; the last duration is one sample step, since no key follows it.
struct KeyCase
{
    const char* name;
    TimeValue start;
    TimeValue end;
    int frame_rate;
    int kind;      // sub-controller holding the key (-1: none)
    TimeValue key; // its time
    std::vector<int64_t> times;
    std::vector<int64_t> duration_ticks;
};

// Two steps of 160 before the largest int, so the end is itself a grid time while one step further
// would overflow.
const TimeValue late = INT_MAX - 320;

// The grid counts in steps of 160 from the start of the range. The start is a key, the end is one
// only when it falls on the grid, and a sub-controller key counts only at a grid time. For 0 to
// 250 the grid times are 0 and 160, so the end is never reached. At 24 frames a second a frame is
// 200 ticks, yet the key at 320 is found, because the grid stays at 160.
const KeyCase key_cases[] = {
    {"one step", 0, 160, 30, -1, 0, {0, 160}, {160, 160}},
    {"a second without keys", 0, 4800, 30, -1, 0, {0, 4800}, {4800, 160}},
    {"a position key at 800", 0, 1600, 30, subcontroller_position, 800, {0, 800, 1600}, {800, 800, 160}},
    {"a rotation key at 480", 0, 960, 30, subcontroller_rotation, 480, {0, 480, 960}, {480, 480, 160}},
    {"a scale key at 320", 0, 640, 30, subcontroller_scale, 320, {0, 320, 640}, {320, 320, 160}},
    {"a key off the grid is no key", 0, 320, 30, subcontroller_rotation, 100, {0, 320}, {320, 160}},
    {"start equals end", 480, 480, 30, -1, 0, {480}, {160}},
    {"an end off the grid is never sampled", 0, 250, 30, subcontroller_position, 160, {0, 160}, {160, 160}},
    {"the last grid time before an off-grid end", 0, 250, 30, -1, 0, {0}, {160}},
    {"a range before zero", -640, 0, 30, subcontroller_rotation, -320, {-640, -320, 0}, {320, 320, 160}},
    {"24 frames a second samples 30 times a second",
     0,
     800,
     24,
     subcontroller_position,
     320,
     {0, 320, 800},
     {320, 480, 160}},
    {"25 frames a second", 0, 480, 25, subcontroller_position, 160, {0, 160, 480}, {160, 320, 160}},
    {"a range ending at the last tick", late, INT_MAX, 30, -1, 0, {late, INT_MAX}, {320, 160}},
};

} // namespace

TEST(KeyTimes, GridTimesThatAreKeys)
{
    for (const KeyCase& c : key_cases)
    {
        SCOPED_TRACE(c.name);
        OneBone t;
        // Has to be in place before the keys are written, as the sample step depends on the host's
        // frame rate and ticks per frame.
        SceneServices services(c.frame_rate);
        anim_test::BoxDriver boxes;
        t.scene.set_animation_range(c.start, c.end);
        if (c.kind == subcontroller_position)
            t.controller().position()->add_key(c.key, Point3(1, 2, 3));
        else if (c.kind == subcontroller_rotation)
            t.controller().rotation()->add_key(c.key, QFromAngAxis(0.5f, Point3(0, 0, 1)));
        else if (c.kind == subcontroller_scale)
            t.controller().scale()->add_key(c.key, Point3(1, 1, 1));
        const auto keys = t.keys();
        EXPECT_EQ(key_times(keys, c.start), c.times);
        std::vector<float> durations, expected;
        for (const auto& key : keys)
            durations.push_back(key.duration);
        for (int64_t ticks : c.duration_ticks)
            expected.push_back(seconds(ticks));
        EXPECT_EQ(durations, expected);
        // No box was scripted: a sub-controller that exists but holds no keys is not a missing
        // one.
        EXPECT_TRUE(boxes.boxes().empty());
    }
}

// 1120 ticks are seven grid steps. Adding seven rounded step lengths could give a different float
// from one division of the whole difference, so the comparisons are exact.
TEST(KeyTimes, DurationsAreTheTickDifferenceRoundedOnce)
{
    OneBone t;
    t.scene.set_animation_range(0, 4800);
    t.controller().position()->add_key(1120, Point3(1, 0, 0));
    const auto keys = t.keys();
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].duration, float(1120.0 / 4800.0));
    EXPECT_EQ(keys[1].duration, float(3680.0 / 4800.0));
    EXPECT_EQ(keys[2].duration, float(160.0 / 4800.0));
    EXPECT_EQ(keys[0].duration, 0.23333333f);
}

namespace
{

// Installs itself as the host's services while it lives and puts the earlier ones back afterwards.
// Frame rate and ticks per frame are set independently, so their product need not be 4800 ticks a
// second.
class Rate final : public HostServices
{
public:
    Rate(int fps, int tpf) : fps_(fps), tpf_(tpf), previous_(set_host_services(this)) {}
    ~Rate() override { set_host_services(previous_); }
    int frame_rate() override { return fps_; }
    int ticks_per_frame() override { return tpf_; }

private:
    int fps_;
    int tpf_;
    // Declared last on purpose: members are initialized in declaration order, so both numbers are
    // set before this object is installed.
    HostServices* previous_;
};

} // namespace

TEST(KeyTimes, SampleStepFromTicksPerFrameAndFrameRate)
{
    struct
    {
        // The expected steps follow from the product of the two values, in ticks a second, divided
        // by 30: 24 times 200 gives 160, and 7 times 10 gives 70 / 30, cut to 2. A product of 29
        // would give a step of 0, so 160 is used instead, as it is for zero, a negative rate and a
        // product too large for an int.
        int fps, tpf, step;
    } cases[] = {
        {30, 160, 160},
        {24, 200, 160},
        {25, 192, 160},
        {60, 80, 160},
        {15, 320, 160},
        {30, 80, 80},
        {7, 10, 2},
        {1, 29, 160},
        {0, 0, 160},
        {-30, 160, 160},
        {INT_MAX, INT_MAX, 160},
    };
    for (const auto& c : cases)
    {
        Rate rate(c.fps, c.tpf);
        EXPECT_EQ(animation_sample_step(), c.step) << c.fps << " fps, " << c.tpf << " ticks per frame";
    }
}

// Kinds 0, 1 and 2 select position, rotation and scale; the other values tried give the transform
// controller itself.
TEST(KeyTimes, SubcontrollerByKind)
{
    Scene scene;
    SceneNode& node = anim_test::animated_node(scene, "Bone");
    TransformController* tm = node.edit_controller();
    EXPECT_EQ(get_transform_subcontroller(0, &node), tm->position());
    EXPECT_EQ(get_transform_subcontroller(1, &node), tm->rotation());
    EXPECT_EQ(get_transform_subcontroller(2, &node), tm->scale());
    EXPECT_EQ(get_transform_subcontroller(3, &node), tm);
    EXPECT_EQ(get_transform_subcontroller(-1, &node), tm);
    tm->set_rotation(nullptr);
    // A missing sub-controller gives null and does not fall back to the transform controller; that
    // difference is what triggers the missing-controller message.
    EXPECT_EQ(get_transform_subcontroller(1, &node), nullptr);
    node.set_controller(nullptr);
    for (int kind = 0; kind < 4; ++kind)
        EXPECT_EQ(get_transform_subcontroller(kind, &node), nullptr);
    EXPECT_EQ(get_transform_subcontroller(0, nullptr), nullptr);
}

namespace
{

// Compares the boxes shown with one repeated text. The count is asserted first because the loop
// indexes both boxes and owners, which run in parallel.
void expect_boxes(anim_test::BoxDriver& driver, const std::string& text, size_t count)
{
    ASSERT_EQ(driver.boxes().size(), count);
    for (size_t i = 0; i < count; ++i)
    {
        EXPECT_EQ(driver.boxes()[i].text, text);
        EXPECT_EQ(driver.boxes()[i].caption, "Error");
        EXPECT_EQ(driver.boxes()[i].style, platform::mb::ok);
        EXPECT_EQ(driver.owners[i], nullptr);
    }
    EXPECT_EQ(driver.problems(), "");
}

} // namespace

TEST(MissingController, NoControllerShowsTheMessageAtEveryGridTimeOfBothPasses)
{
    OneBone t("Lost Bone");
    t.node.set_controller(nullptr);
    t.scene.set_animation_range(0, 320);
    anim_test::BoxDriver boxes;
    // Three grid times, 0, 160 and 320, in each of two passes make six boxes.
    for (int i = 0; i < 6; ++i)
        boxes.expect_box(platform::id_ok, "Error", "No Controller in:Lost Bone");
    const std::string bytes = anim_test::animation_file_of(t.mesh, t.scene);
    expect_boxes(boxes, "No Controller in:Lost Bone", 6);
    // A key list of count 0 is a 12-byte chunk 7.
    EXPECT_EQ(bytes, anim_test::Bytes().header(28, 0, 1).header(20, 8, 1).header(12, 7, 0).i32(0).str());
}

// The sub-controllers are tested in the order position, rotation, scale. At 0 and 320 the position
// already makes a key, so the missing rotation is never reached. At 160 it is reached, and the
// test stops there, so the scale key at 160 goes unseen; two passes give two boxes.
TEST(MissingController, MissingRotationAfterAPositionWithoutKeyStopsTheTest)
{
    OneBone t;
    t.controller().set_rotation(nullptr);
    t.controller().scale()->add_key(160, Point3(2, 2, 2));
    t.scene.set_animation_range(0, 320);
    anim_test::BoxDriver boxes;
    boxes.expect_box(platform::id_ok, "Error", "No Controller in:Bone");
    boxes.expect_box(platform::id_ok, "Error", "No Controller in:Bone");
    const auto keys = t.keys();
    expect_boxes(boxes, "No Controller in:Bone", 2);
    EXPECT_EQ(key_times(keys, 0), (std::vector<int64_t>{0, 320}));
}

TEST(SpecialCase, ItsSubcontrollerStandsInForAMissingOne)
{
    OneBone t;
    SceneNode& pelvis = anim_test::animated_node(t.scene, "Bip01 Pelvis");
    pelvis.edit_controller()->rotation()->add_key(160, Quat());
    t.controller().set_rotation(nullptr);
    t.scene.set_animation_range(0, 480);
    anim_test::BoxDriver boxes;
    // A global pointing into this test's scene, so it is reset right after the sampling, before
    // the checks and before the scene is destroyed.
    special_case_node = &pelvis;
    const auto keys = t.keys();
    special_case_node = nullptr;
    EXPECT_EQ(key_times(keys, 0), (std::vector<int64_t>{0, 160, 480}));
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST(SpecialCase, ANodeWithoutControllerTakesItsKeysButKeepsItsOwnTransform)
{
    OneBone t;
    t.node.set_controller(nullptr);
    t.node.set_rest_transform(Point3(7, 8, 9), Quat(), Point3(1, 1, 1));
    SceneNode& pelvis = anim_test::animated_node(t.scene, "Bip01 Pelvis");
    pelvis.edit_controller()->position()->add_key(320, Point3(100, 0, 0));
    t.scene.set_animation_range(0, 480);
    anim_test::BoxDriver boxes;
    special_case_node = &pelvis;
    const auto keys = t.keys();
    special_case_node = nullptr;
    EXPECT_EQ(key_times(keys, 0), (std::vector<int64_t>{0, 320, 480}));
    for (const auto& key : keys)
    {
        EXPECT_EQ(key.translation[0], 7.0f);
        EXPECT_EQ(key.translation[1], 8.0f);
        EXPECT_EQ(key.translation[2], 9.0f);
    }
}

TEST(SpecialCase, WhenItLacksTheSubcontrollerTooTheMessageNamesTheBone)
{
    OneBone t("Spine");
    SceneNode& pelvis = anim_test::animated_node(t.scene, "Bip01 Pelvis");
    pelvis.edit_controller()->set_position(nullptr);
    t.controller().set_position(nullptr);
    t.scene.set_animation_range(0, 160);
    anim_test::BoxDriver boxes;
    // Two grid times in two passes. Position is tested first, so here even the start and the end
    // fail to become keys and the list stays empty.
    for (int i = 0; i < 4; ++i)
        boxes.expect_box(platform::id_ok, "Error", "No Controller in:Spine");
    special_case_node = &pelvis;
    const auto keys = t.keys();
    special_case_node = nullptr;
    expect_boxes(boxes, "No Controller in:Spine", 4);
    EXPECT_TRUE(keys.empty());
}
