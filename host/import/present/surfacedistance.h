#pragma once
// How far a point lies from a triangle surface: the simplifier's error measure (meshsimplify.h)
// asks it for every vertex of a mesh, so the triangles are binned in a uniform grid and a query
// looks at the cells in growing shells around the point, stopping once no farther cell can hold
// a nearer triangle.
#include "hostsdk/point3.h"

#include <array>
#include <vector>

using Triangle3 = std::array<Point3, 3>;

class SurfaceDistance
{
public:
    explicit SurfaceDistance(std::vector<Triangle3> triangles);

    bool empty() const { return triangles_.empty(); }
    // The distance from p to the nearest point of any triangle; infinity when there are none.
    double nearest(const Point3& p) const;

private:
    std::array<int, 3> cell_of(const Point3& p) const;
    size_t cell_index(int x, int y, int z) const;

    std::vector<Triangle3> triangles_;
    Point3 low_;
    double cell_ = 1;             // the cells' edge
    std::array<int, 3> dims_{};   // cells along each axis
    std::vector<unsigned> start_; // per cell, its first entry of items_ (one more at the end)
    std::vector<unsigned> items_; // triangles, cell by cell
};

// The distance from p to the nearest point of triangle t.
double point_triangle_distance(const Point3& p, const Triangle3& t);
