/*
 * Converts between rotation matrices and unit quaternions, and composes, normalises and blends
 * such quaternions. Conversions, normalising and blend weights are computed in double and narrowed
 * to float at the end, while the product and dot product stay in float. Only the constructor from
 * a matrix settles the sign through MakeCanonical; products, axis-angle results and Slerp keep
 * whatever sign the arithmetic gives.
 */
#include "hostsdk/quat.h"

#include "hostsdk/matrix3.h"

#include <cmath>

Quat::Quat(const Matrix3& r)
{
    // Shepperd's method on the largest of w, x, y, z, in double. r is the row-vector matrix,
    // the transpose of the column-vector matrix the usual formulas are written for.
    const auto e = [&r](int i, int j) { return double(r.m[i][j]); };
    const double trace = e(0, 0) + e(1, 1) + e(2, 2);
    double qx, qy, qz, qw;
    // For a rotation the trace is 4w² - 1, so a positive trace puts w above one half and s = 4w
    // above 2, a well-conditioned divisor. A quarter turn about z has trace 1, giving s = 2.83 and
    // qw = qz = 0.707.
    if (trace > 0.0)
    {
        const double s = std::sqrt(trace + 1.0) * 2.0;
        qw = 0.25 * s;
        qx = (e(1, 2) - e(2, 1)) / s;
        qy = (e(2, 0) - e(0, 2)) / s;
        qz = (e(0, 1) - e(1, 0)) / s;
    }
    else if (e(0, 0) >= e(1, 1) && e(0, 0) >= e(2, 2))
    {
        // Here s is 4x. A half turn about x has the diagonal (1, -1, -1), so s is 4, qx is 1 and
        // qw is 0.
        const double s = std::sqrt(1.0 + e(0, 0) - e(1, 1) - e(2, 2)) * 2.0;
        qw = (e(1, 2) - e(2, 1)) / s;
        qx = 0.25 * s;
        qy = (e(1, 0) + e(0, 1)) / s;
        qz = (e(2, 0) + e(0, 2)) / s;
    }
    else if (e(1, 1) >= e(2, 2))
    {
        const double s = std::sqrt(1.0 + e(1, 1) - e(0, 0) - e(2, 2)) * 2.0;
        qw = (e(2, 0) - e(0, 2)) / s;
        qx = (e(1, 0) + e(0, 1)) / s;
        qy = 0.25 * s;
        qz = (e(2, 1) + e(1, 2)) / s;
    }
    else
    {
        const double s = std::sqrt(1.0 + e(2, 2) - e(0, 0) - e(1, 1)) * 2.0;
        qw = (e(0, 1) - e(1, 0)) / s;
        qx = (e(2, 0) + e(0, 2)) / s;
        qy = (e(2, 1) + e(1, 2)) / s;
        qz = 0.25 * s;
    }
    const double length = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
    // Written as a negation so that a NaN length also falls back to the identity.
    if (!(length > 0.0) || !std::isfinite(length))
    {
        *this = Quat();
        return;
    }
    // One loop of four quotients, which the compiler pairs (each still rounded alone).
    double unit[4] = {qx, qy, qz, qw};
    for (double& e : unit)
        e /= length;
    x = float(unit[0]);
    y = float(unit[1]);
    z = float(unit[2]);
    w = float(unit[3]);
    MakeCanonical();
}

void Quat::MakeMatrix(Matrix3& m) const
{
    const double qx = x, qy = y, qz = z, qw = w;
    m.IdentityMatrix();
    m.m[0][0] = float(1.0 - 2.0 * (qy * qy + qz * qz));
    m.m[0][1] = float(2.0 * (qx * qy + qz * qw));
    m.m[0][2] = float(2.0 * (qx * qz - qy * qw));
    m.m[1][0] = float(2.0 * (qx * qy - qz * qw));
    m.m[1][1] = float(1.0 - 2.0 * (qx * qx + qz * qz));
    m.m[1][2] = float(2.0 * (qy * qz + qx * qw));
    m.m[2][0] = float(2.0 * (qx * qz + qy * qw));
    m.m[2][1] = float(2.0 * (qy * qz - qx * qw));
    m.m[2][2] = float(1.0 - 2.0 * (qx * qx + qy * qy));
    m.flags = IsIdentity() ? MAT_IDENT : (POS_IDENT | SCL_IDENT);
}

Quat& Quat::Normalize()
{
    const double length = std::sqrt(double(x) * x + double(y) * y + double(z) * z + double(w) * w);
    if (!(length > 0.0) || !std::isfinite(length))
        return *this = Quat();
    x = float(x / length);
    y = float(y / length);
    z = float(z / length);
    w = float(w / length);
    return *this;
}

Quat& Quat::MakeCanonical()
{
    bool flip = w < 0.0f;
    // Matches -0 as well. With w zero, the first non-zero component decides the sign: (-1, 0, 0,
    // 0) becomes (1, 0, 0, 0).
    if (w == 0.0f)
        flip = x != 0.0f ? x < 0.0f : (y != 0.0f ? y < 0.0f : z < 0.0f);
    if (flip)
        *this = Quat(-x, -y, -z, -w);
    // Adding +0 turns a negative zero into a positive one and leaves every other value alone.
    x += 0.0f;
    y += 0.0f;
    z += 0.0f;
    w += 0.0f;
    return *this;
}

Quat Quat::operator*(const Quat& b) const
{
    // Hamilton product b * this: this rotation first, then b.
    const Quat& a = *this;
    // Two quarter turns about z, each (0, 0, 0.707, 0.707), give z = 1 and w = 0, a half turn. The
    // product isn't rescaled, so rounding error builds up over long chains until Normalize is
    // called.
    return {b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y, b.w * a.y - b.x * a.z + b.y * a.w + b.z * a.x,
            b.w * a.z + b.x * a.y - b.y * a.x + b.z * a.w, b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z};
}

Quat QFromAngAxis(float radians, const Point3& axis)
{
    const Point3 unit = Normalize(axis);
    const double half = double(radians) * 0.5;
    const double s = std::sin(half);
    return {float(unit.x * s), float(unit.y * s), float(unit.z * s), float(std::cos(half))};
}

float QuatDot(const Quat& a, const Quat& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

Quat Slerp(const Quat& a, const Quat& b, float t)
{
    double cosine = QuatDot(a, b);
    double sign = 1.0;
    // q and -q are the same rotation, so negating b's weight when the dot product is negative
    // picks the shorter arc.
    if (cosine < 0.0)
    {
        cosine = -cosine;
        sign = -1.0;
    }
    double wa, wb;
    if (cosine > 0.9999)
    {
        // Nearly the same rotation: linear interpolation is exact enough and never divides by ~0.
        wa = 1.0 - t;
        wb = t;
    }
    else
    {
        const double angle = std::acos(cosine);
        const double s = std::sin(angle);
        wa = std::sin((1.0 - t) * angle) / s;
        wb = std::sin(t * angle) / s;
    }
    wb *= sign;
    Quat q(float(wa * a.x + wb * b.x), float(wa * a.y + wb * b.y), float(wa * a.z + wb * b.z),
           float(wa * a.w + wb * b.w));
    // Linear weights cut across the arc and leave the sum slightly short; this restores unit
    // length.
    return q.Normalize();
}
