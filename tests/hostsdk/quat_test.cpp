#include "hostsdk/matrix3.h"
#include "hostsdk/quat.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

constexpr float kHalfPi = 1.57079632679f;
const float kRoot = std::sqrt(0.5f);

void expect_near(const Quat& a, const Quat& b, float tolerance = 1e-6f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
    EXPECT_NEAR(a.w, b.w, tolerance);
}

// Hand-written quaternions of known rotations, and where each takes a point. A conjugated
// convention would pass a round trip but fail these.
TEST(Quat, KnownRotationsMatchHandWrittenQuaternions)
{
    struct Case
    {
        const char* what;
        Matrix3 matrix;
        Quat expected;
        Point3 from, to;
    };
    const Case cases[] = {
        {"90 degrees about +Z", RotateZMatrix(kHalfPi), Quat(0, 0, kRoot, kRoot), {1, 0, 0}, {0, 1, 0}},
        {"90 degrees about +X", RotateXMatrix(kHalfPi), Quat(kRoot, 0, 0, kRoot), {0, 1, 0}, {0, 0, 1}},
        {"90 degrees about +Y", RotateYMatrix(kHalfPi), Quat(0, kRoot, 0, kRoot), {0, 0, 1}, {1, 0, 0}},
        {"-90 degrees about +Z", RotateZMatrix(-kHalfPi), Quat(0, 0, -kRoot, kRoot), {1, 0, 0}, {0, -1, 0}},
        // Exactly a half turn (w = 0): the sign rule makes x positive.
        {"180 degrees about +X", ScaleMatrix(Point3(1, -1, -1)), Quat(1, 0, 0, 0), {0, 1, 0}, {0, -1, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        expect_near(Quat(c.matrix), c.expected);
        Matrix3 m;
        c.expected.MakeMatrix(m);
        const Point3 moved = c.from * m;
        EXPECT_NEAR(moved.x, c.to.x, 1e-6f);
        EXPECT_NEAR(moved.y, c.to.y, 1e-6f);
        EXPECT_NEAR(moved.z, c.to.z, 1e-6f);
    }
    expect_near(QFromAngAxis(kHalfPi, Point3(0, 0, 2)), Quat(0, 0, kRoot, kRoot));
}

TEST(Quat, ProductMeansFirstThenSecondLikeMatrices)
{
    const Quat a = QFromAngAxis(0.7f, Point3(1, 2, 3));
    const Quat b = QFromAngAxis(-1.3f, Point3(0, 1, -1));
    Matrix3 ma, mb, mab;
    a.MakeMatrix(ma);
    b.MakeMatrix(mb);
    (a * b).MakeMatrix(mab);
    const Matrix3 product = ma * mb;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(mab.m[r][c], product.m[r][c], 1e-6f);
}

TEST(Quat, CanonicalSignHasNonNegativeWAndNoNegativeZero)
{
    Quat q(-0.0f, 0.0f, -kRoot, -kRoot);
    q.MakeCanonical();
    EXPECT_EQ(q, Quat(0, 0, kRoot, kRoot));
    EXPECT_FALSE(std::signbit(q.x));

    Quat half_turn(0.0f, -1.0f, 0.0f, 0.0f);
    half_turn.MakeCanonical();
    EXPECT_EQ(half_turn, Quat(0, 1, 0, 0));
    EXPECT_FALSE(std::signbit(half_turn.w));

    // A matrix's quaternion is canonical whichever sign the formulas land on.
    const Quat from_matrix(RotateYMatrix(3.0f));
    EXPECT_GE(from_matrix.w, 0.0f);
}

TEST(Quat, SlerpEndsAndMidpointTakeTheShortArc)
{
    const Quat a;
    const Quat b = QFromAngAxis(kHalfPi, Point3(0, 0, 1));
    expect_near(Slerp(a, b, 0.0f), a);
    expect_near(Slerp(a, b, 1.0f), b);
    expect_near(Slerp(a, b, 0.5f), QFromAngAxis(kHalfPi / 2, Point3(0, 0, 1)));
    // -b is the same rotation; the path must not go the long way round.
    const Quat mid = Slerp(a, Quat(-b.x, -b.y, -b.z, -b.w), 0.5f);
    expect_near(Quat(mid).MakeCanonical(), QFromAngAxis(kHalfPi / 2, Point3(0, 0, 1)));
}

} // namespace
