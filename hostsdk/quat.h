#pragma once
// Rotation quaternions.
//
// Convention: a unit Quat (x, y, z, w) = (sin(a/2) * axis, cos(a/2)) denotes the right-handed
// rotation by the angle a about the unit axis: counter-clockwise when looking from the tip of
// the axis towards the origin. In the row-vector convention of Matrix3 its matrix R satisfies
// p * R = q p q^-1 (Hamilton product), so R's rows are the images of the x, y and z axes.
// Example: 90 degrees about +Z is (0, 0, sqrt(1/2), sqrt(1/2)) and takes (1, 0, 0) to (0, 1, 0).
//
// Canonical sign: q and -q denote the same rotation; the quaternions this library produces
// from matrices (Quat(Matrix3), decomp_affine) have w > 0, or w == 0 and the first non-zero of
// x, y, z positive, and never hold a negative zero, so equal rotations give equal bytes.
#include "hostsdk/api.h"
#include "hostsdk/point3.h"

class Matrix3;

class HOSTSDK_API Quat
{
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    // The identity rotation.
    Quat() = default;
    Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    // The rotation of the 3x3 part of m, which must be a rotation (orthonormal rows,
    // determinant +1); the result is normalised and canonical.
    explicit Quat(const Matrix3& m);

    // The rotation matrix of this (normalised) quaternion, translation zero.
    void MakeMatrix(Matrix3& m) const;

    void Identity() { *this = Quat(); }
    bool IsIdentity() const { return x == 0.0f && y == 0.0f && z == 0.0f && w == 1.0f; }
    // Unit length; the zero quaternion becomes the identity.
    Quat& Normalize();
    // The inverse rotation of a unit quaternion.
    Quat Conjugate() const { return {-x, -y, -z, w}; }
    Quat Inverse() const { return Conjugate(); }
    // Flips the sign to the canonical one (see above).
    Quat& MakeCanonical();

    // a * b is the rotation "a, then b", matching Matrix3: the matrix of a * b equals
    // the matrix of a times the matrix of b. (As a Hamilton product it is b a.)
    Quat operator*(const Quat& b) const;
    bool operator==(const Quat& b) const { return x == b.x && y == b.y && z == b.z && w == b.w; }
    bool operator!=(const Quat& b) const { return !(*this == b); }
};

// The rotation by the angle (radians) about the axis (need not be unit length).
HOSTSDK_API Quat QFromAngAxis(float radians, const Point3& axis);
// Spherical interpolation from a (t = 0) to b (t = 1) along the shorter arc.
HOSTSDK_API Quat Slerp(const Quat& a, const Quat& b, float t);
HOSTSDK_API float QuatDot(const Quat& a, const Quat& b);
