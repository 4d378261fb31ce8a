// source::decompose undoes source::compose: every branch of the rotation's reading (a half
// turn about each axis takes the branches where the trace is not positive), and refuses what
// has no rigid reading.
#include "host/import/description/sourcemath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

TEST(SourceMath, DecomposeGivesBackTheParts)
{
    // The trace of a rotation matrix is 4w^2 - 1. The quarter turn about X, with w = h, gives 1,
    // the half turns give -1, and the last rotation, with w = 0.5, gives exactly 0, the border
    // between the branches.
    const float h = 0.70710678f;
    const source::Quat rotations[] = {
        {0, 0, 0, 1}, {h, 0, 0, h}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0.5f, -0.5f, 0.5f, 0.5f},
    };
    for (const source::Quat& r : rotations)
    {
        SCOPED_TRACE(testing::Message() << r.x << " " << r.y << " " << r.z << " " << r.w);
        // Three different scales show up a mix-up of axes.
        const source::Vec3 t{1, -2, 3}, s{2, 0.5f, 1};
        source::Vec3 translation, scale;
        source::Quat rotation;
        ASSERT_TRUE(source::decompose(source::compose(t, r, s), translation, rotation, scale));
        EXPECT_NEAR(translation.x, t.x, 1e-6f);
        EXPECT_NEAR(translation.y, t.y, 1e-6f);
        EXPECT_NEAR(translation.z, t.z, 1e-6f);
        EXPECT_NEAR(scale.x, s.x, 1e-6f);
        EXPECT_NEAR(scale.y, s.y, 1e-6f);
        EXPECT_NEAR(scale.z, s.z, 1e-6f);
        const float dot = rotation.x * r.x + rotation.y * r.y + rotation.z * r.z + rotation.w * r.w;
        EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-6f) << "q and -q are one rotation";
    }
}

TEST(SourceMath, DecomposeRefusesWhatHasNoRigidReading)
{
    // A mirror has a negative determinant, which no rotation with positive scales can give; a zero
    // scale leaves an axis without a direction.
    const source::Mat4 mirrored = source::compose({}, {}, {-1, 1, 1});
    const source::Mat4 flat = source::compose({}, {}, {1, 0, 1});
    // Both matrices have zero translation, so the sevens would be overwritten if a part were
    // stored before the refusal.
    source::Vec3 translation{7, 7, 7}, scale;
    source::Quat rotation;
    EXPECT_FALSE(source::decompose(mirrored, translation, rotation, scale));
    EXPECT_FALSE(source::decompose(flat, translation, rotation, scale));
    EXPECT_EQ(translation.x, 7) << "the parts are left alone";
}

} // namespace
