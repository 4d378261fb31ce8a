// The simplifier under a vertex count, on boxes of gridded faces (tests/support/gridboxes.h)
// welded as the importer welds them: by position and bone, texture coordinates on the faces' own
// texture vertices, so that every box edge is a seam.
#include "host/import/present/meshsimplify.h"
#include "host/import/present/surfacedistance.h"
#include "support/gridboxes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>

namespace
{

using quorv_test::GridBoxes;

// An indexed mesh with two separate numberings. positions and bones run in parallel, one entry per
// welded vertex; faces and texture_faces run in parallel too, corner for corner, but the latter
// index uvs.
struct Welded
{
    std::vector<Point3> positions;
    std::vector<int> bones;
    std::vector<Point3> uvs; // per texture vertex
    std::vector<Face> faces;
    std::vector<TVFace> texture_faces;
    SimplifySource source() const { return {positions, bones, faces, texture_faces}; }
};

// Merges box vertices through two maps keyed on exact float values, one for position with bone and
// one for texture coordinate. Vertices at one point on different bones stay apart. Those that
// differ just in texture coordinate share a vertex and keep their own texture vertices, which is
// what makes a seam.
Welded weld(const GridBoxes& boxes)
{
    Welded out;
    std::map<std::tuple<float, float, float, int>, unsigned> vertex;
    std::map<std::pair<float, float>, unsigned> texture;
    std::vector<unsigned> vertex_of, texture_of;
    for (size_t v = 0; v < boxes.vertex_count(); ++v)
    {
        const float* p = &boxes.positions[3 * v];
        // The size before the push is the index the new vertex will get. If the key is already
        // there, emplace changes nothing and returns the old entry, whose index is reused.
        auto [at, added] =
            vertex.emplace(std::tuple{p[0], p[1], p[2], int(boxes.boxes[v])}, unsigned(out.positions.size()));
        if (added)
        {
            out.positions.push_back(Point3(p[0], p[1], p[2]));
            out.bones.push_back(boxes.boxes[v]);
        }
        vertex_of.push_back(at->second);
        const float* uv = &boxes.uvs[2 * v];
        auto [t, new_uv] = texture.emplace(std::pair{uv[0], uv[1]}, unsigned(out.uvs.size()));
        if (new_uv)
            out.uvs.push_back(Point3(uv[0], uv[1], 0));
        texture_of.push_back(t->second);
    }
    // Triangles keep their order and corner order, which the search for the bone-spanning ones
    // relies on later.
    for (size_t i = 0; i < boxes.indices.size(); i += 3)
    {
        Face face;
        TVFace texture_face;
        for (int c = 0; c < 3; ++c)
        {
            face.v[c] = vertex_of[boxes.indices[i + size_t(c)]];
            texture_face.t[c] = texture_of[boxes.indices[i + size_t(c)]];
        }
        out.faces.push_back(face);
        out.texture_faces.push_back(texture_face);
    }
    return out;
}

// The extent along z. The mesh must have at least one vertex, since both iterators are
// dereferenced.
double height_of(const Welded& mesh)
{
    const auto [low, high] = std::minmax_element(mesh.positions.begin(), mesh.positions.end(),
                                                 [](const Point3& a, const Point3& b) { return a.z < b.z; });
    return double(high->z) - double(low->z);
}

// Corners are compared in order, so the same triangle started from another corner counts as
// different.
bool same_face(const Face& a, const Face& b)
{
    return std::equal(std::begin(a.v), std::end(a.v), std::begin(b.v));
}

TEST(MeshSimplify, BoxesComeUnderTheTargetKeepingEveryVertexOnItsBoneAndItsSideOfEverySeam)
{
    const GridBoxes boxes = quorv_test::grid_boxes(4, 16, 3);
    const Welded mesh = weld(boxes);
    const size_t target = 3000;
    const SimplifyResult result = simplify_mesh(mesh.source(), target);
    ASSERT_TRUE(result.reached);
    ASSERT_TRUE(result.changed);
    EXPECT_EQ(result.before, boxes.vertex_count()); // every box vertex is its own (vertex, texture) pair
    EXPECT_LE(result.after, target);
    // With a target of 3000 the result must lie between 2701 and 3000, so cutting far more than
    // asked fails as well.
    EXPECT_GT(result.after, target * 9 / 10) << "the search stops well short of the target";

    // The result counted again, as the exporter will.
    std::vector<Point3> positions;
    std::vector<int> bones;
    // kept maps each new vertex to its index in the source mesh. The result's faces use the new
    // numbering, so positions and bones are gathered in that order; its texture faces still index
    // the source's uvs.
    for (unsigned v : result.kept)
    {
        positions.push_back(mesh.positions[v]);
        bones.push_back(mesh.bones[v]);
    }
    EXPECT_EQ(split_vertex_pairs({positions, bones, result.faces, result.texture_faces}), result.after);

    // Every triangle lies within one bone and one texture island, and each corner's texture
    // coordinate still names its own position: no corner took another side's coordinate.
    size_t bridges = 0;
    for (size_t f = 0; f < result.faces.size(); ++f)
    {
        const Face& face = result.faces[f];
        // A triangle with corners on different bones belongs to no single box, so it is counted
        // here and compared with the originals further down.
        if (bones[face.v[0]] != bones[face.v[1]] || bones[face.v[0]] != bones[face.v[2]])
        {
            ++bridges;
            continue;
        }
        quorv_test::BoxCorners box;
        for (size_t c = 0; c < 3; ++c)
        {
            const std::array<float, 3>& centre = boxes.centres[size_t(bones[face.v[c]])];
            const Point3 p = positions[face.v[c]];
            // The corner is taken relative to its box's centre, the frame in which face_holding
            // looks for one box face that fits all three positions and their texture coordinates.
            box.local[c] = {p.x - centre[0], p.y - centre[1], p.z - centre[2]};
            const Point3 uv = mesh.uvs[result.texture_faces[f].t[c]];
            box.uv[c] = {uv.x, uv.y};
        }
        EXPECT_GE(quorv_test::face_holding(boxes, box, 1e-4f), 0) << "triangle " << f;
    }
    // The triangles spanning bones come through as they were.
    EXPECT_EQ(bridges, boxes.bridge_triangles);
    for (size_t b = 0; b < boxes.bridge_triangles; ++b)
    {
        // The spanning triangles are the last ones in the mesh: of n faces with 3 such triangles,
        // b = 0 gives face n - 3.
        const Face& original = mesh.faces[mesh.faces.size() - boxes.bridge_triangles + b];
        const bool found = std::any_of(result.faces.begin(), result.faces.end(),
                                       [&](const Face& face)
                                       {
                                           // Result faces count in the new numbering, so each
                                           // corner goes back through kept before it can be
                                           // compared with a source face.
                                           Face renamed;
                                           for (int c = 0; c < 3; ++c)
                                               renamed.v[c] = result.kept[face.v[c]];
                                           return same_face(renamed, original);
                                       });
        EXPECT_TRUE(found) << "bridge " << b;
    }

    // The stated error is the distance between the surfaces, measured here the slow way, and a
    // small share of the height.
    double original_to_result = 0, result_to_original = 0;
    // Each box is measured against itself alone, so a neighbour's surface cannot pass for the
    // nearest one. Triangles spanning bones are left out on both sides.
    for (size_t box = 0; box < boxes.centres.size(); ++box)
    {
        std::vector<Triangle3> before, after;
        for (const Face& face : mesh.faces)
            if (mesh.bones[face.v[0]] == int(box) && mesh.bones[face.v[1]] == int(box) &&
                mesh.bones[face.v[2]] == int(box))
                before.push_back(
                    {mesh.positions[face.v[0]], mesh.positions[face.v[1]], mesh.positions[face.v[2]]});
        for (const Face& face : result.faces)
            if (bones[face.v[0]] == int(box) && bones[face.v[1]] == int(box) && bones[face.v[2]] == int(box))
                after.push_back({positions[face.v[0]], positions[face.v[1]], positions[face.v[2]]});
        // Tries every triangle. An empty surface leaves the huge starting value, which makes the
        // comparison with the stated error fail instead of passing unnoticed.
        const auto nearest = [](const std::vector<Triangle3>& surface, const Point3& p)
        {
            double best = 1e30;
            for (const Triangle3& t : surface)
                best = std::min(best, point_triangle_distance(p, t));
            return best;
        };
        for (size_t v = 0; v < mesh.positions.size(); ++v)
            if (mesh.bones[v] == int(box))
                original_to_result = std::max(original_to_result, nearest(after, mesh.positions[v]));
        // The result's corners are original vertices, so measuring there would show nothing. The
        // centre and the three edge midpoints are where a larger triangle departs from the curved
        // original.
        for (const Triangle3& t : after)
            for (const Point3& p : {(t[0] + t[1] + t[2]) / 3.0f, (t[0] + t[1]) * 0.5f, (t[1] + t[2]) * 0.5f,
                                    (t[2] + t[0]) * 0.5f})
                result_to_original = std::max(result_to_original, nearest(before, p));
    }
    // The distance is taken both ways and the larger counts: one direction alone could miss a part
    // of the original that the result no longer follows.
    EXPECT_NEAR(result.error, std::max(original_to_result, result_to_original), 1e-6);
    EXPECT_GT(result.error, 0.0) << "the boxes bulge: a coarser box leaves the surface";
    EXPECT_LT(result.error / height_of(mesh), 0.03);

    // The same input must give the same mesh again, down to the order of vertices and faces. The
    // size is asserted first because the loop indexes both lists.
    const SimplifyResult again = simplify_mesh(mesh.source(), target);
    EXPECT_EQ(again.kept, result.kept);
    ASSERT_EQ(again.faces.size(), result.faces.size());
    for (size_t f = 0; f < again.faces.size(); ++f)
        EXPECT_TRUE(same_face(again.faces[f], result.faces[f]));
}

TEST(MeshSimplify, AMeshAtTheTargetOrOneTheBordersKeepOverItIsLeftAsItIs)
{
    const Welded boxes = weld(quorv_test::grid_boxes(2, 8));
    // Three triangles, each spanning two bones: nothing to simplify.
    Welded spanning;
    // The bones alternate, so the corner triples below have bones 0 1 0, 1 1 0 and 0 1 1. There
    // are no texture faces, and the count is simply the 4 vertices.
    spanning.positions = {Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), Point3(1, 1, 0)};
    spanning.bones = {0, 1, 0, 1};
    for (const auto& corners : {std::array<unsigned, 3>{0, 1, 2}, {1, 3, 2}, {0, 3, 1}})
    {
        Face face;
        std::copy(corners.begin(), corners.end(), face.v);
        spanning.faces.push_back(face);
    }
    struct Case
    {
        const char* what;
        // A reference, so the meshes above must outlive the table.
        const Welded& mesh;
        size_t target;
        bool reached;
        size_t after; // 0: more than the target
    };
    // Two boxes of six sides, each side cut into 8 by 8 cells and so holding 9 by 9 = 81 vertices:
    // 972 in all.
    const size_t all = 2 * 6 * 81;
    const Case cases[] = {
        {"at the target", boxes, all, true, all},
        {"under it", boxes, 60000, true, all},
        {"below what the locked borders keep", boxes, 10, false, 0},
        {"only triangles spanning bones", spanning, 3, false, 4},
        {"spanning triangles, at the target", spanning, 4, true, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const SimplifyResult result = simplify_mesh(c.mesh.source(), c.target);
        EXPECT_FALSE(result.changed);
        EXPECT_EQ(result.reached, c.reached);
        if (c.after)
            EXPECT_EQ(result.after, c.after);
        else
            EXPECT_GT(result.after, c.target);
        // An unchanged result carries no mesh, whether or not the target was reached. A caller has
        // to look at changed first and go on with its own source mesh, or it would take the empty
        // lists for the outcome.
        EXPECT_TRUE(result.faces.empty() && result.kept.empty());
    }
}

} // namespace
