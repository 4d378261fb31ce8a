/*
 * Builds, multiplies, inverts and takes apart 4x4 transforms stored column by column: the element
 * at a row and column is m[column * 4 + row], and the translation sits in m[12] to m[14]. compose
 * makes a matrix from a node's parts; decompose recovers them, with determinant3 to turn away
 * mirrored matrices and normalize to finish the rotation. The functions share no state.
 */
#include "host/import/description/sourcemath.h"

#include <cmath>

namespace source
{

Mat4 multiply(const Mat4& a, const Mat4& b)
{
    Mat4 out;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
        {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += double(a.m[k * 4 + row]) * b.m[column * 4 + k];
            out.m[column * 4 + row] = float(sum);
        }
    return out;
}

Mat4 compose(const Vec3& t, const Quat& r, const Vec3& s)
{
    const double x = r.x, y = r.y, z = r.z, w = r.w;
    // The quaternion must have unit length: it is not normalised here, and another length would
    // distort the matrix. A quarter turn about Z, (0, 0, 0.7071, 0.7071), gives the first column
    // (0, 1, 0), so X turns into Y.
    const double rotation[9] = {
        1 - 2 * (y * y + z * z), 2 * (x * y + z * w),     2 * (x * z - y * w),     // first column
        2 * (x * y - z * w),     1 - 2 * (x * x + z * z), 2 * (y * z + x * w),     // second
        2 * (x * z + y * w),     2 * (y * z - x * w),     1 - 2 * (x * x + y * y), // third
    };
    const double scale[3] = {s.x, s.y, s.z};
    Mat4 out;
    // Scaling whole columns applies the scale before the rotation. The bottom row stays as Mat4
    // starts it, the identity's 0 0 0 1.
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            out.m[column * 4 + row] = float(rotation[column * 3 + row] * scale[column]);
    out.m[12] = t.x;
    out.m[13] = t.y;
    out.m[14] = t.z;
    return out;
}

Vec3 transform_point(const Mat4& m, const Vec3& p)
{
    // The bottom row is not used and nothing is divided by w, so the matrix has to be affine.
    const double x = p.x, y = p.y, z = p.z;
    return {float(m.m[0] * x + m.m[4] * y + m.m[8] * z + m.m[12]),
            float(m.m[1] * x + m.m[5] * y + m.m[9] * z + m.m[13]),
            float(m.m[2] * x + m.m[6] * y + m.m[10] * z + m.m[14])};
}

Vec3 transform_direction(const Mat4& m, const Vec3& d)
{
    const double x = d.x, y = d.y, z = d.z;
    return {float(m.m[0] * x + m.m[4] * y + m.m[8] * z), float(m.m[1] * x + m.m[5] * y + m.m[9] * z),
            float(m.m[2] * x + m.m[6] * y + m.m[10] * z)};
}

double determinant3(const Mat4& m)
{
    // Expanded along the first row of the linear part. The sign tells handedness: scales 2, 3, 4
    // give 24, while -1, 1, 1 give -1.
    const float* a = m.m;
    return double(a[0]) * (double(a[5]) * a[10] - double(a[9]) * a[6]) -
           double(a[4]) * (double(a[1]) * a[10] - double(a[9]) * a[2]) +
           double(a[8]) * (double(a[1]) * a[6] - double(a[5]) * a[2]);
}

Mat4 inverse(const Mat4& source)
{
    // Gauss-Jordan with partial pivoting on a 4x8 block, rows of the row-major view.
    double block[4][8];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            block[row][column] = source.m[column * 4 + row];
            block[row][column + 4] = row == column ? 1 : 0;
        }
    for (int pivot = 0; pivot < 4; ++pivot)
    {
        int best = pivot;
        for (int row = pivot + 1; row < 4; ++row)
            if (std::fabs(block[row][pivot]) > std::fabs(block[best][pivot]))
                best = row;
        // Written as a negation so that a NaN pivot also counts as singular.
        if (!(std::fabs(block[best][pivot]) > 0))
            return Mat4{};
        for (int column = 0; column < 8; ++column)
            std::swap(block[pivot][column], block[best][column]);
        const double scale = 1 / block[pivot][pivot];
        for (int column = 0; column < 8; ++column)
            block[pivot][column] *= scale;
        for (int row = 0; row < 4; ++row)
            if (row != pivot && block[row][pivot] != 0)
            {
                // Copied first, since the loop below turns this very element into zero on its way;
                // `scale` above is taken out for the same reason.
                const double factor = block[row][pivot];
                for (int column = 0; column < 8; ++column)
                    block[row][column] -= factor * block[pivot][column];
            }
    }
    Mat4 out;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            out.m[column * 4 + row] = float(block[row][column + 4]);
    return out;
}

Quat normalize(const Quat& q)
{
    const double length =
        std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w);
    // Also true for a NaN length, which a plain test for zero would let through.
    if (!(length > 0))
        return Quat{};
    return {float(q.x / length), float(q.y / length), float(q.z / length), float(q.w / length)};
}

bool decompose(const Mat4& m, Vec3& translation, Quat& rotation, Vec3& scale)
{
    auto length = [&](int c)
    {
        return std::sqrt(m.m[c * 4] * m.m[c * 4] + m.m[c * 4 + 1] * m.m[c * 4 + 1] +
                         m.m[c * 4 + 2] * m.m[c * 4 + 2]);
    };
    const Vec3 s{length(0), length(1), length(2)};
    // Column lengths are never negative, so a mirroring could not be expressed in the scale and is
    // refused. NaN fails these tests too.
    if (!(s.x > 0 && s.y > 0 && s.z > 0) || !(determinant3(m) > 0))
        return false;
    const float k[3] = {s.x, s.y, s.z};
    auto at = [&](int row, int column) { return m.m[column * 4 + row] / k[column]; };
    // Shepperd's method: the largest of the four candidates keeps the square root well away
    // from zero.
    const float trace = at(0, 0) + at(1, 1) + at(2, 2);
    Quat q;
    if (trace > 0)
    {
        // r is four times w here: the identity's trace of 3 gives r = 4 and w = 1. The other
        // branches do the same for x, y or z: a half turn about X has the diagonal 1, -1, -1 and
        // gives r = 4, x = 1.
        const float r = 2 * std::sqrt(1 + trace);
        q = {(at(2, 1) - at(1, 2)) / r, (at(0, 2) - at(2, 0)) / r, (at(1, 0) - at(0, 1)) / r, r / 4};
    }
    else if (at(0, 0) > at(1, 1) && at(0, 0) > at(2, 2))
    {
        const float r = 2 * std::sqrt(1 + at(0, 0) - at(1, 1) - at(2, 2));
        q = {r / 4, (at(0, 1) + at(1, 0)) / r, (at(0, 2) + at(2, 0)) / r, (at(2, 1) - at(1, 2)) / r};
    }
    else if (at(1, 1) > at(2, 2))
    {
        const float r = 2 * std::sqrt(1 + at(1, 1) - at(0, 0) - at(2, 2));
        q = {(at(0, 1) + at(1, 0)) / r, r / 4, (at(1, 2) + at(2, 1)) / r, (at(0, 2) - at(2, 0)) / r};
    }
    else
    {
        const float r = 2 * std::sqrt(1 + at(2, 2) - at(0, 0) - at(1, 1));
        q = {(at(0, 2) + at(2, 0)) / r, (at(1, 2) + at(2, 1)) / r, r / 4, (at(1, 0) - at(0, 1)) / r};
    }
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w))
        return false;
    // The outputs are written after the last test, which is what leaves the caller's values alone
    // on a false return.
    translation = {m.m[12], m.m[13], m.m[14]};
    rotation = normalize(q);
    scale = s;
    return true;
}

} // namespace source
