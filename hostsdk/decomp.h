#pragma once
// Polar decomposition of an affine transform.
//
// decomp_affine splits M into t (translation), q (rotation), u (stretch rotation), k (stretch
// factors, all >= 0) and f (sign, +1 or -1) such that, in the row-vector convention,
//
//   M = Inverse(U) * ScaleMatrix(k) * U * Q * ScaleMatrix(f, f, f) * TransMatrix(t)
//
// where U and Q are the matrices of u and q (Quat convention in quat.h). The stretch
// S = Inverse(U) * K * U is symmetric and applied first, then the rotation Q; f is -1 exactly
// when the 3x3 part has a negative determinant (a mirror), and then Q is the rotation of -M.
// q is the rotation of the polar decomposition (the orthogonal matrix nearest to the 3x3
// part, sign removed), so a transform with no stretch gives its own rotation exactly, and q is
// canonical (w >= 0, see quat.h). A singular 3x3 part (a zero scale) still gives a rotation:
// the missing axes are completed to a right-handed frame.
#include "hostsdk/api.h"
#include "hostsdk/matrix3.h"
#include "hostsdk/point3.h"
#include "hostsdk/quat.h"

struct AffineParts
{
    Point3 t;    // translation
    Quat q;      // essential rotation
    Quat u;      // stretch rotation
    Point3 k;    // stretch factors
    float f = 1; // sign of the determinant
};

HOSTSDK_API void decomp_affine(const Matrix3& m, AffineParts* parts);

// The transform the parts describe (the formula above).
HOSTSDK_API void comp_affine(const AffineParts& parts, Matrix3* m);
