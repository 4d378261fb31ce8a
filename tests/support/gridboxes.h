#pragma once
// A character of boxes for the simplifier's tests: `boxes` boxes of six faces, each face a grid of
// grid x grid cells bulging outward, each box bound wholly to a bone of its own, and each face
// its own island of texture space, so that every box edge is a texture seam (its vertices are
// repeated with the other face's coordinates). Optional bridges are single triangles spanning two
// neighbouring boxes, touching each at one vertex inside a face. Axes are glTF's (Y up).
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorv_test
{

struct GridBoxes
{
    int grid = 0;
    float half = 0.2f;                         // a box's half size, before the bulge
    std::vector<std::array<float, 3>> centres; // per box
    std::vector<float> positions;              // three per vertex
    std::vector<float> uvs;                    // two per vertex
    std::vector<uint8_t> boxes;                // per vertex: its box
    std::vector<uint32_t> indices;             // the boxes' triangles, then the bridges'
    size_t bridge_triangles = 0;
    size_t vertex_count() const { return boxes.size(); }
};

GridBoxes grid_boxes(int boxes, int grid, int bridges = 0);

// Where a point of face `face` (0 to 5) of a box lies relative to the box's centre, for grid
// coordinates s and t from 0 to 1 along the face: the same arithmetic the boxes were made with.
std::array<float, 3> box_surface_point(const GridBoxes& boxes, int face, float s, float t);

// A triangle's corners: positions relative to their box's centre, and texture coordinates.
struct BoxCorners
{
    std::array<std::array<float, 3>, 3> local;
    std::array<std::array<float, 2>, 3> uv;
};

// The face of the box whose texture island (a sixth of u, from face 0) holds all three corners,
// each at the point of the face its texture coordinate names (within `tolerance`); -1 when
// there is none: a triangle across a seam, or a corner that took another corner's coordinate.
// Islands touch at their edges in u, so both faces of an edge are tried.
int face_holding(const GridBoxes& boxes, const BoxCorners& corners, float tolerance);

} // namespace quorv_test
