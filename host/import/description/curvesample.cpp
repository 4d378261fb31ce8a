#include "host/import/description/curvesample.h"

#include <algorithm>
#include <cmath>

namespace
{

// Where a time lies among a curve's keys: key k, and the fraction of the way to key k + 1
// (next false where the curve holds key k: before the first key, after the last, on a
// step, between keys at one time).
struct Bracket
{
    size_t key = 0;
    bool next = false;
    float fraction = 0;
};

// The last key at or before time, for a time after the first key and before the last (the
// times do not decrease, so it is the one key with t[k] <= time < t[k + 1]). The cursor's key
// or the one after it usually is; otherwise the search halves without a branch on the
// comparison, which would be mispredicted half the time.
size_t last_key_at_or_before(const std::vector<float>& t, double time, CurveCursor* cursor)
{
    if (cursor)
        for (size_t k = cursor->key; k + 1 < t.size() && k <= cursor->key + 1; ++k)
            if (t[k] <= time && time < t[k + 1])
                return cursor->key = k;
    const float* first = t.data();
    for (size_t n = t.size(); n > 1;)
    {
        const size_t half = n / 2;
        first = first[half] <= time ? first + half : first;
        n -= half;
    }
    const size_t low = size_t(first - t.data());
    if (cursor)
        cursor->key = low;
    return low;
}

Bracket bracket(const source::Curve& curve, double time, CurveCursor* cursor)
{
    const std::vector<float>& t = curve.times;
    if (time <= t.front())
        return {0, false, 0.0f};
    if (time >= t.back())
        return {t.size() - 1, false, 0.0f};
    const size_t low = last_key_at_or_before(t, time, cursor);
    const double span = double(t[low + 1]) - double(t[low]);
    if (curve.interpolation == source::Interpolation::step || span <= 0.0)
        return {low, false, 0.0f};
    return {low, true, float((time - double(t[low])) / span)};
}

// A cubic curve at seconds: the Hermite segment between the keys around it (values and
// tangents as stored; tangents scaled by the segment's length). Writes width floats.
void sample_cubic(const source::Curve& curve, double seconds, size_t w, float* out)
{
    const size_t keys = curve.times.size();
    auto value = [&](size_t k, size_t part) { return &curve.values[(3 * k + part) * w]; };
    if (seconds <= curve.times.front() || keys == 1)
    {
        std::copy(value(0, 1), value(0, 1) + w, out);
        return;
    }
    if (seconds >= curve.times.back())
    {
        std::copy(value(keys - 1, 1), value(keys - 1, 1) + w, out);
        return;
    }
    const size_t k = size_t(std::upper_bound(curve.times.begin(), curve.times.end(), float(seconds)) -
                            curve.times.begin()) -
                     1;
    const double span = double(curve.times[k + 1]) - curve.times[k];
    const double s = span > 0 ? (seconds - curve.times[k]) / span : 0.0;
    const double s2 = s * s;
    const double s3 = s2 * s;
    for (size_t i = 0; i < w; ++i)
        out[i] = float((2 * s3 - 3 * s2 + 1) * value(k, 1)[i] + (s3 - 2 * s2 + s) * span * value(k, 2)[i] +
                       (-2 * s3 + 3 * s2) * value(k + 1, 1)[i] + (s3 - s2) * span * value(k + 1, 0)[i]);
}

source::Quat normalized(source::Quat q)
{
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (length)
    {
        const float inverse = 1.0f / length;
        q.x *= inverse;
        q.y *= inverse;
        q.z *= inverse;
        q.w *= inverse;
    }
    return q;
}

source::Quat slerp(const source::Quat& a, source::Quat b, float t)
{
    float cosom = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    if (cosom < 0.0f)
    {
        cosom = -cosom;
        b = {-b.x, -b.y, -b.z, -b.w};
    }
    float sclp = 1.0f - t;
    float sclq = t;
    if (1.0f - cosom > 0.0001f)
    {
        const float omega = std::acos(cosom);
        const float sinom = std::sin(omega);
        sclp = std::sin((1.0f - t) * omega) / sinom;
        sclq = std::sin(t * omega) / sinom;
    }
    return {sclp * a.x + sclq * b.x, sclp * a.y + sclq * b.y, sclp * a.z + sclq * b.z,
            sclp * a.w + sclq * b.w};
}

// The value group of key k (the middle one of a cubic key).
const float* key_value(const source::Curve& curve, size_t k, size_t w)
{
    return curve.interpolation == source::Interpolation::cubic ? &curve.values[(3 * k + 1) * w]
                                                               : &curve.values[k * w];
}

} // namespace

source::Vec3 sample_vector(const source::Curve& curve, double seconds, CurveCursor* cursor)
{
    source::Vec3 out;
    if (curve.interpolation == source::Interpolation::cubic)
    {
        sample_cubic(curve, seconds, 3, &out.x);
        return out;
    }
    const Bracket at = bracket(curve, seconds, cursor);
    const float* a = key_value(curve, at.key, 3);
    if (!at.next)
        return {a[0], a[1], a[2]};
    const float* b = key_value(curve, at.key + 1, 3);
    return {a[0] + (b[0] - a[0]) * at.fraction, a[1] + (b[1] - a[1]) * at.fraction,
            a[2] + (b[2] - a[2]) * at.fraction};
}

source::Quat sample_rotation(const source::Curve& curve, double seconds, CurveCursor* cursor)
{
    source::Quat out;
    if (curve.interpolation == source::Interpolation::cubic)
    {
        sample_cubic(curve, seconds, 4, &out.x);
        return normalized(out);
    }
    const Bracket at = bracket(curve, seconds, cursor);
    const float* a = key_value(curve, at.key, 4);
    const source::Quat first{a[0], a[1], a[2], a[3]};
    if (!at.next)
        return first;
    const float* b = key_value(curve, at.key + 1, 4);
    return normalized(slerp(first, {b[0], b[1], b[2], b[3]}, at.fraction));
}

bool leaves_rest(const source::Curve& curve, const source::Vec3& rest, float tolerance)
{
    const float size = std::sqrt(rest.x * rest.x + rest.y * rest.y + rest.z * rest.z);
    for (size_t k = 0; k < curve.times.size(); ++k)
    {
        const float* v = key_value(curve, k, 3);
        const float d = std::fabs(v[0] - rest.x) + std::fabs(v[1] - rest.y) + std::fabs(v[2] - rest.z);
        if (d > tolerance * (1.0f + size))
            return true;
    }
    return false;
}

bool leaves_rest(const source::Curve& curve, const source::Quat& rest)
{
    for (size_t k = 0; k < curve.times.size(); ++k)
    {
        const float* q = key_value(curve, k, 4);
        const float dot = q[0] * rest.x + q[1] * rest.y + q[2] * rest.z + q[3] * rest.w;
        if (std::fabs(dot) < 1.0f - 1e-7f)
            return true;
    }
    return false;
}

std::vector<bool> animated_nodes(const source::Description& description)
{
    std::vector<bool> animated(description.nodes.size(), false);
    for (const source::Clip& clip : description.clips)
        for (const source::Curve& curve : clip.curves)
            if (curve.node >= 0 && size_t(curve.node) < animated.size())
                animated[size_t(curve.node)] = true;
    return animated;
}
