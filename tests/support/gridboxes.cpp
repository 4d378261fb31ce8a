#include "support/gridboxes.h"

#include <cmath>

namespace quorv_test
{

namespace
{

// Each face: its outward normal and two axes along it with u x v = n, so that the grid's
// triangles wind outward.
constexpr float kFaces[6][3][3] = {
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
};

// A cube point pulled a quarter of the way to the sphere through the cube's corners: the corners
// stay, the face centres bulge out by 18% of the half size.
std::array<float, 3> bulge(const float p[3], float half)
{
    const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    const float to_sphere = 0.25f * std::sqrt(3.0f) / length;
    std::array<float, 3> q{};
    for (int a = 0; a < 3; ++a)
        q[size_t(a)] = half * (0.75f * p[a] + to_sphere * p[a]);
    return q;
}

std::array<float, 3> cube_point(int face, float s, float t)
{
    const float(&f)[3][3] = kFaces[face];
    const float a = -1.0f + 2.0f * s, b = -1.0f + 2.0f * t;
    std::array<float, 3> p{};
    for (int k = 0; k < 3; ++k)
        p[size_t(k)] = f[0][k] + a * f[1][k] + b * f[2][k];
    return p;
}

} // namespace

std::array<float, 3> box_surface_point(const GridBoxes& boxes, int face, float s, float t)
{
    const std::array<float, 3> p = cube_point(face, s, t);
    return bulge(p.data(), boxes.half);
}

GridBoxes grid_boxes(int boxes, int grid, int bridges)
{
    GridBoxes out;
    out.grid = grid;
    const uint32_t side = uint32_t(grid + 1);
    for (int b = 0; b < boxes; ++b)
    {
        const std::array<float, 3> centre{float(b % 5) * 0.5f, float(b / 5) * 0.5f, 0.0f};
        out.centres.push_back(centre);
        for (int face = 0; face < 6; ++face)
        {
            const uint32_t first = uint32_t(out.boxes.size());
            for (int j = 0; j <= grid; ++j)
                for (int i = 0; i <= grid; ++i)
                {
                    // The same grid coordinates on both faces of an edge, so that its points
                    // have the same bits on both.
                    const float s = float(i) / float(grid), t = float(j) / float(grid);
                    const std::array<float, 3> local = box_surface_point(out, face, s, t);
                    for (int a = 0; a < 3; ++a)
                        out.positions.push_back(centre[size_t(a)] + local[size_t(a)]);
                    out.uvs.insert(out.uvs.end(), {(float(face) + s) / 6.0f, t});
                    out.boxes.push_back(uint8_t(b));
                }
            for (uint32_t j = 0; j < uint32_t(grid); ++j)
                for (uint32_t i = 0; i < uint32_t(grid); ++i)
                {
                    const uint32_t a = first + j * side + i, c = a + side + 1;
                    out.indices.insert(out.indices.end(), {a, a + 1, c, a, c, a + side});
                }
        }
    }
    // A bridge from the middle of box b's +X face to two middle vertices of box b + 1's -X face.
    const uint32_t per_box = 6 * side * side, middle = (side / 2) * side + side / 2;
    for (int b = 0; b < bridges && b + 1 < boxes; ++b)
    {
        const uint32_t here = uint32_t(b) * per_box + middle,
                       there = uint32_t(b + 1) * per_box + side * side + middle;
        out.indices.insert(out.indices.end(), {here, there + side, there});
        ++out.bridge_triangles;
    }
    return out;
}

int face_holding(const GridBoxes& boxes, const BoxCorners& corners, float tolerance)
{
    for (int face = 0; face < 6; ++face)
    {
        bool holds = true;
        for (size_t c = 0; c < 3 && holds; ++c)
        {
            const float s = corners.uv[c][0] * 6.0f - float(face), t = corners.uv[c][1];
            holds = s >= -tolerance && s <= 1.0f + tolerance;
            const std::array<float, 3> expected = box_surface_point(boxes, face, s, t);
            for (size_t a = 0; a < 3 && holds; ++a)
                holds = std::fabs(expected[a] - corners.local[c][a]) <= tolerance;
        }
        if (holds)
            return face;
    }
    return -1;
}

} // namespace quorv_test
