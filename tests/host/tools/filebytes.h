#pragma once
// Mesh and animation files built by hand for the tools' tests: chunks with their headers
// computed from their contents, so a test states only what it is about and then damages
// the one field it means.
#include "support/bytes.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

namespace tools_test
{

inline std::string chunk(std::uint16_t id, const std::string& payload)
{
    return quorv_test::Bytes().header(std::uint32_t(payload.size() + 8), id, 0).str() + payload;
}

inline std::string parent(std::uint16_t id, std::initializer_list<std::string> children)
{
    std::string body;
    for (const std::string& child : children)
        body += child;
    return quorv_test::Bytes()
               .header(std::uint32_t(body.size() + 8), id, std::uint16_t(children.size()))
               .str() +
           body;
}

// A bone data chunk 7: vertex run, name, rotation and translation (the fourth float is the
// rotation's x, as the exporter writes it).
inline std::string bone_data(std::int32_t first, std::int32_t count, const std::string& name,
                             const float (&q)[4], const float (&t)[3])
{
    quorv_test::Bytes b;
    b.i32(first).i32(count).i32(std::int32_t(name.size() + 1)).text(name.c_str(), name.size() + 1);
    b.f32(q[0]).f32(q[1]).f32(q[2]).f32(q[3]).f32(t[0]).f32(t[1]).f32(t[2]).f32(q[0]);
    return chunk(7, b.str());
}

// The smallest whole mesh file: one mesh of three vertices and one triangle, one bone "Root"
// owning them. 243 bytes; its offsets:
//     0 chunk 0 | 8 chunk 1 | 16 chunk 2, count at 24, vertex 0 at 28 | 76 chunk 3, count at 84
//   124 chunk 4, count at 132 | 160 chunk 5, count at 168, indices at 172 | 178 chunk 6
//   186 chunk 7: first at 194, count at 198, L at 202, name at 206, rotation at 211,
//       translation at 227, fourth float at 239
inline std::string one_triangle_mesh_file()
{
    quorv_test::Bytes positions, normals, uvs, indices;
    positions.i32(3);
    normals.i32(3);
    uvs.i32(3);
    const float p[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    for (const auto& v : p)
    {
        positions.f32(v[0]).f32(v[1]).f32(v[2]).f32(1);
        normals.f32(0).f32(0).f32(1);
        uvs.f32(v[0]).f32(1 - v[1]);
    }
    indices.i32(3).u16(2).u16(1).u16(0);
    return parent(0, {parent(1, {chunk(2, positions.str()), chunk(3, normals.str()), chunk(4, uvs.str()),
                                 chunk(5, indices.str())}),
                      parent(6, {bone_data(0, 3, "Root", {0, 0, 0, 1}, {0, 0, 0})})});
}

// The two ways a mesh file lists four vertices' two triangles (the second 2 1 3) other than a
// plain index list. A strip (chunk 9) 0 1 2 3 with a join (2 2) into 2 3 1: odd triangles
// turn, joins drop.
inline std::string strip_indices()
{
    quorv_test::Bytes strip;
    strip.i32(8).u16(0).u16(1).u16(2).u16(3).u16(3).u16(2).u16(2).u16(1);
    return strip.str();
}

// Material groups over a vertex map (chunk 5): indices (0 1 2, 2 1 3) in groups 0 and 1.
inline std::string grouped_indices()
{
    quorv_test::Bytes grouped;
    grouped.i32(0).i32(3).i32(3).u16(0).u16(1).u16(2);
    grouped.i32(3).i32(6).i32(3).u16(3).u16(4).u16(5);
    for (int g = 2; g < 8; ++g)
        grouped.i32(6).i32(6).i32(0);
    grouped.i32(6).u16(0).u16(1).u16(2).u16(2).u16(1).u16(3);
    return grouped.str();
}

// A mesh file of four vertices along X, owned by one bone "B", with `indices` as chunk
// `index_chunk` (9: strip_indices(), 5: grouped_indices()).
inline std::string four_vertex_mesh_file(std::uint16_t index_chunk, const std::string& indices)
{
    quorv_test::Bytes positions;
    positions.i32(4);
    for (int v = 0; v < 4; ++v)
        positions.f32(float(v)).f32(0).f32(0).f32(1);
    return parent(0, {parent(1, {chunk(2, positions.str()), chunk(index_chunk, indices)}),
                      parent(6, {bone_data(0, 4, "B", {0, 0, 0, 1}, {0, 0, 0})})});
}

// A key list chunk 7 of an animation file: `count` keys of one step each, rotation about Z by
// `degrees_step` more per key, translation (k, 0, 0).
inline std::string key_list(int count, float degrees_step = 0)
{
    quorv_test::Bytes b;
    b.i32(count);
    for (int k = 0; k < count; ++k)
    {
        const float half = float(k) * degrees_step * 3.14159265f / 360.0f;
        const float qz = std::sin(half), qw = std::cos(half);
        b.f32(1.0f / 30).f32(0).f32(0).f32(qz).f32(qw).f32(float(k)).f32(0).f32(0).f32(0);
    }
    return chunk(7, b.str());
}

inline void put_u32_at(std::string& bytes, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((v >> (8 * i)) & 0xFF);
}

inline void put_f32_at(std::string& bytes, std::size_t at, float f)
{
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    put_u32_at(bytes, at, v);
}

} // namespace tools_test
