/*
 * Checks decomp_affine, which splits a Matrix3 into a translation t, a rotation q, a stretch k
 * along the axes given by u, and a sign f, and comp_affine, which multiplies the parts together
 * again. Round trips compare the rebuilt matrix with the one that went in; other tests compare
 * single parts with values known beforehand. Inputs are products in the row-vector order, so the
 * left factor acts first: scale, then rotation, then move.
 */
#include "hostsdk/decomp.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

constexpr float kHalfPi = 1.57079632679f;

// Row 3 is the translation, so the loop covers it too. The tolerance is absolute, the same for
// large and small elements.
void expect_near(const Matrix3& a, const Matrix3& b, float tolerance)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << "row " << r << " column " << c;
}

Matrix3 rotation(float radians, const Point3& axis)
{
    Matrix3 m;
    QFromAngAxis(radians, axis).MakeMatrix(m);
    return m;
}

TEST(DecompAffine, RecomposesWhatItDecomposes)
{
    struct Case
    {
        const char* what;
        Matrix3 m;
    };
    // In the case with a rotation on both sides of the scale, the stretch does not lie along the
    // coordinate axes, so u has to carry its direction.
    const Case cases[] = {
        {"identity", Matrix3(1)},
        {"translation", TransMatrix(Point3(1, -2, 3))},
        {"rotation", rotation(2.5f, Point3(1, 1, 0)) * TransMatrix(Point3(4, 5, 6))},
        {"half turn", rotation(3.14159265f, Point3(0, 1, 1))},
        {"uniform scale", ScaleMatrix(Point3(2, 2, 2)) * rotation(0.4f, Point3(0, 0, 1))},
        {"non-uniform scale", ScaleMatrix(Point3(1, 3, 0.25f)) * rotation(-0.9f, Point3(1, -2, 0.5f)) *
                                  TransMatrix(Point3(-1, 0, 2))},
        {"stretch along a rotated axis",
         rotation(0.6f, Point3(1, 0, 0)) * ScaleMatrix(Point3(4, 1, 1)) * rotation(1.2f, Point3(0, 1, 0))},
        {"mirror", ScaleMatrix(Point3(-1, 1, 1)) * rotation(0.8f, Point3(0, 0, 1))},
        {"tiny scale", ScaleMatrix(Point3(1e-5f, 2e-5f, 1e-5f)) * rotation(1.0f, Point3(0, 1, 0))},
        {"large ill-conditioned scale",
         ScaleMatrix(Point3(1000, 0.5f, 1)) * rotation(-0.4f, Point3(3, 1, 2))},
        {"mirror with scale",
         ScaleMatrix(Point3(2, -3, 1)) * rotation(-2.0f, Point3(1, 1, 1)) * TransMatrix(Point3(7, 8, 9))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AffineParts parts;
        decomp_affine(c.m, &parts);
        Matrix3 back;
        comp_affine(parts, &back);
        expect_near(back, c.m, 2e-5f);
        // q and -q are the same rotation; w >= 0 settles which one is returned.
        EXPECT_GE(parts.q.w, 0.0f);
        // The stretch is never negative, so a mirror has to show in f. Scale (2, -3, 1) has
        // determinant -6: the minus goes to f and to the rotation, and k keeps only sizes.
        EXPECT_GE(parts.k.x, 0.0f);
        EXPECT_GE(parts.k.y, 0.0f);
        EXPECT_GE(parts.k.z, 0.0f);
    }
}

TEST(DecompAffine, KnownPartsOfSimpleTransforms)
{
    // Both the sine and the cosine of 45 degrees, half the turn: 90 degrees about Z is (0, 0,
    // 0.7071, 0.7071).
    const float root = std::sqrt(0.5f);
    AffineParts parts;

    // Scale, then 90 degrees about Z, then a move: each part comes back as itself.
    decomp_affine(ScaleMatrix(Point3(2, 3, 4)) * RotateZMatrix(kHalfPi) * TransMatrix(Point3(1, 2, 3)),
                  &parts);
    EXPECT_EQ(parts.t, Point3(1, 2, 3));
    EXPECT_NEAR(parts.q.x, 0.0f, 1e-6f);
    EXPECT_NEAR(parts.q.y, 0.0f, 1e-6f);
    EXPECT_NEAR(parts.q.z, root, 1e-6f);
    EXPECT_NEAR(parts.q.w, root, 1e-6f);
    EXPECT_EQ(parts.f, 1.0f);
    Matrix3 stretch_rotation;
    parts.u.MakeMatrix(stretch_rotation);
    // k follows the stretch axes: the x axis is scaled by 2, whichever order u chose.
    const Point3 stretched_x =
        VectorTransform(Inverse(stretch_rotation) * ScaleMatrix(parts.k) * stretch_rotation, Point3(1, 0, 0));
    EXPECT_NEAR(stretched_x.x, 2.0f, 1e-5f);

    // A mirror of x: sign -1, and the rotation is the half turn about x that -M is.
    decomp_affine(ScaleMatrix(Point3(-1, 1, 1)), &parts);
    EXPECT_EQ(parts.f, -1.0f);
    // With w = 0 the rule w >= 0 cannot choose between x = 1 and x = -1, so only the size is
    // checked.
    EXPECT_NEAR(std::fabs(parts.q.x), 1.0f, 1e-6f);
    EXPECT_NEAR(parts.q.w, 0.0f, 1e-6f);
    EXPECT_EQ(parts.k, Point3(1, 1, 1));

    // The exact identity gives the exact identity rotation, byte for byte.
    decomp_affine(Matrix3(1), &parts);
    EXPECT_EQ(parts.q, Quat(0, 0, 0, 1));
    // Float comparison takes -0 and 0 as equal, so the sign bit needs a check of its own.
    EXPECT_FALSE(std::signbit(parts.q.x));
}

TEST(DecompAffine, TheRotationComesBackWhateverTheScale)
{
    // Made canonical so that its components can be compared one by one with q, which has w >= 0 as
    // well.
    const Quat turn = Quat(QFromAngAxis(1.0f, Point3(1, 2, -1))).MakeCanonical();
    Matrix3 turn_matrix;
    turn.MakeMatrix(turn_matrix);
    for (const Point3& scale : {Point3(1, 1, 1), Point3(1e-5f, 1e-5f, 1e-5f), Point3(300, 300, 300),
                                Point3(2, 0.5f, 7), Point3(1000, 0.5f, 1), Point3(-2, -2, -2)})
    {
        SCOPED_TRACE(testing::Message() << scale.x << " " << scale.y << " " << scale.z);
        AffineParts parts;
        decomp_affine(ScaleMatrix(scale) * turn_matrix, &parts);
        EXPECT_NEAR(parts.q.x, turn.x, 2e-6f);
        EXPECT_NEAR(parts.q.y, turn.y, 2e-6f);
        EXPECT_NEAR(parts.q.z, turn.z, 2e-6f);
        EXPECT_NEAR(parts.q.w, turn.w, 2e-6f);
        // Looking at x is enough, as the one mirrored scale is negative on all three axes. Its
        // determinant is -8, so f is -1 and q remains the plain turn.
        EXPECT_EQ(parts.f, scale.x < 0 ? -1.0f : 1.0f);
    }
}

// A zero scale loses directions, so the matrix alone no longer fixes the rotation. The test
// therefore asks for a unit quaternion, finite stretches and a matching round trip, not for
// particular parts.
TEST(DecompAffine, ASingularTransformStillGivesARotation)
{
    for (const Point3& scale : {Point3(1, 0, 1), Point3(0, 0, 2), Point3(0, 0, 0)})
    {
        AffineParts parts;
        decomp_affine(ScaleMatrix(scale) * RotateZMatrix(0.5f), &parts);
        const float length = std::sqrt(parts.q.x * parts.q.x + parts.q.y * parts.q.y + parts.q.z * parts.q.z +
                                       parts.q.w * parts.q.w);
        EXPECT_NEAR(length, 1.0f, 1e-6f);
        EXPECT_TRUE(std::isfinite(parts.k.x) && std::isfinite(parts.k.y) && std::isfinite(parts.k.z));
        Matrix3 back;
        comp_affine(parts, &back);
        expect_near(back, ScaleMatrix(scale) * RotateZMatrix(0.5f), 1e-5f);
    }
}

} // namespace
