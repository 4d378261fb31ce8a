// A bake samples each curve at increasing times and lets the sampler start where it last fell;
// wherever the times go, the values are those of a search from scratch, bit for bit.
#include "host/import/description/curvesample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

namespace
{

source::Curve rotation_curve(source::Interpolation interpolation, std::vector<float> times)
{
    source::Curve curve;
    curve.path = source::Path::rotation;
    curve.interpolation = interpolation;
    curve.times = std::move(times);
    for (size_t k = 0; k < curve.times.size(); ++k)
    {
        const float angle = 0.4f * float(k);
        curve.values.insert(curve.values.end(), {std::sin(angle), 0.0f, 0.0f, std::cos(angle)});
    }
    return curve;
}

TEST(CurveSample, ACursorGivesTheValuesOfASearchFromScratch)
{
    // Keys at one time (a jump) and a key list long enough that a search takes several halvings.
    std::vector<float> many;
    for (int k = 0; k < 40; ++k)
        many.push_back(0.1f * float(k));
    const source::Curve curves[] = {
        rotation_curve(source::Interpolation::linear, {0.0f, 0.5f, 0.5f, 0.5f, 1.0f, 2.0f}),
        rotation_curve(source::Interpolation::step, {0.0f, 0.5f, 1.0f}),
        rotation_curve(source::Interpolation::linear, many),
    };
    const double times[] = {-1.0, 0.0, 0.25, 0.5, 0.5, 0.75, 1.0,  1.5,
                            3.9,  0.3, 0.05, 2.0, 5.0, 0.5,  0.49, 3.85};
    for (size_t c = 0; c < std::size(curves); ++c)
    {
        source::Curve vector = curves[c];
        vector.path = source::Path::translation;
        vector.values.clear();
        for (size_t k = 0; k < vector.times.size(); ++k)
            vector.values.insert(vector.values.end(), {float(k), 2.0f * float(k), 0.5f});
        CurveCursor rotation_cursor, vector_cursor;
        for (double t : times)
        {
            const source::Quat q = sample_rotation(curves[c], t, &rotation_cursor);
            const source::Quat fresh = sample_rotation(curves[c], t);
            EXPECT_TRUE(q.x == fresh.x && q.y == fresh.y && q.z == fresh.z && q.w == fresh.w)
                << "curve " << c << " at " << t;
            const source::Vec3 v = sample_vector(vector, t, &vector_cursor);
            const source::Vec3 fresh_v = sample_vector(vector, t);
            EXPECT_TRUE(v.x == fresh_v.x && v.y == fresh_v.y && v.z == fresh_v.z)
                << "curve " << c << " at " << t;
        }
    }
    // After the jump at 0.5 the last of its keys holds: the value there is the fourth key's.
    CurveCursor cursor;
    const source::Quat at_jump = sample_rotation(curves[0], 0.5, &cursor);
    EXPECT_FLOAT_EQ(at_jump.x, std::sin(1.2f));
}

} // namespace
