/*
 * Tests the scene graph through the interfaces an exporter sees. Most node tests share a small
 * keyed chain and compare its transforms with direct evaluation or with matrices multiplied out by
 * hand; the others cover key lookup, missing controllers, hierarchy, the frame rate and the
 * counting of converted objects. World transforms are cached, so the tests query, edit and query
 * again to show that no stale matrix comes back.
 */
#include "host/scene/scene.h"
#include "host/scene/sceneservices.h"

#include "hostsdk/decomp.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// Compares the three axis rows and the position row entry by entry, for matrices that reach the
// same value through a different order of roundings.
void expect_near(const Matrix3& a, const Matrix3& b, float tolerance = 1e-5f)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << "row " << r << " column " << c;
}

// A chain root -> hip -> knee -> foot, keyed on different parts at different times.
struct Chain
{
    Scene scene;
    // Each node is created with its parent's reference, so the declarations must stay in the order
    // scene, hip, knee, foot.
    SceneNode& hip = scene.add_node("Hip");
    SceneNode& knee = scene.add_node("Knee", &hip);
    SceneNode& foot = scene.add_node("Foot", &knee);

    Chain()
    {
        hip.set_controller(std::make_unique<TransformController>());
        hip.edit_controller()->position()->add_key(0, Point3(0, 0, 0));
        hip.edit_controller()->position()->add_key(800, Point3(0, 5, 0));
        knee.set_rest_transform(Point3(0, 0, -4), Quat(), Point3(1, 1, 1));
        knee.set_controller(std::make_unique<TransformController>());
        // The knee turns between 160 and 480, while its single scale key applies at every time. It
        // has no position key, so its place comes from the rest transform.
        knee.edit_controller()->rotation()->add_key(160, Quat());
        knee.edit_controller()->rotation()->add_key(480, QFromAngAxis(1.2f, Point3(1, 0, 0)));
        knee.edit_controller()->scale()->add_key(320, Point3(1, 2, 1));
        foot.set_rest_transform(Point3(0, 1, -4), QFromAngAxis(0.3f, Point3(0, 0, 1)), Point3(1, 1, 1));
    }
};

TEST(SceneNode, CachedWorldTransformsEqualDirectEvaluation)
{
    Chain chain;
    // The caches take room for this range; times past it, before it and off the grid are
    // asked too, and the foot (no children) is evaluated afresh each time.
    chain.scene.set_animation_range(0, 320);
    // The order jumps forwards and back and repeats 100, so an answer kept for one time would show
    // up if it were returned for another.
    for (TimeValue t : {-100, 0, 100, 160, 333, 480, 800, 1000, 100, 1600, 320})
    {
        SCOPED_TRACE(t);
        for (SceneNode* node : {&chain.hip, &chain.knee, &chain.foot})
        {
            // Exact equality is meant: a cached matrix must be the one direct evaluation gives,
            // not just close to it.
            EXPECT_EQ(node->GetNodeTM(t), node->evaluate_world_tm(t));
            EXPECT_EQ(node->GetNodeTM(t), node->evaluate_world_tm(t)); // served from the cache
        }
    }
    // An edit above a cached node reaches it.
    const Matrix3 before = chain.foot.GetNodeTM(400);
    // Moves the hip at 400 from the interpolated (0, 2.5, 0) to (9, 9, 9). The foot was asked for
    // the same time just before, so the matrices above it had been worked out from the old keys.
    chain.hip.edit_controller()->position()->add_key(400, Point3(9, 9, 9));
    EXPECT_NE(chain.foot.GetNodeTM(400), before);
    EXPECT_EQ(chain.foot.GetNodeTM(400), chain.foot.evaluate_world_tm(400));
    chain.knee.set_rest_transform(Point3(1, 1, 1), Quat(), Point3(1, 1, 1));
    EXPECT_EQ(chain.foot.GetNodeTM(400), chain.foot.evaluate_world_tm(400));
}

TEST(SceneNode, WorldTransformIsLocalTimesParentWorld)
{
    Chain chain;
    // At 800: hip at (0, 5, 0); knee turned 1.2 about x and scaled (1, 2, 1) below it.
    const Matrix3 hip = TransMatrix(Point3(0, 5, 0));
    Matrix3 turn;
    QFromAngAxis(1.2f, Point3(1, 0, 0)).MakeMatrix(turn);
    // With row vectors the leftmost matrix acts first: scale, turn, move to the rest place, then
    // the parent. 800 is past the last rotation key at 480, so the full 1.2 holds.
    const Matrix3 knee = ScaleMatrix(Point3(1, 2, 1)) * turn * TransMatrix(Point3(0, 0, -4)) * hip;
    expect_near(chain.knee.GetNodeTM(800), knee);
    const Point3 foot_origin = Point3(0, 0, 0) * chain.foot.GetNodeTM(800);
    // The foot has no controller, so its origin stays at its rest position in the knee's space.
    const Point3 expected = Point3(0, 1, -4) * knee;
    EXPECT_NEAR(foot_origin.x, expected.x, 1e-5f);
    EXPECT_NEAR(foot_origin.y, expected.y, 1e-5f);
    EXPECT_NEAR(foot_origin.z, expected.z, 1e-5f);
    EXPECT_TRUE(chain.scene.root().GetNodeTM(800).IsIdentity());
}

TEST(SceneNode, KeysInterpolateBetweenAndHoldOutside)
{
    Chain chain;
    const PositionController& position = *chain.hip.controller()->position();
    const Point3 rest(7, 7, 7);
    EXPECT_EQ(position.value_at(-50, rest), Point3(0, 0, 0));
    // 400 is halfway between the keys at 0 and 800, so y is half of 5.
    EXPECT_EQ(position.value_at(400, rest), Point3(0, 2.5f, 0));
    EXPECT_EQ(position.value_at(5000, rest), Point3(0, 5, 0));
    EXPECT_EQ(chain.hip.controller()->scale()->value_at(400, rest), rest); // no keys: the rest value

    // Rotation halfway between identity and 1.2 about x is 0.6 about x.
    AffineParts parts;
    // 320 is the middle of 160 and 480. The local matrix also holds the scale (1, 2, 1), so it is
    // decomposed to reach the rotation alone.
    decomp_affine(chain.knee.local_tm(320), &parts);
    const Quat half = QFromAngAxis(0.6f, Point3(1, 0, 0));
    EXPECT_NEAR(parts.q.x, half.x, 1e-5f);
    EXPECT_NEAR(parts.q.w, half.w, 1e-5f);
}

// A sub-controller starts each search where the last ended; whatever order the times come
// in, and after keys are added between searches, it answers as one asked nothing before.
TEST(SceneNode, KeySearchesAnswerAlikeInAnyOrder)
{
    PositionController position;
    // Each key's x equals its time, so between these keys the value at time t has x = t, and a
    // search that picked the wrong pair is easy to spot.
    for (TimeValue t : {0, 160, 320, 480, 960})
        position.add_key(t, Point3(float(t), 0, 0));
    const Point3 rest(7, 7, 7);
    // The same keys in a controller that has searched nothing yet.
    const auto fresh = [&]
    {
        PositionController copy;
        for (const auto& key : position.keys())
            copy.add_key(key.time, key.value);
        return copy;
    };
    const auto check = [&](TimeValue t)
    {
        EXPECT_EQ(position.value_at(t, rest), fresh().value_at(t, rest)) << t;
        EXPECT_EQ(position.has_key_at(t), fresh().has_key_at(t)) << t;
    };
    // Covers steps forward, jumps back, repeats, times one tick beside a key, and times before the
    // first and after the last key.
    for (TimeValue t : {0, 160, 161, 320, 480, 960, 2000, 960, 480, 479, 1, 0, -5, 700, 160, 160, 959, 320})
        check(t);
    position.add_key(240, Point3(1, 2, 3)); // between the keys the last searches found
    // Extends the range: 1999, which would have held the key at 960, now lies between two keys.
    position.add_key(2000, Point3(4, 5, 6));
    for (TimeValue t : {960, 240, 241, 239, 2000, 1999, 0, 240})
        check(t);
    EXPECT_EQ(position.value_at(240, rest), Point3(1, 2, 3));
    // 200 is halfway between (160, 0, 0) at 160 and the new (1, 2, 3) at 240.
    EXPECT_EQ(position.value_at(200, rest), Point3(80.5f, 1, 1.5f));
}

TEST(SceneNode, KeyAtTimeIsTrueOnlyAtExactKeyTimesOfTheAskedKinds)
{
    Chain chain;
    Control* knee = chain.knee.GetTMController();
    ASSERT_NE(knee, nullptr);
    Control* rotation = knee->GetRotationController();
    Control* scale = knee->GetScaleController();
    struct Case
    {
        Control* control;
        TimeValue t;
        unsigned int flags;
        bool key;
    };
    // A sub-controller answers only for its own kind, so rotation says no to KEYAT_POSITION even
    // at its key. The knee answers for its parts: yes at 320 because of the scale key, no there
    // when only rotation is asked.
    const Case cases[] = {
        {rotation, 160, 7, true},
        {rotation, 480, 7, true},
        {rotation, 161, 7, false},
        {rotation, 320, 7, false},
        {scale, 320, 7, true},
        {rotation, 160, KEYAT_POSITION, false},
        {scale, 320, KEYAT_SCALE, true},
        {knee, 320, 7, true},
        {knee, 320, KEYAT_ROTATION, false},
        {knee, 0, 7, false},
        {knee->GetPositionController(), 0, 7, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bool(c.control->IsKeyAtTime(c.t, c.flags)), c.key) << "t " << c.t << " flags " << c.flags;
    EXPECT_EQ(rotation->GetPositionController(), nullptr);
}

TEST(SceneNode, MissingControllerAndSubControllers)
{
    Scene scene;
    SceneNode& plain = scene.add_node("Plain");
    EXPECT_EQ(plain.GetTMController(), nullptr);
    plain.set_rest_transform(Point3(1, 2, 3), Quat(), Point3(1, 1, 1));
    // Without a controller the rest transform applies at any time.
    EXPECT_EQ(plain.GetNodeTM(1234), TransMatrix(Point3(1, 2, 3)));

    SceneNode& partial = scene.add_node("Partial");
    partial.set_controller(std::make_unique<TransformController>());
    // Takes away one part only; the other two must still be offered.
    partial.edit_controller()->set_rotation(nullptr);
    EXPECT_NE(partial.GetTMController()->GetPositionController(), nullptr);
    EXPECT_EQ(partial.GetTMController()->GetRotationController(), nullptr);
    EXPECT_NE(partial.GetTMController()->GetScaleController(), nullptr);
}

TEST(SceneNode, HierarchyNamesAndHiddenState)
{
    Scene scene;
    // All three share a name, so only the pointers tell them apart and nothing here can pass
    // through a lookup by name.
    SceneNode& a = scene.add_node("Twin");
    SceneNode& b = scene.add_node("Twin", &a);
    SceneNode& c = scene.add_node("Twin");
    INode* root = scene.GetRootNode();
    EXPECT_TRUE(root->IsRootNode());
    EXPECT_EQ(root->GetParentNode(), nullptr);
    // A node added without a parent hangs under the root. b belongs to a and is not counted.
    ASSERT_EQ(root->NumberOfChildren(), 2);
    EXPECT_EQ(root->GetChildNode(0), &a);
    EXPECT_EQ(root->GetChildNode(1), &c);
    EXPECT_EQ(root->GetChildNode(2), nullptr);
    EXPECT_EQ(b.GetParentNode(), &a);
    EXPECT_STREQ(b.GetName(), "Twin");

    b.set_hidden(true);
    b.set_object(std::make_unique<SceneHelperObject>(scene.ledger()));
    EXPECT_NE(b.EvalWorldState(0).obj, nullptr);
    // The second argument says whether a hidden node still yields its object. It does by default,
    // as the line above shows, and 0 turns that off.
    EXPECT_EQ(b.EvalWorldState(0, 0).obj, nullptr);
    EXPECT_EQ(a.EvalWorldState(0).obj, nullptr); // no object at all
}

TEST(Scene, InterfaceAnswersAndTime)
{
    Scene scene;
    scene.set_animation_range(160, 4800);
    int window = 0;
    scene.set_main_window(&window);
    Interface& ip = scene;
    EXPECT_EQ(ip.GetAnimRange().Start(), 160);
    EXPECT_EQ(ip.GetAnimRange().End(), 4800);
    EXPECT_EQ(ip.GetMAXHWnd(), &window);
    EXPECT_THROW(scene.set_animation_range(10, 9), std::invalid_argument);
    // 4800 ticks do not divide evenly by 7, whereas 25 gives a whole 192 ticks per frame.
    EXPECT_THROW(scene.set_frame_rate(7), std::invalid_argument);

    scene.set_frame_rate(25);
    {
        // The free functions below answer with this object's rate while it lives. The inner block
        // ends its life, after which the rate is back at 160 ticks, or 30 frames a second.
        SceneServices services(scene.frame_rate());
        EXPECT_EQ(GetFrameRate(), 25);
        EXPECT_EQ(GetTicksPerFrame(), 192);
        CenterWindow(nullptr, nullptr);
        EXPECT_EQ(services.centred_windows(), 1);
    }
    EXPECT_EQ(GetTicksPerFrame(), 160);
}

TEST(SceneObjects, ConversionCopiesAreCountedUntilReleased)
{
    Scene scene;
    SceneMesh mesh;
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.faces.resize(1);
    mesh.faces[0].v[1] = 1;
    mesh.faces[0].v[2] = 2;

    SceneTriObject tri(mesh, scene.ledger());
    // Already of the asked type, so it returns itself and no copy is made.
    EXPECT_EQ(tri.ConvertToType(0, triObjectClassID), &tri);
    tri.DeleteThis(); // the scene's own object: counted, not freed
    EXPECT_EQ(scene.ledger()->bad_releases, 1);

    ScenePolyObject poly(mesh, scene.ledger());
    EXPECT_TRUE(poly.CanConvertToType(triObjectClassID));
    // A polygon object has to build a new triangle object, which belongs to the caller until
    // DeleteThis; the ledger counts it as live up to then.
    Object* copy = poly.ConvertToType(0, triObjectClassID);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, static_cast<Object*>(&poly));
    EXPECT_EQ(copy->ClassID(), triObjectClassID);
    EXPECT_EQ(static_cast<TriObject*>(copy)->GetMesh().getNumFaces(), 1);
    EXPECT_EQ(scene.ledger()->live_copies, 1);
    copy->DeleteThis();
    EXPECT_EQ(scene.ledger()->live_copies, 0);

    SceneHelperObject helper(scene.ledger());
    EXPECT_FALSE(helper.CanConvertToType(triObjectClassID));
    // A helper cannot become a triangle object, so the caller has to be ready for null.
    EXPECT_EQ(helper.ConvertToType(0, triObjectClassID), nullptr);
}

} // namespace
