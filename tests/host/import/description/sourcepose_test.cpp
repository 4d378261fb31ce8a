// The source's own evaluation: curves of each interpolation, node transforms and linear blend
// skinning on a two-joint description small enough to work out by hand.
#include "host/import/description/sourcemath.h"
#include "host/import/description/sourcepose.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace source;

constexpr float kHalfTurnZ = 0.70710678f; // sin and cos of 45 degrees: a quarter turn about Z

Curve curve(Path path, Interpolation interpolation, std::vector<float> times, std::vector<float> values)
{
    Curve c;
    c.node = 0;
    c.path = path;
    c.interpolation = interpolation;
    c.times = std::move(times);
    c.values = std::move(values);
    return c;
}

struct CurveCase
{
    const char* name;
    Curve curve;
    double time;
    std::vector<float> expected;
};

TEST(SourceCurves, EachInterpolationAtTimesBeforeBetweenAndAfterTheKeys)
{
    const Curve linear = curve(Path::translation, Interpolation::linear, {1, 3}, {0, 0, 0, 4, 8, -2});
    const Curve step = curve(Path::translation, Interpolation::step, {1, 3}, {0, 0, 0, 4, 8, -2});
    // Cubic keys: in-tangent, value, out-tangent. Flat tangents give the smoothstep, 0.5 halfway;
    // an out-tangent of 1 per second over a 2 s span adds (s^3 - 2s^2 + s) * 2 * 1 = 0.25 there.
    const Curve cubic = curve(Path::translation, Interpolation::cubic, {1, 3},
                              {0, 0, 0, 0, 0, 0, 1, 0, 0, /**/ 0, 0, 0, 1, 1, 1, 0, 0, 0});
    const Curve turn = curve(Path::rotation, Interpolation::linear, {0, 1}, {0, 0, 0, 1, 0, 0, 1, 0});
    const CurveCase cases[] = {
        {"linear before", linear, 0, {0, 0, 0}},
        {"linear between", linear, 1.5, {1, 2, -0.5f}},
        {"linear after", linear, 9, {4, 8, -2}},
        {"step holds the earlier key", step, 2.9, {0, 0, 0}},
        {"step on the later key", step, 3, {4, 8, -2}},
        {"cubic halfway", cubic, 2, {0.75f, 0.5f, 0.5f}},
        {"rotation halfway is a quarter turn", turn, 0.5, {0, 0, kHalfTurnZ, kHalfTurnZ}},
    };
    for (const CurveCase& c : cases)
    {
        float out[4] = {};
        evaluate(c.curve, c.time, out);
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(out[i], c.expected[i], 1e-6f) << c.name << ", component " << i;
    }
}

// A root joint at the origin and a child one unit up X; a vertex at (1, 1, 0) bound to both
// halves; the clip turns the root a half turn about Z over one second.
Description two_joints()
{
    Description d;
    d.nodes.resize(3);
    d.nodes[0].name = "root";
    d.nodes[1].name = "child";
    d.nodes[1].parent = 0;
    d.nodes[1].translation = {1, 0, 0};
    d.nodes[1].matrix = compose(d.nodes[1].translation, {}, {1, 1, 1});
    d.nodes[2].name = "mesh";
    d.nodes[2].mesh = 0;
    d.nodes[2].skin = 0;
    // The mesh node's transform is ignored by skinning: move it to show that.
    d.nodes[2].matrix = compose({5, 5, 5}, {}, {1, 1, 1});
    Skin skin;
    skin.joints = {0, 1};
    skin.inverse_bind = {Mat4{}, inverse(d.nodes[1].matrix)};
    d.skins.push_back(skin);
    Primitive p;
    p.positions = {{1, 1, 0}};
    p.influences = 2;
    p.joints = {0, 1};
    p.weights = {0.25f, 0.75f};
    d.meshes.push_back({"mesh", {p}});
    Clip clip;
    clip.name = "turn";
    clip.end = 1;
    clip.curves.push_back(curve(Path::rotation, Interpolation::linear, {0, 1}, {0, 0, 0, 1, 0, 0, 1, 0}));
    d.clips.push_back(clip);
    return d;
}

TEST(SourcePose, LinearBlendSkinningFollowsTheJointsAndIgnoresTheMeshNode)
{
    const Description d = two_joints();
    const Primitive& p = d.meshes[0].primitives[0];

    const Pose rest(d, -1, 0);
    const Vec3 at_rest = rest.skinned_position(2, p, 0);
    EXPECT_NEAR(at_rest.x, 1, 1e-6f);
    EXPECT_NEAR(at_rest.y, 1, 1e-6f);
    EXPECT_NEAR(at_rest.z, 0, 1e-6f);

    // Half a second in: the root has turned a quarter about Z, and the child turns with it, so
    // both joints move the vertex rigidly to (-1, 1, 0).
    const Pose turned(d, 0, 0.5);
    const Vec3 child = turned.rigid_position(2, p, 0, 1);
    EXPECT_NEAR(child.x, -1, 1e-6f);
    EXPECT_NEAR(child.y, 1, 1e-6f);
    const Vec3 blended = turned.skinned_position(2, p, 0);
    EXPECT_NEAR(blended.x, -1, 1e-6f);
    EXPECT_NEAR(blended.y, 1, 1e-6f);
    EXPECT_NEAR(turned.world(1).m[13], 1, 1e-6f) << "the child joint rides on the turned root";
}

TEST(SourcePose, AClipStartingLaterIsSampledFromItsStart)
{
    Description d = two_joints();
    d.clips[0].start = 10;
    for (float& t : d.clips[0].curves[0].times)
        t += 10;
    const Pose turned(d, 0, 0.5);
    EXPECT_NEAR(turned.world(1).m[13], 1, 1e-6f);
}

// A parent stretched twice along X; under it a child one unit along X and turned a quarter
// about Z; under that a grandchild one unit along the child's X that leaves its parent's
// scale out. Points of the child and grandchild worked out by hand for each inherit type.
TEST(SourcePose, EachFbxInheritTypeTakesTheParentsScaleItsOwnWay)
{
    struct Case
    {
        const char* name;
        Inherit child;
        Vec3 x_axis;     // the child's local (1, 0, 0) in the world
        Vec3 y_axis;     // its local (0, 1, 0)
        Vec3 grandchild; // the grandchild's local (1, 0, 0)
    };
    const Case cases[] = {
        // The stretch applies after the turn: local Y turns onto -X and is stretched back to 0.
        {"normal", Inherit::normal, {2, 1, 0}, {0, 0, 0}, {2, 2, 0}},
        // The child's translation is stretched, the child itself is not.
        {"ignoring the parent's scale", Inherit::ignore_parent_scale, {2, 1, 0}, {1, 0, 0}, {2, 2, 0}},
        // The stretch applies along the child's own X, before its turn; the grandchild takes it
        // back through the parent that kept it apart.
        {"componentwise", Inherit::componentwise_scale, {2, 2, 0}, {1, 0, 0}, {2, 4, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Description d;
        d.nodes.resize(3);
        d.nodes[0].scale = {2, 1, 1};
        d.nodes[0].matrix = compose({}, {}, d.nodes[0].scale);
        d.nodes[1].parent = 0;
        d.nodes[1].translation = {1, 0, 0};
        d.nodes[1].rotation = {0, 0, kHalfTurnZ, kHalfTurnZ};
        d.nodes[1].matrix = compose(d.nodes[1].translation, d.nodes[1].rotation, {1, 1, 1});
        d.nodes[1].inherit = c.child;
        d.nodes[2].parent = 1;
        d.nodes[2].translation = {1, 0, 0};
        d.nodes[2].matrix = compose(d.nodes[2].translation, {}, {1, 1, 1});
        d.nodes[2].inherit = Inherit::ignore_parent_scale;
        const Pose rest(d, -1, 0);
        const Vec3 points[3] = {transform_point(rest.world(1), {1, 0, 0}),
                                transform_point(rest.world(1), {0, 1, 0}),
                                transform_point(rest.world(2), {1, 0, 0})};
        const Vec3 expected[3] = {c.x_axis, c.y_axis, c.grandchild};
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(points[i].x, expected[i].x, 1e-6f) << "point " << i;
            EXPECT_NEAR(points[i].y, expected[i].y, 1e-6f) << "point " << i;
            EXPECT_NEAR(points[i].z, expected[i].z, 1e-6f) << "point " << i;
        }
        const Mat4 back = multiply(rest.world(0), rest.local(1));
        EXPECT_NEAR(back.m[12], rest.world(1).m[12], 1e-6f) << "local is the world relative to the parent";
    }
}

TEST(SourceMath, InverseUndoesAnAffineTransform)
{
    const Mat4 m = compose({1, -2, 3}, normalize({0.1f, 0.7f, -0.2f, 0.6f}), {2, 2, 2});
    const Mat4 product = multiply(m, inverse(m));
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(product.m[i], Mat4{}.m[i], 1e-6f) << "element " << i;
    EXPECT_NEAR(determinant3(m), 8, 1e-5);
}

} // namespace
