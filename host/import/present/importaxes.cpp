/*
 * Restates source matrices and points in the host's row-vector form and, if the turn is on, in its
 * Z-up axes.
 */
#include "host/import/present/importaxes.h"

Matrix3 to_matrix3(const source::Mat4& m)
{
    // Column c of the description's matrix is row c of the host's.
    const float* a = m.m;
    return Matrix3(Point3(a[0], a[1], a[2]), Point3(a[4], a[5], a[6]), Point3(a[8], a[9], a[10]),
                   Point3(a[12], a[13], a[14]));
}

AxisConversion::AxisConversion(bool turn)
    : turn_(turn), c_(Point3(1, 0, 0), Point3(0, 0, 1), Point3(0, -1, 0), Point3(0, 0, 0)),
      c_inverse_(Point3(1, 0, 0), Point3(0, 0, -1), Point3(0, 1, 0), Point3(0, 0, 0))
{
}

Matrix3 AxisConversion::transform(const Matrix3& m) const
{
    return turn_ ? c_inverse_ * m * c_ : m;
}

Point3 AxisConversion::point(const Point3& p) const
{
    // p * C written out, so it has to agree with the rows of c_: (1, 2, 3) becomes (1, -3, 2).
    return turn_ ? Point3(p.x, -p.z, p.y) : p;
}
