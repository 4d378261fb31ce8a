#include "hostsdk/decomp.h"

#include <algorithm>
#include <cmath>

// The 3x3 part A (row-vector convention) is split as A = S * R with S = sqrt(A * A^T)
// symmetric positive semi-definite and R orthogonal: the stretch applies first, then R.
// S comes from the eigenvectors W (columns, a right-handed frame) and eigenvalues k^2 of
// A * A^T; row i of W^T * R is (w_i^T * A) / k_i. Axes with k_i = 0 carry no information
// and are completed to a right-handed frame. A well-conditioned A skips the eigenvectors: R
// is found by Newton's iteration on A. The sign of R's determinant is taken out as f.

namespace
{

using M3 = double[3][3];

void multiply(const M3 a, const M3 b, M3 out)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
}

double determinant(const M3 a)
{
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
           a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

// The transpose of the inverse, for a matrix known to be invertible; det is its determinant.
// The cofactors first, then the nine divisions in one loop over a flat array, which the
// compiler turns into paired divisions (each quotient still rounded alone, the same bits).
void inverse_transpose(const M3 a, double det, M3 out)
{
    double cofactor[9] = {
        a[1][1] * a[2][2] - a[1][2] * a[2][1], a[1][2] * a[2][0] - a[1][0] * a[2][2],
        a[1][0] * a[2][1] - a[1][1] * a[2][0], a[0][2] * a[2][1] - a[0][1] * a[2][2],
        a[0][0] * a[2][2] - a[0][2] * a[2][0], a[0][1] * a[2][0] - a[0][0] * a[2][1],
        a[0][1] * a[1][2] - a[0][2] * a[1][1], a[0][2] * a[1][0] - a[0][0] * a[1][2],
        a[0][0] * a[1][1] - a[0][1] * a[1][0],
    };
    for (double& c : cofactor)
        c /= det;
    for (int i = 0; i < 9; ++i)
        out[i / 3][i % 3] = cofactor[i];
}

// Cyclic Jacobi on a symmetric matrix: a ends diagonal (the eigenvalues), the columns of v
// are the eigenvectors.
void jacobi(M3 a, M3 v)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            v[r][c] = r == c ? 1.0 : 0.0;
    for (int sweep = 0; sweep < 64; ++sweep)
    {
        const double off = a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2];
        const double diag = a[0][0] * a[0][0] + a[1][1] * a[1][1] + a[2][2] * a[2][2];
        if (off <= 1e-30 * diag || off == 0.0)
            return;
        static constexpr int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
        for (const auto& pair : pairs)
        {
            const int p = pair[0], q = pair[1];
            if (a[p][q] == 0.0)
                continue;
            const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
            const double t =
                (theta >= 0.0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
            const double c = 1.0 / std::sqrt(t * t + 1.0);
            const double s = t * c;
            for (int k = 0; k < 3; ++k)
            {
                const double akp = a[k][p], akq = a[k][q];
                a[k][p] = c * akp - s * akq;
                a[k][q] = s * akp + c * akq;
            }
            for (int k = 0; k < 3; ++k)
            {
                const double apk = a[p][k], aqk = a[q][k];
                a[p][k] = c * apk - s * aqk;
                a[q][k] = s * apk + c * aqk;
            }
            for (int k = 0; k < 3; ++k)
            {
                const double vkp = v[k][p], vkq = v[k][q];
                v[k][p] = c * vkp - s * vkq;
                v[k][q] = s * vkp + c * vkq;
            }
        }
    }
}

void cross(const double a[3], const double b[3], double out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

void normalise(double v[3])
{
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0.0)
        for (int i = 0; i < 3; ++i)
            v[i] /= length;
}

// A unit vector perpendicular to v (a unit vector).
void perpendicular(const double v[3], double out[3])
{
    const double axis_x[3] = {1.0, 0.0, 0.0};
    const double axis_y[3] = {0.0, 1.0, 0.0};
    cross(v, std::fabs(v[0]) < 0.9 ? axis_x : axis_y, out);
    normalise(out);
}

// The rows of W^T * R for a nearly singular A: row i is (w_i^T * A) / k_i where k_i is
// significant, and the rest completed to a right-handed frame.
void factor_rows(const M3 a, const M3 w, const double k[3], double largest, double rows[3][3])
{
    const double tiny = largest * 1e-9;
    bool known[3];
    int known_count = 0;
    for (int i = 0; i < 3; ++i)
    {
        known[i] = k[i] > tiny && largest > 0.0;
        for (int c = 0; c < 3; ++c)
            rows[i][c] = known[i] ? (w[0][i] * a[0][c] + w[1][i] * a[1][c] + w[2][i] * a[2][c]) / k[i] : 0.0;
        if (known[i])
            ++known_count;
    }
    if (known_count == 0)
    {
        // No axis survives: R is the identity, so W^T * R = W^T.
        for (int i = 0; i < 3; ++i)
            for (int c = 0; c < 3; ++c)
                rows[i][c] = w[c][i];
    }
    else if (known_count == 1)
    {
        const int n = known[0] ? 0 : (known[1] ? 1 : 2);
        normalise(rows[n]);
        perpendicular(rows[n], rows[(n + 1) % 3]);
        cross(rows[n], rows[(n + 1) % 3], rows[(n + 2) % 3]);
    }
    else if (known_count == 2)
    {
        const int z = !known[0] ? 0 : (!known[1] ? 1 : 2);
        cross(rows[(z + 1) % 3], rows[(z + 2) % 3], rows[z]);
        normalise(rows[z]);
    }
}

bool is_identity(const M3 r)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (r[i][j] != (i == j ? 1.0 : 0.0))
                return false;
    return true;
}

Quat rotation_quat(const M3 r)
{
    // A stretch along the axes themselves (every rigid transform's: its eigenvectors need no
    // turn) leaves the identity, whose quaternion is the identity's: no need to work it out.
    if (is_identity(r))
        return Quat();
    Matrix3 m(1);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m.m[i][j] = float(r[i][j]);
    return Quat(m);
}

} // namespace

void decomp_affine(const Matrix3& m, AffineParts* parts)
{
    parts->t = m.GetTrans();

    M3 a;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            a[r][c] = m.m[r][c];

    M3 s2;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            s2[r][c] = a[r][0] * a[c][0] + a[r][1] * a[c][1] + a[r][2] * a[c][2];
    M3 w;
    jacobi(s2, w);
    if (determinant(w) < 0.0)
        for (int r = 0; r < 3; ++r)
            w[r][2] = -w[r][2];

    double k[3];
    for (int i = 0; i < 3; ++i)
        k[i] = std::sqrt(std::max(0.0, s2[i][i]));
    const double largest = std::max({k[0], k[1], k[2]});

    M3 r;
    const double smallest = std::min({k[0], k[1], k[2]});
    if (smallest > largest * 1e-4)
    {
        // Well conditioned: Newton's iteration R = (R + R^-T) / 2 from A itself converges
        // quadratically to the orthogonal polar factor, more accurately than the eigenvectors.
        // Starting from A / largest keeps the determinant away from the singular test below.
        for (int i = 0; i < 9; ++i)
            r[i / 3][i % 3] = a[i / 3][i % 3] / largest;
    }
    else
    {
        // Nearly singular: take the factor from the eigenvectors and complete it; the
        // iteration below then only makes it exactly orthogonal.
        double rows[3][3];
        factor_rows(a, w, k, largest, rows);
        multiply(w, rows, r);
    }
    for (int step = 0; step < 64; ++step)
    {
        const double det = determinant(r);
        if (std::fabs(det) < 1e-12)
            break;
        M3 it;
        inverse_transpose(r, det, it);
        double change = 0.0;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
            {
                const double next = 0.5 * (r[i][j] + it[i][j]);
                change = std::max(change, std::fabs(next - r[i][j]));
                r[i][j] = next;
            }
        if (change < 1e-14)
            break;
    }

    parts->f = determinant(r) < 0.0 ? -1.0f : 1.0f;
    if (parts->f < 0.0f)
        for (auto& row : r)
            for (double& e : row)
                e = -e;
    parts->q = rotation_quat(r);

    // U = W^T, so that S = Inverse(U) * K * U = W * K * W^T.
    M3 u;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            u[i][j] = w[j][i];
    parts->u = rotation_quat(u);
    parts->k = Point3(float(k[0]), float(k[1]), float(k[2]));
}

void comp_affine(const AffineParts& parts, Matrix3* m)
{
    Matrix3 u, q;
    parts.u.MakeMatrix(u);
    parts.q.MakeMatrix(q);
    *m = Inverse(u) * ScaleMatrix(parts.k) * u * q * ScaleMatrix(Point3(parts.f, parts.f, parts.f)) *
         TransMatrix(parts.t);
}
