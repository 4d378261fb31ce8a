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
