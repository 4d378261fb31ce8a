#pragma once
// Simplification of a skinned host mesh under a vertex count (--max-vertices, --simplify), with
// meshoptimizer's simplifier, before the mesh is presented.
//
// The exporter stores each bone's vertices as one run, and a triangle is free to span runs; so
// the triangles whose three vertices share one bone (and one material) form a group that is
// simplified on its own, with its border locked (meshopt_SimplifyLockBorder): the vertices it
// shares with other groups and with the triangles spanning bones stay where they are, and the
// spanning triangles are kept unchanged. The simplifier only drops vertices (every kept one
// keeps its position, bone, normal and texture coordinate), and a group is given one vertex per
// (vertex, texture vertex) pair, so a texture seam is a seam to it: the two sides of a seam
// are never joined into one vertex.
//
// The count is the exporter's, after it splits vertices by texture coordinate: the distinct
// (vertex, texture vertex) pairs of the corners. One share of every group's triangles is aimed
// at (meshoptimizer's target is an index count), searched by halving for the largest share
// whose count is at most the target.
#include "hostsdk/mesh.h"

#include <span>
#include <vector>

// The welded mesh before it is presented.
struct SimplifySource
{
    std::span<const Point3> positions; // per vertex
    std::span<const int> bones;        // per vertex: its bone
    std::span<const Face> faces;
    std::span<const TVFace> texture_faces; // one per face, or empty: no texture coordinates
};

struct SimplifyResult
{
    size_t before = 0;    // vertices after texture splitting, as the exporter counts them
    size_t after = 0;     // in the result (the fewest reached when `reached` is false)
    bool changed = false; // false: left as it was (already at or under the target, or unreachable)
    bool reached = true;  // false: the locked borders keep more vertices than the target
    // The result, when changed: the old vertex of each new one (ascending), and the faces in
    // new vertex numbers with their material ids and texture vertices as they were.
    std::vector<unsigned> kept;
    std::vector<Face> faces;
    std::vector<TVFace> texture_faces;
    // The largest distance between the two surfaces, in the positions' unit: measured at every
    // vertex of the original (to the nearest triangle of its group's result) and at the centre
    // and the edge midpoints of every triangle of the result (to its group's original).
    double error = 0;
};

// The exporter's count of the mesh as it is: the distinct pairs of its corners, and once each
// vertex no face uses.
size_t split_vertex_pairs(const SimplifySource& mesh);

// Simplifies `mesh` until its count is at most `target`. A mesh at or under it is left as it
// is; a target the locked borders cannot reach leaves it too, with `reached` false and the
// fewest vertices found in `after`. Deterministic: the same mesh and target give the same
// result.
SimplifyResult simplify_mesh(const SimplifySource& mesh, size_t target);
