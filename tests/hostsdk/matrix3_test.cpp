#include "hostsdk/matrix3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{

constexpr float kHalfPi = 1.57079632679f;

void expect_near(const Matrix3& a, const Matrix3& b, float tolerance = 1e-5f)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << "row " << r << " column " << c;
}

void expect_near(const Point3& a, const Point3& b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(Matrix3, RowVectorConventionAppliesTheLeftFactorFirst)
{
    // Rotate the x axis onto y, then move by (10, 0, 0): (1, 0, 0) lands on (10, 1, 0).
    // The other order would give (0, 11, 0).
    const Matrix3 m = RotateZMatrix(kHalfPi) * TransMatrix(Point3(10, 0, 0));
    expect_near(Point3(1, 0, 0) * m, Point3(10, 1, 0));
    const Matrix3 other = TransMatrix(Point3(10, 0, 0)) * RotateZMatrix(kHalfPi);
    expect_near(Point3(1, 0, 0) * other, Point3(0, 11, 0));
}

TEST(Matrix3, RowsAreTheImagesOfTheAxesAndRowThreeTheTranslation)
{
    const Matrix3 m(Point3(1, 2, 3), Point3(4, 5, 6), Point3(7, 8, 9), Point3(10, 11, 12));
    EXPECT_EQ(Point3(1, 1, 1) * m, Point3(1 + 4 + 7 + 10, 2 + 5 + 8 + 11, 3 + 6 + 9 + 12));
    EXPECT_EQ(VectorTransform(m, Point3(0, 1, 0)), Point3(4, 5, 6));
}

TEST(Matrix3, InverseUndoesRotationScaleAndTranslation)
{
    const Matrix3 m = ScaleMatrix(Point3(2, 3, 0.5f)) * RotateXMatrix(0.3f) * RotateYMatrix(-1.1f) *
                      TransMatrix(Point3(5, -2, 7));
    expect_near(m * Inverse(m), Matrix3(1));
    expect_near(Inverse(m) * m, Matrix3(1));
    Matrix3 in_place = m;
    in_place.Invert();
    EXPECT_EQ(in_place, Inverse(m));
}

TEST(Matrix3, InverseOfASingularMatrixIsTheIdentity)
{
    const Matrix3 flat = ScaleMatrix(Point3(1, 0, 1)) * TransMatrix(Point3(3, 4, 5));
    EXPECT_TRUE(Inverse(flat).IsIdentity());
}

TEST(Matrix3, NoTransKeepsTheThreeByThreePart)
{
    Matrix3 m = RotateZMatrix(0.5f) * TransMatrix(Point3(1, 2, 3));
    m.NoTrans();
    EXPECT_EQ(m.GetTrans(), Point3(0, 0, 0));
    expect_near(m, RotateZMatrix(0.5f));
}

TEST(Matrix3, ConstructionAndIdentity)
{
    EXPECT_TRUE(Matrix3(1).IsIdentity());
    EXPECT_EQ(Matrix3(1).GetFlags(), MAT_IDENT);
    const Matrix3 zero;
    EXPECT_EQ(zero.GetFlags(), 0u);
    EXPECT_EQ(zero.GetRow(0), Point3(0, 0, 0));
    EXPECT_FALSE(zero.IsIdentity());
}

} // namespace

namespace
{

// The product as the header defines it: each element one double sum, term by term in the
// order written, the 3x3 rows adding a zero translation, rounded once to float.
Matrix3 written_out_product(const Matrix3& a, const Matrix3& b)
{
    Matrix3 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            out.m[r][c] = float(double(a.m[r][0]) * b.m[0][c] + double(a.m[r][1]) * b.m[1][c] +
                                double(a.m[r][2]) * b.m[2][c] + (r == 3 ? double(b.m[3][c]) : 0.0));
    return out;
}

} // namespace

TEST(Matrix3, ProductIsTheWrittenOutSumBitForBit)
{
    // Negative zeros (a zero translation turns them positive), sums that cancel, values far
    // apart in size and ones that round differently in float than in double.
    const float values[] = {-0.0f, 0.0f, 1.0f, -1.0f, 0.1f, 1e-30f, -3e7f, 16777217.0f, 0.333333343f, 1e-44f};
    uint32_t seed = 12345;
    auto next = [&seed, &values]
    {
        seed = seed * 1103515245u + 12345u;
        return values[(seed >> 16) % (sizeof values / sizeof values[0])];
    };
    for (int trial = 0; trial < 2000; ++trial)
    {
        Matrix3 a, b;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
            {
                a.m[r][c] = next();
                b.m[r][c] = next();
            }
        const Matrix3 product = a * b;
        const Matrix3 expected = written_out_product(a, b);
        ASSERT_EQ(std::memcmp(product.m, expected.m, sizeof product.m), 0) << "trial " << trial;
    }
}
