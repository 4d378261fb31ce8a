#pragma once
// Arithmetic on the description's own types (description.h): column-major matrices acting on
// column vectors, (x, y, z, w) quaternions. Double precision inside, so that a chain of
// products over a deep skeleton loses nothing a float file can show.
#include "host/import/description/description.h"

namespace source
{

// a * b: b applied first.
Mat4 multiply(const Mat4& a, const Mat4& b);
// Translation * rotation * scale, glTF's order for a node's parts.
Mat4 compose(const Vec3& translation, const Quat& rotation, const Vec3& scale);
Vec3 transform_point(const Mat4& m, const Vec3& p);
// The linear part applied to a direction (no translation).
Vec3 transform_direction(const Mat4& m, const Vec3& d);
// The general inverse; the identity for a singular matrix.
Mat4 inverse(const Mat4& m);
double determinant3(const Mat4& m);

Quat normalize(const Quat& q);

// Translation, rotation and scale of an affine matrix without shear (compose's inverse).
// False, leaving the parts alone, for a singular or mirroring matrix or one whose parts are
// not finite.
bool decompose(const Mat4& m, Vec3& translation, Quat& rotation, Vec3& scale);

} // namespace source
