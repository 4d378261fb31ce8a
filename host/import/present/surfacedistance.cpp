#include "host/import/present/surfacedistance.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

struct V
{
    double x, y, z;
};

V v_of(const Point3& p)
{
    return {p.x, p.y, p.z};
}
V operator-(V a, V b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V operator+(V a, V b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V operator*(V a, double f)
{
    return {a.x * f, a.y * f, a.z * f};
}
double dot(V a, V b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
double length(V a)
{
    return std::sqrt(dot(a, a));
}

// The nearest point of triangle abc to p, by the region of the triangle's plane p projects
// into (the vertex regions, the edge regions, the face).
V closest_on_triangle(V p, V a, V b, V c)
{
    const V ab = b - a, ac = c - a, ap = p - a;
    const double d1 = dot(ab, ap), d2 = dot(ac, ap);
    if (d1 <= 0 && d2 <= 0)
        return a;
    const V bp = p - b;
    const double d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return b;
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return a + ab * (d1 / (d1 - d3));
    const V cp = p - c;
    const double d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0 && d5 <= d6)
        return c;
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return a + ac * (d2 / (d2 - d6));
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const double sum = va + vb + vc;
    if (!(sum > 0)) // a degenerate triangle: its nearest edge point
    {
        double best = std::numeric_limits<double>::infinity();
        V nearest = a;
        for (auto [s, e] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}})
        {
            const V d = e - s;
            const double dd = dot(d, d);
            const double t = dd > 0 ? std::clamp(dot(p - s, d) / dd, 0.0, 1.0) : 0.0;
            const V q = s + d * t;
            if (length(p - q) < best)
                best = length(p - q), nearest = q;
        }
        return nearest;
    }
    return a + ab * (vb / sum) + ac * (vc / sum);
}

// A grid of about this many triangles per cell.
constexpr double kTrianglesPerCell = 2.0;
constexpr int kMaxCellsPerAxis = 256;

} // namespace

double point_triangle_distance(const Point3& p, const Triangle3& t)
{
    const V q = v_of(p);
    return length(q - closest_on_triangle(q, v_of(t[0]), v_of(t[1]), v_of(t[2])));
}

SurfaceDistance::SurfaceDistance(std::vector<Triangle3> triangles) : triangles_(std::move(triangles))
{
    if (triangles_.empty())
        return;
    Point3 high = low_ = triangles_.front()[0];
    for (const Triangle3& t : triangles_)
        for (const Point3& p : t)
            for (int a = 0; a < 3; ++a)
                low_[a] = std::min(low_[a], p[a]), high[a] = std::max(high[a], p[a]);
    // Cells sized for the surface's area rather than the box's volume: a surface fills a
    // shell of its box, so the cell's edge follows from the area each cell should cover.
    double area = 0;
    for (const Triangle3& t : triangles_)
        area += 0.5 * length(v_of(CrossProd(t[1] - t[0], t[2] - t[0])));
    double extent = 0;
    for (int a = 0; a < 3; ++a)
        extent = std::max(extent, double(high[a]) - low_[a]);
    cell_ = std::sqrt(area * kTrianglesPerCell / double(triangles_.size()));
    if (!(cell_ > 0))
        cell_ = extent > 0 ? extent : 1.0;
    cell_ = std::max(cell_, extent / kMaxCellsPerAxis);
    for (int a = 0; a < 3; ++a)
        dims_[size_t(a)] = std::clamp(int((double(high[a]) - low_[a]) / cell_) + 1, 1, kMaxCellsPerAxis);

    // Each triangle goes into every cell its box overlaps: counted first, then placed.
    const size_t cells = size_t(dims_[0]) * size_t(dims_[1]) * size_t(dims_[2]);
    start_.assign(cells + 1, 0);
    const auto each_cell = [&](const Triangle3& t, auto&& visit)
    {
        std::array<int, 3> lo = cell_of(t[0]), hi = lo;
        for (const Point3& p : t)
        {
            const std::array<int, 3> c = cell_of(p);
            for (size_t a = 0; a < 3; ++a)
                lo[a] = std::min(lo[a], c[a]), hi[a] = std::max(hi[a], c[a]);
        }
        for (int z = lo[2]; z <= hi[2]; ++z)
            for (int y = lo[1]; y <= hi[1]; ++y)
                for (int x = lo[0]; x <= hi[0]; ++x)
                    visit(cell_index(x, y, z));
    };
    for (const Triangle3& t : triangles_)
        each_cell(t, [&](size_t cell) { ++start_[cell + 1]; });
    for (size_t c = 0; c < cells; ++c)
        start_[c + 1] += start_[c];
    items_.resize(start_[cells]);
    std::vector<unsigned> filled(start_.begin(), start_.end() - 1);
    for (size_t i = 0; i < triangles_.size(); ++i)
        each_cell(triangles_[i], [&](size_t cell) { items_[filled[cell]++] = unsigned(i); });
}

std::array<int, 3> SurfaceDistance::cell_of(const Point3& p) const
{
    std::array<int, 3> c{};
    for (int a = 0; a < 3; ++a)
        c[size_t(a)] = std::clamp(int((double(p[a]) - low_[a]) / cell_), 0, dims_[size_t(a)] - 1);
    return c;
}

size_t SurfaceDistance::cell_index(int x, int y, int z) const
{
    return (size_t(z) * size_t(dims_[1]) + size_t(y)) * size_t(dims_[0]) + size_t(x);
}

double SurfaceDistance::nearest(const Point3& p) const
{
    double best = std::numeric_limits<double>::infinity();
    if (triangles_.empty())
        return best;
    const std::array<int, 3> at = cell_of(p);
    const int most = std::max({dims_[0], dims_[1], dims_[2]});
    // The cells of shell k are those k steps from p's cell (p clamped into the grid); every
    // point of a cell in shell k + 1 or beyond lies at least k cells from the clamped point,
    // and p is no nearer to it than its clamped point is.
    for (int k = 0; k <= most; ++k)
    {
        for (int z = at[2] - k; z <= at[2] + k; ++z)
            for (int y = at[1] - k; y <= at[1] + k; ++y)
                for (int x = at[0] - k; x <= at[0] + k; ++x)
                {
                    const bool on_shell =
                        std::max({std::abs(x - at[0]), std::abs(y - at[1]), std::abs(z - at[2])}) == k;
                    if (!on_shell || x < 0 || y < 0 || z < 0 || x >= dims_[0] || y >= dims_[1] ||
                        z >= dims_[2])
                        continue;
                    const size_t cell = cell_index(x, y, z);
                    for (unsigned i = start_[cell]; i < start_[cell + 1]; ++i)
                        best = std::min(best, point_triangle_distance(p, triangles_[items_[i]]));
                }
        if (best <= double(k) * cell_)
            break;
    }
    return best;
}
