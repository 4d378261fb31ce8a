// The mesh file's chunks for one export mesh, inside the file root chunk 0:
//
//   1 mesh                     sub-chunks 2, 3, 4 and one index chunk, each only when its
//                              list is not empty
//     2 positions              int32 count, then count x (x, y, z, w) float32, bone space
//     3 normals                int32 count, then count x (x, y, z) float32, bone space
//     4 texture coordinates    int32 count, then count x (u, v) float32, v flipped
//     5 indices                plain: int32 count, then count x uint16, 3 per triangle
//                              grouped: 8 group records, then the vertex map (below)
//     9 strip indices          int32 count, then count x uint16: one stitched strip
//   6 bone                     the root bone, a sibling of chunk 1: one chunk 7 first, then
//                              one chunk 6 per child bone (first_child, then next_sibling)
//     7 bone data              int32 first vertex, int32 vertex count, int32 L, L name bytes
//                              with the NUL, bind rotation (x, y, z, w) float32, bind
//                              translation (x, y, z) float32 and the rotation's x again
//
// Grouped form, group records g = 0 to 7: int32 first, int32 end (positions in the vertex
// map), int32 n, n x uint16 positions in the map; then int32 m and m x uint16 map entries,
// each an index into the vertex lists. A vertex used by several groups occurs once per group.
#include "basic/chunkstream.h"
#include "hostsdk/decomp.h"
#include "hostsdk/inode.h"
#include "quorvexport/exportmesh.h"
#include "quorvexport/exportmessage.h"
#include "quorvexport/payloadwriter.h"

#include <cstring>

namespace
{

constexpr int group_count = 8;

// Builds and writes the grouped index form. The caller has checked that there is one face
// group per triangle.
int write_grouped_indices(ChunkStream& stream, const ExportMesh& mesh)
{
    const int index_count = mesh.indices.count();
    const int triangle_count = index_count / 3;
    const uint16_t* indices = mesh.indices.data();
    const uint16_t* groups = mesh.face_groups.data();

    // One slot per vertex an index can name (a record nothing prepared may name more than it has).
    int slots = mesh.verts.count();
    for (int k = 0; k < index_count; ++k)
        if (indices[k] >= slots)
            slots = indices[k] + 1;

    SimpleArray<uint16_t> map;
    SimpleArray<int32_t> local;
    SimpleArray<uint16_t> group_indices;
    if (map.create(index_count, false) != 0 || local.create(slots, false) != 0 ||
        group_indices.create(index_count, false) != 0)
        return 1;

    PayloadWriter out(stream);
    int mapped = 0;
    for (int g = 0; g < group_count; ++g)
    {
        const int first = mapped;
        for (int x = 0; x < slots; ++x)
            local.data()[x] = -1;
        int n = 0;
        for (int t = 0; t < triangle_count; ++t)
        {
            if (groups[t] != g)
                continue;
            for (int c = 0; c < 3; ++c)
            {
                const int x = indices[3 * t + c];
                if (local.data()[x] < 0)
                {
                    map.data()[mapped] = uint16_t(x);
                    local.data()[x] = mapped++;
                }
            }
            for (int c = 0; c < 3; ++c)
                group_indices.data()[n++] = uint16_t(local.data()[indices[3 * t + c]]);
        }
        out.i32(first);
        out.i32(mapped);
        out.i32(n);
        for (int k = 0; k < n; ++k)
            out.u16(group_indices.data()[k]);
    }
    out.i32(mapped);
    for (int j = 0; j < mapped; ++j)
        out.u16(map.data()[j]);
    return 0;
}

// Chunks 2, 3 and 4: the positions, normals and texture coordinates, each when there are any.
void write_vertex_chunks(ChunkStream& stream, const ExportMesh& record)
{
    if (record.verts.count() > 0)
    {
        stream.chunk_begin(2);
        PayloadWriter out(stream);
        out.i32(record.verts.count());
        for (int i = 0; i < record.verts.count(); ++i)
        {
            const ExportVert& p = record.verts.data()[i];
            out.f32(p.x);
            out.f32(p.y);
            out.f32(p.z);
            out.f32(1.0f);
        }
        out.flush();
        stream.chunk_end();
    }
    if (record.normals.count() > 0)
    {
        stream.chunk_begin(3);
        PayloadWriter out(stream);
        out.i32(record.normals.count());
        for (int i = 0; i < record.normals.count(); ++i)
        {
            const Point3& n = record.normals.data()[i];
            out.f32(n.x);
            out.f32(n.y);
            out.f32(n.z);
        }
        out.flush();
        stream.chunk_end();
    }
    if (record.uvs.count() > 0)
    {
        stream.chunk_begin(4);
        PayloadWriter out(stream);
        out.i32(record.uvs.count());
        for (int i = 0; i < record.uvs.count(); ++i)
        {
            out.f32(record.uvs.data()[i].u);
            out.f32(record.uvs.data()[i].v);
        }
        out.flush();
        stream.chunk_end();
    }
}

} // namespace

int ExportMesh::write_mesh(ChunkStream& stream, uint8_t strips)
{
    // The grouped form needs a triangle list with one face group per triangle: a strip (or a
    // record whose groups do not match its triangles) has no sound grouped form, so it is
    // refused before anything is written.
    if (grouped && indices.count() > 0)
    {
        if (strips)
        {
            export_message("grouped indices cannot be built from a triangle strip");
            return 1;
        }
        if (indices.count() % 3 != 0 || face_groups.count() != indices.count() / 3)
        {
            export_message("grouped indices need one face group per triangle (%d groups, %d indices)",
                           face_groups.count(), indices.count());
            return 1;
        }
    }

    stream.chunk_begin(1);
    write_vertex_chunks(stream, *this);
    int status = 0;
    if (indices.count() > 0)
    {
        if (!grouped)
        {
            stream.chunk_begin(strips ? 9 : 5);
            PayloadWriter out(stream);
            out.i32(indices.count());
            for (int k = 0; k < indices.count(); ++k)
                out.u16(indices.data()[k]);
            out.flush();
            stream.chunk_end();
        }
        else
        {
            stream.chunk_begin(5);
            status = write_grouped_indices(stream, *this);
            stream.chunk_end();
        }
    }
    stream.chunk_end();
    if (root_bone && status == 0)
    {
        stream.chunk_begin(6);
        status = write_bone(stream, root_bone);
        stream.chunk_end();
    }
    return status != 0 || stream.failed() ? 1 : 0;
}

int ExportMesh::write_bone(ChunkStream& stream, BoneRecord* bone)
{
    if (!children_fit_chunk(*bone))
        return 1;
    stream.chunk_begin(7);
    {
        BasicPayloadWriter<64> out(stream);
        out.i32(bone->first_vert);
        out.i32(bone->vert_count);
        const char* name = bone_name(*bone);
        const int32_t length = int32_t(std::strlen(name)) + 1;
        out.i32(length);
        out.bytes(name, length);

        // The bind transform relative to the parent bone's (the root bone's is its world one).
        Matrix3 local = bone->bind_tm;
        if (bone->parent)
            local = bone->bind_tm * Inverse(bone->parent->bind_tm);
        AffineParts parts;
        decomp_affine(local, &parts);
        out.f32(parts.q.x);
        out.f32(parts.q.y);
        out.f32(parts.q.z);
        out.f32(parts.q.w);
        out.f32(parts.t.x);
        out.f32(parts.t.y);
        out.f32(parts.t.z);
        // Readers take four floats here and use three; the fourth repeats the rotation's x.
        out.f32(parts.q.x);
    }
    stream.chunk_end();
    int status = 0;
    for (BoneRecord* child = bone->first_child; child && status == 0; child = child->next_sibling)
    {
        stream.chunk_begin(6);
        status = write_bone(stream, child);
        stream.chunk_end();
    }
    return status != 0 || stream.failed() ? 1 : 0;
}
