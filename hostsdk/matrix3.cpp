#include "hostsdk/matrix3.h"

#include <cmath>

namespace
{

using Rows = double[4][3];

void load(const Matrix3& a, Rows out)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            out[r][c] = a.m[r][c];
}

void store(const Rows in, Matrix3& out)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            out.m[r][c] = static_cast<float>(in[r][c]);
}

} // namespace

Matrix3::Matrix3(int init)
{
    if (init)
        IdentityMatrix();
    else
        Zero();
}

Matrix3::Matrix3(const Point3& row0, const Point3& row1, const Point3& row2, const Point3& row3)
{
    flags = 0;
    SetRow(0, row0);
    SetRow(1, row1);
    SetRow(2, row2);
    SetRow(3, row3);
}

void Matrix3::IdentityMatrix()
{
    Zero();
    m[0][0] = m[1][1] = m[2][2] = 1.0f;
    flags = MAT_IDENT;
}

void Matrix3::Zero()
{
    for (auto& row : m)
        row[0] = row[1] = row[2] = 0.0f;
    flags = 0;
}

void Matrix3::NoTrans()
{
    m[3][0] = m[3][1] = m[3][2] = 0.0f;
    flags |= POS_IDENT;
}

void Matrix3::Invert()
{
    *this = Inverse(*this);
}

void Matrix3::SetRow(int i, const Point3& p)
{
    m[i][0] = p.x;
    m[i][1] = p.y;
    m[i][2] = p.z;
    flags &= i == 3 ? ~POS_IDENT : ~(ROT_IDENT | SCL_IDENT);
}

void Matrix3::SetTrans(const Point3& p)
{
    SetRow(3, p);
}

void Matrix3::Translate(const Point3& p)
{
    *this = *this * TransMatrix(p);
}
void Matrix3::RotateX(float radians)
{
    *this = *this * RotateXMatrix(radians);
}
void Matrix3::RotateY(float radians)
{
    *this = *this * RotateYMatrix(radians);
}
void Matrix3::RotateZ(float radians)
{
    *this = *this * RotateZMatrix(radians);
}
void Matrix3::Scale(const Point3& s)
{
    *this = *this * ScaleMatrix(s);
}

Matrix3 Matrix3::operator*(const Matrix3& b) const
{
    // Row r of the product is row r of this, transformed by b; the translation row also
    // picks up b's translation.
    // In double, term by term in the same order as written out, so the product is the same
    // bits whichever way it is unrolled (the rows of the 3x3 part add a zero translation).
    // Columns 0 and 1 go as one pair of lanes and column 2 as another: each lane does the
    // scalar sum's operations in its order, but b is widened once instead of for every row.
    using Pair = double __attribute__((vector_size(16)));
    Pair b01[4], b2z[4];
    for (int r = 0; r < 4; ++r)
    {
        b01[r] = Pair{double(b.m[r][0]), double(b.m[r][1])};
        b2z[r] = Pair{double(b.m[r][2]), 0.0};
    }
    const Pair zero = {0.0, 0.0};
    Matrix3 result;
    for (int r = 0; r < 4; ++r)
    {
        const double x0 = m[r][0], x1 = m[r][1], x2 = m[r][2];
        const Pair p0 = {x0, x0}, p1 = {x1, x1}, p2 = {x2, x2};
        const Pair sum01 = p0 * b01[0] + p1 * b01[1] + p2 * b01[2] + (r == 3 ? b01[3] : zero);
        const Pair sum2 = p0 * b2z[0] + p1 * b2z[1] + p2 * b2z[2] + (r == 3 ? b2z[3] : zero);
        result.m[r][0] = static_cast<float>(sum01[0]);
        result.m[r][1] = static_cast<float>(sum01[1]);
        result.m[r][2] = static_cast<float>(sum2[0]);
    }
    result.flags = flags & b.flags;
    return result;
}

Matrix3& Matrix3::operator*=(const Matrix3& b)
{
    return *this = *this * b;
}

bool Matrix3::operator==(const Matrix3& b) const
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            if (m[r][c] != b.m[r][c])
                return false;
    return true;
}

Point3 Matrix3::PointTransform(const Point3& p) const
{
    double out[3];
    for (int c = 0; c < 3; ++c)
        out[c] = double(p.x) * m[0][c] + double(p.y) * m[1][c] + double(p.z) * m[2][c] + m[3][c];
    return {float(out[0]), float(out[1]), float(out[2])};
}

Point3 Matrix3::VectorTransform(const Point3& p) const
{
    double out[3];
    for (int c = 0; c < 3; ++c)
        out[c] = double(p.x) * m[0][c] + double(p.y) * m[1][c] + double(p.z) * m[2][c];
    return {float(out[0]), float(out[1]), float(out[2])};
}

bool Matrix3::IsIdentity() const
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            if (m[r][c] != (r == c ? 1.0f : 0.0f))
                return false;
    return true;
}

Matrix3 Inverse(const Matrix3& a)
{
    Rows x;
    load(a, x);
    // The 3x3 part's inverse by cofactors, then the translation moved back through it.
    double inv[4][3];
    inv[0][0] = x[1][1] * x[2][2] - x[1][2] * x[2][1];
    inv[0][1] = x[0][2] * x[2][1] - x[0][1] * x[2][2];
    inv[0][2] = x[0][1] * x[1][2] - x[0][2] * x[1][1];
    inv[1][0] = x[1][2] * x[2][0] - x[1][0] * x[2][2];
    inv[1][1] = x[0][0] * x[2][2] - x[0][2] * x[2][0];
    inv[1][2] = x[0][2] * x[1][0] - x[0][0] * x[1][2];
    inv[2][0] = x[1][0] * x[2][1] - x[1][1] * x[2][0];
    inv[2][1] = x[0][1] * x[2][0] - x[0][0] * x[2][1];
    inv[2][2] = x[0][0] * x[1][1] - x[0][1] * x[1][0];
    const double det = x[0][0] * inv[0][0] + x[0][1] * inv[1][0] + x[0][2] * inv[2][0];
    if (det == 0.0 || !std::isfinite(det))
        return Matrix3(1);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            inv[r][c] /= det;
    for (int c = 0; c < 3; ++c)
        inv[3][c] = -(x[3][0] * inv[0][c] + x[3][1] * inv[1][c] + x[3][2] * inv[2][c]);
    Matrix3 result;
    store(inv, result);
    result.flags = a.flags;
    return result;
}

Matrix3 TransMatrix(const Point3& p)
{
    Matrix3 m(1);
    m.SetTrans(p);
    return m;
}

Matrix3 ScaleMatrix(const Point3& s)
{
    Matrix3 m(1);
    m.m[0][0] = s.x;
    m.m[1][1] = s.y;
    m.m[2][2] = s.z;
    m.flags = POS_IDENT | ROT_IDENT;
    return m;
}

namespace
{

// The rotation in the plane of axes i and j that takes axis i towards axis j.
Matrix3 plane_rotation(int i, int j, float radians)
{
    const double c = std::cos(double(radians));
    const double s = std::sin(double(radians));
    Matrix3 m(1);
    m.m[i][i] = float(c);
    m.m[i][j] = float(s);
    m.m[j][i] = float(-s);
    m.m[j][j] = float(c);
    m.flags = POS_IDENT | SCL_IDENT;
    return m;
}

} // namespace

Matrix3 RotateXMatrix(float radians)
{
    return plane_rotation(1, 2, radians);
}
Matrix3 RotateYMatrix(float radians)
{
    return plane_rotation(2, 0, radians);
}
Matrix3 RotateZMatrix(float radians)
{
    return plane_rotation(0, 1, radians);
}
