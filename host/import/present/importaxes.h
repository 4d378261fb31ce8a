#pragma once
// Transforms of a scene description (description.h), and the turn that presents a Y-up
// source in the host's axes (right-handed, Z up).
//
// The description's matrices act on column vectors (translation in the fourth column); the
// host's Matrix3 acts on row vectors (translation in the fourth row), so one is the other's
// transpose. The turn C takes a source point (x, y, z) to (x, -z, y): source up (+Y) becomes
// +Z, and a figure facing +Z (the glTF convention) faces -Y. Every transform T of the source,
// from a node's local space to its parent's, is presented as C^-1 * T * C, so that local
// spaces, keys and bind transforms all speak the host's axes, and world points are p * C.
#include "host/import/description/description.h"
#include "hostsdk/matrix3.h"
#include "hostsdk/point3.h"

Matrix3 to_matrix3(const source::Mat4& m);
inline Point3 to_point3(const source::Vec3& v)
{
    return {v.x, v.y, v.z};
}

class AxisConversion
{
public:
    // With turn false every operation is the identity.
    explicit AxisConversion(bool turn);

    bool turns() const { return turn_; }
    // C^-1 * m * C.
    Matrix3 transform(const Matrix3& m) const;
    // p * C.
    Point3 point(const Point3& p) const;

private:
    bool turn_;
    Matrix3 c_;
    Matrix3 c_inverse_;
};
