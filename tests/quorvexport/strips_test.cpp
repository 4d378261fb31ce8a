/*
 * Checks triangle strip output by decoding the strips back into triangles and comparing these with
 * the input. Both sides are rotated to start at their smallest index and sorted, so neither the
 * order in the strip nor the starting corner matters, while a lost, doubled or flipped triangle
 * fails. Two tests run the exporter over a scene and look at the file or the refusal; the other
 * two fill a mesh by hand and call make_strips, which replaces its indices in place. Exported
 * meshes are shared state, cleared before and after each scene export.
 */
#include "exporttest.h"

#include "hostsdk/sdk.h"
#include "platform/fileops.h"
#include "quorvexport/exportmesh.h"
#include "quorvexport/exportstate.h"
#include "quorvexport/quorvexport.h"
#include "support/tempdir.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <vector>

using export_test::DebugCapture;

namespace
{

using Triangle = std::array<uint16_t, 3>;

// The same triangle whichever corner it starts at; the winding is kept.
Triangle canonical(Triangle t)
{
    // Rotates until the smallest index leads, which takes at most two turns: (2, 1, 0) becomes (1,
    // 0, 2), then (0, 2, 1). The comparisons are strict, so a tie for smallest cannot loop
    // forever.
    while (t[0] > t[1] || t[0] > t[2])
        t = {t[1], t[2], t[0]};
    return t;
}

// Triangle k of a strip is (s[k], s[k+1], s[k+2]) for even k and (s[k+1], s[k], s[k+2]) for
// odd k; triangles with a repeated index draw nothing.
std::vector<Triangle> decode_strip(const std::vector<uint16_t>& s)
{
    std::vector<Triangle> out;
    // Adding 2 to k, rather than subtracting it from the unsigned size, keeps strips shorter than
    // three indices from wrapping round; they decode to nothing.
    for (size_t k = 0; k + 2 < s.size(); ++k)
    {
        Triangle t = k % 2 == 0 ? Triangle{s[k], s[k + 1], s[k + 2]} : Triangle{s[k + 1], s[k], s[k + 2]};
        if (t[0] != t[1] && t[1] != t[2] && t[0] != t[2])
            out.push_back(canonical(t));
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<uint16_t> indices_of(const ExportMesh& m)
{
    return std::vector<uint16_t>(m.indices.data(), m.indices.data() + m.indices.count());
}

// Exports every node of the scene below the dialog, as a caller that asks for strips would.
int export_below_the_dialog(QuorvExport& exporter, Scene& scene, const std::string& out)
{
    destroy_export_meshes();
    int status = 0;
    // The first non-zero status ends the loop and also skips the write below.
    for (int c = 0; c < scene.root().NumberOfChildren() && status == 0; ++c)
        status = exporter.export_node(scene.root().GetChildNode(c), true);
    if (status == 0)
        status = exporter.write_export_file(out.c_str(), &scene);
    destroy_export_meshes();
    return status;
}

} // namespace

TEST(Strips, OneTriangleGivesChunkNineWithThreeIndices)
{
    quorv_test::TempDir dir;
    auto scene = export_test::scene_file("one_triangle.json");
    QuorvExport exporter;
    exporter.file_type = file_type_mesh;
    exporter.make_tri_strips = true;
    ASSERT_EQ(export_below_the_dialog(exporter, *scene, dir.file("out.vn3")), 0);
    const std::string file = quorv_test::read_file(dir.file("out.vn3"));
    ASSERT_EQ(file.size(), 243u);
    // Chunk 9 takes chunk 5's place: id 9, count 3, the triangle's three indices.
    EXPECT_EQ(file.substr(160, 12), export_test::Bytes().header(18, 9, 0).i32(3).str());
    std::vector<uint16_t> strip;
    // Indices are 16-bit, low byte first. They start at 172, after the 12 bytes checked above; the
    // uint8_t casts stop a byte of 128 or more from being sign-extended.
    for (size_t k = 0; k < 3; ++k)
        strip.push_back(uint16_t(uint8_t(file[172 + 2 * k]) | uint8_t(file[173 + 2 * k]) << 8));
    EXPECT_EQ(decode_strip(strip), (std::vector<Triangle>{canonical({2, 1, 0})}));
    EXPECT_EQ(exporter.after_stats.face_count, 1);
}

TEST(Strips, DisconnectedPartsBecomeOneStripTheOnlyIndexChunk)
{
    ExportMesh mesh;
    for (int i = 0; i < 9; ++i)
        mesh.verts.add(ExportVert());
    for (uint16_t i : {0, 1, 2, 3, 4, 5, 6, 7, 8})
        mesh.indices.add(i);
    ASSERT_EQ(mesh.make_strips(), 0);
    EXPECT_EQ(decode_strip(indices_of(mesh)),
              (std::vector<Triangle>{canonical({0, 1, 2}), canonical({3, 4, 5}), canonical({6, 7, 8})}));
    const std::string file = export_test::mesh_file_of(mesh, 1);
    // Chunk 0, chunk 1 holding chunk 2 and chunk 9.
    EXPECT_EQ(uint8_t(file[14]), 2);
    // Nine vertices of 16 bytes put the index chunk at 172. Its id is at byte 4, and its header,
    // count and two bytes per index must reach the file's end exactly, so nothing can follow the
    // strip.
    const size_t index_chunk = 16 + 8 + 4 + 9 * 16;
    EXPECT_EQ(uint8_t(file[index_chunk + 4]), 9);
    EXPECT_EQ(index_chunk + 8 + 4 + 2 * mesh.indices.count(), file.size());
}

TEST(Strips, DecodingTheStripGivesExactlyTheInputTrianglesWithTheirWinding)
{
    // A 40 x 40 grid (3,200 triangles), a fan and a few separate triangles.
    ExportMesh mesh;
    std::vector<Triangle> input;
    auto add = [&](uint16_t a, uint16_t b, uint16_t c) {
        for (uint16_t i : {a, b, c})
            mesh.indices.add(i);
        input.push_back(canonical({a, b, c}));
    };
    const int side = 40, stride = side + 1;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            // For x = y = 0 the corners are 0, 1, 41 and 42, giving (0, 41, 1) and (1, 41, 42),
            // which run along their shared edge in opposite directions.
            const uint16_t a = uint16_t(y * stride + x), b = uint16_t(a + 1), c = uint16_t(a + stride),
                           d = uint16_t(c + 1);
            add(a, c, b);
            add(b, c, d);
        }
    // The first index past the grid's 41 x 41, 1681. The fan uses base to base + 12 and the
    // separate triangles start at base + 20, so the parts share no index.
    const uint16_t base = uint16_t(stride * stride);
    for (uint16_t k = 1; k < 12; ++k)
        add(base, uint16_t(base + k), uint16_t(base + k + 1));
    for (uint16_t k = 0; k < 5; ++k)
        add(uint16_t(base + 20 + 3 * k), uint16_t(base + 22 + 3 * k), uint16_t(base + 21 + 3 * k));
    std::sort(input.begin(), input.end());
    ASSERT_EQ(mesh.make_strips(), 0);
    EXPECT_EQ(decode_strip(indices_of(mesh)), input);
}

TEST(Strips, BuildingWithStripsIsRefusedAndWritesNothing)
{
    quorv_test::TempDir dir;
    auto scene = export_test::scene_file("quad.json");
    QuorvExport exporter;
    exporter.file_type = file_type_building;
    exporter.make_tri_strips = true;
    DebugCapture debug;
    EXPECT_EQ(export_below_the_dialog(exporter, *scene, dir.file("out.vn3")), 1);
    EXPECT_FALSE(platform::file_exists(dir.file("out.vn3").c_str()));
    EXPECT_EQ(debug.text(),
              "QuorvExport: grouped indices cannot be built from triangle strips; nothing was written\n");
}
