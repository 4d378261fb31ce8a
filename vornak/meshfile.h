#pragma once
// MeshFile: the engine-side reader of a whole mesh file, for tools that show, check and
// compare what the exporter wrote. It reads every chunk, checks every count and size against
// the bytes that are there, and records each fault with its byte offset and chunk instead of
// raising a message: a tool decides what to tell the user.
//
//   chunk 0  file root     per mesh: one chunk 1, then one chunk 6 when the mesh has bones
//   chunk 1  mesh          sub-chunks 2, 3, 4 (each when not empty), then 5 or 9
//   chunk 2  positions     int32 n, n x (x, y, z, 1.0) float32, in the space of the vertex's bone
//   chunk 3  normals       int32 n, n x (x, y, z) float32, bone space
//   chunk 4  uvs           int32 n, n x (u, v) float32
//   chunk 5  indices       int32 n, n x uint16, three per triangle; or the grouped form:
//                          8 x (int32 first, int32 end, int32 n, n x uint16 map positions),
//                          then int32 m, m x uint16 vertex indices (the map)
//   chunk 9  strip         int32 n, n x uint16: one stitched strip, odd triangles turned
//   chunk 6  bone          one chunk 7, then one chunk 6 per child bone
//   chunk 7  bone data     int32 first vertex, int32 vertex count, int32 L, L name bytes with
//                          their NUL, rotation x, y, z, w, translation x, y, z, rotation x again
//
// The bone's transform is its bind transform relative to its parent's (the root's is its
// world bind transform); bone b owns the vertices first .. first + count - 1.
#include "basic/array.h"
#include "vornak/fileproblems.h"

#include <cstdint>

enum class MeshIndexForm : std::int32_t
{
    none,    // no index chunk
    plain,   // chunk 5, a triangle list
    grouped, // chunk 5, material groups over a vertex map
    strip,   // chunk 9
};

struct MeshFileMesh
{
    std::uint32_t offset = 0; // of its chunk 1
    std::int32_t vertex_count = 0;
    std::int32_t first_vertex = 0; // into MeshFile::positions, normals, uvs (per vertex)
    bool has_normals = false;
    bool has_uvs = false;
    MeshIndexForm index_form = MeshIndexForm::none;
    std::int32_t stored_indices = 0; // the index chunk's own count (plain, strip) or m (grouped)
    std::int32_t first_triangle = 0; // into MeshFile::triangles (three entries each)
    std::int32_t triangle_count = 0; // joins of a strip and triangles with a bad index left out
    std::int32_t first_bone = -1;    // into MeshFile::bones; -1 without a bone tree
    std::int32_t bone_count = 0;     // the bones of its tree, in depth-first file order
    // The vertex count cannot be trusted (a damaged position list, or sub-chunks lost to a
    // framing fault): what depends on it is not checked, so one fault gives one finding.
    bool vertices_unsure = false;
};

struct MeshFileBone
{
    std::uint32_t offset = 0; // of its chunk 6
    std::int32_t parent = -1; // index into MeshFile::bones; -1 for a root
    std::int32_t depth = 0;   // 0 for a root
    std::int32_t first_vertex = 0;
    std::int32_t vertex_count = 0;
    std::int32_t name_start = 0; // into MeshFile::names, without the NUL
    std::int32_t name_length = 0;
    float rotation[4] = {0, 0, 0, 1}; // x, y, z, w
    float translation[3] = {0, 0, 0};
};

struct MeshVertex
{
    float position[3] = {0, 0, 0}; // the stored w is checked, not kept
    float normal[3] = {0, 0, 0};
    float uv[2] = {0, 0};
};

class MeshFile
{
public:
    // A quaternion whose length differs from 1 by more than this is a finding.
    static constexpr float unit_tolerance = 1e-5f;

    enum Status
    {
        read_whole = 0,   // no findings
        has_problems = 1, // read, with findings; what could be read is kept
        unreadable = 2,   // not a chunk tree with a root chunk 0, or an animation file
    };

    // Reads the `size` bytes at `block` (the block need not outlive the call). Never reads
    // outside it. Returns the status; `problems` lists the findings either way.
    Status read(const void* block, std::uint32_t size);

    const FileProblems& problems() const { return problems_; }
    int mesh_count() const { return meshes_.count(); }
    const MeshFileMesh& mesh(int index) const { return meshes_.at(index); }
    int bone_count() const { return bones_.count(); }
    const MeshFileBone& bone(int index) const { return bones_.at(index); }
    const MeshVertex& vertex(const MeshFileMesh& mesh, int index) const
    {
        return vertices_.at(mesh.first_vertex + index);
    }
    // Vertex indices of triangle `index` of the mesh, each below its vertex count.
    const std::uint16_t* triangle(const MeshFileMesh& mesh, int index) const
    {
        return &triangles_.at(3 * (mesh.first_triangle + index));
    }
    // The bone's name, NUL-terminated (the bytes before the first NUL of the file's name).
    const char* bone_name(const MeshFileBone& bone) const
    {
        return bone.name_length > 0 ? &names_.at(bone.name_start) : "";
    }

private:
    void read_mesh(int node);
    void read_bone_tree(int node);
    void read_vertex_chunk(int node, int mesh);
    void read_index_chunk(int node, int mesh);
    bool read_plain_indices(int node, int mesh, bool strip);
    bool read_grouped_indices(int node, int mesh);
    void add_triangle(int mesh, std::uint32_t at, std::int32_t chunk, std::uint16_t a, std::uint16_t b,
                      std::uint16_t c);
    bool read_bone_record(int node, MeshFileBone& bone);
    void check_vertex_runs(int mesh);
    void check_floats(const std::uint8_t* at, int count, std::uint32_t offset, std::int32_t chunk,
                      const char* what);

    const std::uint8_t* block_ = nullptr; // during `read` only
    FileProblems problems_;
    class ChunkTree* tree_ = nullptr;
    bool wrong_type_ = false;
    Array<MeshFileMesh> meshes_;
    Array<MeshFileBone> bones_;
    Array<MeshVertex> vertices_;
    Array<std::uint16_t> triangles_;
    Array<char> names_;
};
