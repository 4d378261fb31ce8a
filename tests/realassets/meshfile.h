#pragma once
// A mesh file (.vn3) read back with the engine's chunk reader: per mesh its vertices in bone
// space, normals, texture coordinates, triangle indices and the bone tree with the vertex
// range each bone owns.
#include "hostsdk/matrix3.h"
#include "hostsdk/point3.h"

#include <cstdint>
#include <string>
#include <vector>

namespace real_assets
{

struct MeshFileBone
{
    std::string name;
    int parent = -1; // index in the mesh's bone list (depth-first order), -1 for the root
    int32_t first = 0;
    int32_t count = 0;
    float rotation[4] = {0, 0, 0, 1};
    float translation[3] = {0, 0, 0};
};

struct MeshFileMesh
{
    std::vector<Point3> positions; // in the space of the vertex's bone
    std::vector<Point3> normals;
    std::vector<float> uvs; // u, v pairs as stored (v flipped)
    std::vector<uint16_t> indices;
    std::vector<MeshFileBone> bones; // depth-first, the order of the animation file's bones
};

// Every chunk 1 of the file with the chunk 6 that follows it. Layout faults fail the test.
std::vector<MeshFileMesh> read_mesh_file(const std::string& bytes);

// Each bone's world transform at bind, chained from the root bone through the bind local
// transforms the file stores (rotation first, then translation; row vectors).
std::vector<Matrix3> bind_worlds(const MeshFileMesh& mesh);

// The bone that owns each vertex (-1 when none does); a vertex owned twice fails the test.
std::vector<int> vertex_owners(const MeshFileMesh& mesh);

} // namespace real_assets
