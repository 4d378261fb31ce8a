#pragma once
// Affine transforms in the row-vector convention.
//
// A Matrix3 is 4 rows of 3 floats and a flags word. A point p (a row vector) is transformed
// as p' = p.x * row 0 + p.y * row 1 + p.z * row 2 + row 3: rows 0 to 2 are the images of the
// axes, row 3 is the translation. In a product A * B, A is applied first, then B; so a child's
// world transform is its local transform times its parent's world transform.
//
// Products and inverses are computed in double precision and rounded once to float, so the
// same input always gives the same bytes.
#include "hostsdk/api.h"
#include "hostsdk/point3.h"

class Quat;

// Flags word bits: which parts are known to be the identity. They are a hint kept by the
// operations below; no operation relies on them.
constexpr unsigned int POS_IDENT = 1u;
constexpr unsigned int ROT_IDENT = 2u;
constexpr unsigned int SCL_IDENT = 4u;
constexpr unsigned int MAT_IDENT = POS_IDENT | ROT_IDENT | SCL_IDENT;

class HOSTSDK_API Matrix3
{
public:
    // All zero, flags cleared. Inline: arrays of matrices are made a key at a time, and a call
    // into the library for each element cost more than the zeros.
    Matrix3() : m{}, flags(0) {}
    // The identity when init is non-zero, all zero otherwise.
    explicit Matrix3(int init);
    Matrix3(const Point3& row0, const Point3& row1, const Point3& row2, const Point3& row3);

    void IdentityMatrix();
    void Zero();
    // Clears the translation (row 3).
    void NoTrans();
    // Replaces the matrix by its inverse (see Inverse).
    void Invert();

    Point3 GetRow(int i) const { return {m[i][0], m[i][1], m[i][2]}; }
    void SetRow(int i, const Point3& p);
    Point3 GetTrans() const { return GetRow(3); }
    void SetTrans(const Point3& p);

    // Each of these applies the given transform after this one (this = this * T).
    void Translate(const Point3& p);
    void RotateX(float radians);
    void RotateY(float radians);
    void RotateZ(float radians);
    void Scale(const Point3& s);

    Matrix3 operator*(const Matrix3& b) const;
    Matrix3& operator*=(const Matrix3& b);
    bool operator==(const Matrix3& b) const;
    bool operator!=(const Matrix3& b) const { return !(*this == b); }

    // p * this, translation included.
    Point3 PointTransform(const Point3& p) const;
    // p * the 3x3 part, translation ignored (for directions and normals).
    Point3 VectorTransform(const Point3& p) const;

    // True when every element equals the identity's exactly.
    bool IsIdentity() const;

    unsigned int GetFlags() const { return flags; }
    void SetFlags(unsigned int f) { flags = f; }
    void ClearFlags() { flags = 0; }

    float (*GetAddr())[3] { return m; }
    const float (*GetAddr() const)[3] { return m; }

    float m[4][3];
    unsigned int flags;
};

static_assert(sizeof(Matrix3) == 52, "4 rows of 3 floats and a flags word");

// p * M, translation included.
inline Point3 operator*(const Point3& p, const Matrix3& m)
{
    return m.PointTransform(p);
}
inline Point3 VectorTransform(const Matrix3& m, const Point3& p)
{
    return m.VectorTransform(p);
}

// The inverse of an affine transform: Inverse(M) * M and M * Inverse(M) are the identity.
// A matrix whose 3x3 part is singular (or not finite) has no inverse; the identity is
// returned for it, so a degenerate transform never spreads NaNs.
HOSTSDK_API Matrix3 Inverse(const Matrix3& m);

HOSTSDK_API Matrix3 TransMatrix(const Point3& p);
HOSTSDK_API Matrix3 ScaleMatrix(const Point3& s);
// Rotations by the given angle, counter-clockwise when looking from the positive axis
// towards the origin (right-handed): RotateZMatrix(pi/2) takes the x axis to the y axis.
HOSTSDK_API Matrix3 RotateXMatrix(float radians);
HOSTSDK_API Matrix3 RotateYMatrix(float radians);
HOSTSDK_API Matrix3 RotateZMatrix(float radians);
