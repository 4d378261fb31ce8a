/*
 * Checks the exact bytes a mesh becomes when it is written as nested chunks. Each test fills an
 * ExportMesh by hand; all but the refusal test pass it to mesh_file_of and compare the result with
 * a string assembled in Bytes or with floats read at computed offsets. As the expected strings
 * show, a chunk header takes 8 bytes and holds the chunk's total size, its id and the number of
 * its direct children. The total includes the header itself and everything nested inside, so one
 * extra byte deep down changes the sizes of all enclosing chunks.
 */
#include "exporttest.h"

#include "basic/chunkstream.h"
#include "hostsdk/sdk.h"
#include "quorvexport/exportmesh.h"

#include <cmath>
#include <gtest/gtest.h>

using export_test::Bytes;
using export_test::mesh_file_of;

namespace
{

ExportVert vert(float x, float y, float z)
{
    ExportVert v;
    v.x = x;
    v.y = y;
    v.z = z;
    return v;
}

// Three vertices, one triangle, one bone named "Root" bound at (1, 2, 3).
struct OneTriangle
{
    // Must stay ahead of root_node: members are initialised in declaration order, and the
    // reference is bound to a node this scene creates.
    Scene scene;
    SceneNode& root_node = scene.add_node("Root");
    ExportMesh mesh;

    OneTriangle()
    {
        mesh.verts.add(vert(0, 0, 0));
        mesh.verts.add(vert(1, 0, 0));
        mesh.verts.add(vert(0, 1, 0));
        for (int i = 0; i < 3; ++i)
            mesh.normals.add(Point3(0, 0, 1));
        mesh.uvs.add({0.0f, 1.0f});
        mesh.uvs.add({1.0f, 1.0f});
        mesh.uvs.add({0.0f, 0.0f});
        for (uint16_t i : {0, 1, 2})
            mesh.indices.add(i);
        mesh.face_groups.add(0);
        BoneRecord* bone = new BoneRecord(&root_node, TransMatrix(Point3(1, 2, 3)));
        bone->vert_count = 3;
        mesh.bones.add(bone);
        mesh.root_bone = bone;
    }
};

} // namespace

TEST(MeshWriter, OneTriangleWithAFourLetterBoneIs243BytesByteForByte)
{
    OneTriangle t;
    Bytes expected;
    // The sizes add up from the inside: 60 + 48 + 36 + 18 plus a header of 8 makes 170 for chunk
    // 1, and 8 + 170 + 65 makes 243 for the whole.
    expected.header(243, 0, 2);
    expected.header(170, 1, 4);
    // 60 is the header of 8, a count of 4 bytes and three vertices of 16 bytes, since each
    // position is followed by a fourth float of 1.
    expected.header(60, 2, 0).i32(3);
    expected.f32(0).f32(0).f32(0).f32(1).f32(1).f32(0).f32(0).f32(1).f32(0).f32(1).f32(0).f32(1);
    expected.header(48, 3, 0).i32(3);
    for (int i = 0; i < 3; ++i)
        expected.f32(0).f32(0).f32(1);
    expected.header(36, 4, 0).i32(3).f32(0).f32(1).f32(1).f32(1).f32(0).f32(0);
    expected.header(18, 5, 0).i32(3).u16(0).u16(1).u16(2);
    expected.header(65, 6, 1);
    // The name length 5 counts the terminating zero of "Root", so the size is 8 + 12 + 5 + 32 =
    // 57, the 32 being the eight floats that follow.
    expected.header(57, 7, 0).i32(0).i32(3).i32(5).text("Root", 5);
    expected.f32(0).f32(0).f32(0).f32(1);  // rotation x, y, z, w
    expected.f32(1).f32(2).f32(3).f32(0);  // translation, then the rotation's x again
    ASSERT_EQ(expected.str().size(), 243u);
    EXPECT_EQ(mesh_file_of(t.mesh), expected.str());
}

TEST(MeshWriter, StripsFlagWritesChunkNineInsteadOfFive)
{
    OneTriangle t;
    const std::string bytes = mesh_file_of(t.mesh, 1);
    // Chunk 5's header sits after chunk 0, chunk 1 and chunks 2 to 4 (8 + 8 + 60 + 48 + 36).
    EXPECT_EQ(bytes.substr(160, 8), Bytes().header(18, 9, 0).str());
}

TEST(MeshWriter, EmptyListsWriteNoChunkAndNoRootBoneWritesNoBoneTree)
{
    ExportMesh mesh;
    mesh.verts.add(vert(1, 2, 3));
    mesh.uvs.add({0.5f, 0.5f});
    Bytes expected;
    // Only vertices and texture coordinates are filled, so chunk 1 counts two children. Their ids
    // stay 2 and 4: a skipped list does not renumber the ones after it.
    expected.header(8 + 8 + 28 + 20, 0, 1);
    expected.header(8 + 28 + 20, 1, 2);
    expected.header(28, 2, 0).i32(1).f32(1).f32(2).f32(3).f32(1);
    expected.header(20, 4, 0).i32(1).f32(0.5f).f32(0.5f);
    EXPECT_EQ(mesh_file_of(mesh), expected.str());
}

TEST(MeshWriter, GroupedFormWorkedExample)
{
    ExportMesh mesh;
    for (int i = 0; i < 4; ++i)
        mesh.verts.add(vert(float(i), 0, 0));
    for (uint16_t i : {0, 1, 2, 2, 1, 3})
        mesh.indices.add(i);
    mesh.face_groups.add(0);
    mesh.face_groups.add(1);
    mesh.grouped = 1;

    Bytes groups;
    // Each group record holds a start, an end and a count, then the positions of its entries in
    // the index list, not the vertex indices themselves. Group 1 owns the second triangle, hence
    // 3, 6, 3 and the positions 3, 4, 5.
    groups.i32(0).i32(3).i32(3).u16(0).u16(1).u16(2);
    groups.i32(3).i32(6).i32(3).u16(3).u16(4).u16(5);
    // Eight records are written even though two groups are in use. An empty one repeats the
    // running position 6 as start and end.
    for (int g = 2; g < 8; ++g)
        groups.i32(6).i32(6).i32(0);
    groups.i32(6).u16(0).u16(1).u16(2).u16(2).u16(1).u16(3);
    const uint32_t chunk5 = uint32_t(8 + groups.str().size());

    const std::string bytes = mesh_file_of(mesh);
    // Skips the headers of chunks 0 and 1 and the vertex chunk with its four vertices, 92 bytes in
    // all. The substr below runs to the end of the file, so it also proves that nothing follows
    // chunk 5.
    const size_t at = 8 + 8 + (8 + 4 + 4 * 16);
    EXPECT_EQ(bytes.substr(at), Bytes().header(chunk5, 5, 0).str() + groups.str());
}

TEST(MeshWriter, GroupedFormIsRefusedForAStripOrMismatchedGroups)
{
    struct Case
    {
        const char* what;
        uint8_t strips;
        int groups;
    };
    for (const Case& c : {Case{"strip", 1, 2}, Case{"one group for two triangles", 0, 1}})
    {
        SCOPED_TRACE(c.what);
        ExportMesh mesh;
        for (int i = 0; i < 4; ++i)
            mesh.verts.add(vert(float(i), 0, 0));
        for (uint16_t i : {0, 1, 2, 2, 1, 3})
            mesh.indices.add(i);
        for (int g = 0; g < c.groups; ++g)
            mesh.face_groups.add(0);
        mesh.grouped = 1;
        export_test::DebugCapture debug;
        ChunkStream stream;
        ASSERT_EQ(stream.open(1024, 1024), 0);
        // Opens the outer chunk by hand, which puts 8 bytes in the stream. The size check below
        // relies on that figure.
        stream.chunk_begin(0);
        EXPECT_EQ(mesh.write_mesh(stream, c.strips), 1);
        EXPECT_EQ(stream.size(), 8); // nothing written
        EXPECT_NE(debug.text().find("grouped indices"), std::string::npos);
    }
}

TEST(MeshWriter, ChildBoneHoldsItsTransformRelativeToItsParent)
{
    Scene scene;
    SceneNode& a = scene.add_node("A");
    SceneNode& b = scene.add_node("B", &a);
    ExportMesh mesh;
    // The parent is turned 90 degrees about x and moved; the child sits 5 along the parent's y.
    Matrix3 parent_bind = RotateXMatrix(float(M_PI / 2));
    parent_bind.SetTrans(Point3(10, 0, 0));
    // The left factor applies first, so the offset along y is taken in the parent's space and then
    // turned and moved with it. Undoing the parent must give back exactly (0, 5, 0) and no
    // rotation.
    const Matrix3 child_bind = TransMatrix(Point3(0, 5, 0)) * parent_bind;
    BoneRecord* parent = new BoneRecord(&a, parent_bind);
    BoneRecord* child = new BoneRecord(&b, child_bind);
    mesh.bones.add(parent);
    mesh.bones.add(child);
    parent->add_child_sorted(child, "B");
    mesh.root_bone = parent;

    const std::string bytes = mesh_file_of(mesh);
    // Copies the bytes because the offsets need not be multiples of 4; the root's rotation starts
    // at 46.
    auto float_at = [&](size_t offset) {
        float f;
        std::memcpy(&f, bytes.data() + offset, 4);
        return f;
    };
    // Root: chunk 0, chunk 1 (empty), chunk 6, chunk 7 with the name "A" (L = 2).
    const size_t root_q = 8 + 8 + 8 + 8 + 12 + 2;
    // A turn of 90 degrees about x has the quaternion x = sin 45° and w = cos 45°, both about
    // 0.7071.
    const float h = std::sqrt(0.5f);
    EXPECT_NEAR(float_at(root_q + 0), h, 1e-6);
    EXPECT_NEAR(float_at(root_q + 12), h, 1e-6);
    EXPECT_NEAR(float_at(root_q + 16), 10.0f, 1e-5); // world translation
    EXPECT_EQ(float_at(root_q + 28), float_at(root_q + 0)); // the rotation's x again
    // Child: after the root's chunk 7 (8 + 46) comes chunk 6, chunk 7 with "B".
    const size_t child_q = root_q - 12 - 2 - 8 + 54 + 8 + 8 + 12 + 2;
    EXPECT_NEAR(float_at(child_q + 0), 0.0f, 1e-6);
    EXPECT_NEAR(float_at(child_q + 12), 1.0f, 1e-6);
    EXPECT_NEAR(float_at(child_q + 16), 0.0f, 1e-5);
    EXPECT_NEAR(float_at(child_q + 20), 5.0f, 1e-5);
    EXPECT_NEAR(float_at(child_q + 24), 0.0f, 1e-5);
    EXPECT_EQ(float_at(child_q + 28), float_at(child_q + 0));
}
