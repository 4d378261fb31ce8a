#pragma once
// The source of truth for the round trip: the character as Assimp reads it, with no help from
// the importer. Positions are taken to the host's axes the way the importer documents
// (docs/importing.md): a Y-up source point (x, y, z) becomes (x, -z, y); lengths are
// converted to metres from the file's declared unit. Motion is evaluated here from Assimp's node animation
// channels: positions and scales linearly between the keys around a time, rotations by spherical
// interpolation on the shorter arc, each node's local transform as scale, then rotation, then translation,
// and a world transform as the product of the locals up to Assimp's root.
#include "hostsdk/hosttypes.h"
#include "hostsdk/point3.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace real_assets
{

// One vertex of a skinned mesh of the source node.
struct SourceVertex
{
    unsigned mesh = 0;             // Assimp's mesh index
    unsigned index = 0;            // the vertex in that mesh
    aiVector3D stored;             // as the file stores it (the mesh's space)
    const aiNode* joint = nullptr; // the heaviest joint (null: no weight at all)
    aiMatrix4x4 offset;            // that joint's offset matrix (mesh space to joint space)
    aiMatrix4x4 placement;         // mesh space to world space at bind
    Point3 bind;                   // where the vertex is at bind, in world space and host axes
    bool has_normal = false;
    Point3 normal; // at bind, world space, host axes, unit length
    bool has_uv = false;
    float u = 0, v = 0; // texture coordinate as Assimp gives it (origin bottom left)
};

class SourceScene
{
public:
    // Reads the file with the reading options the importer documents (triangulated, FBX
    // pivots as one transform per node, COLLADA axes as stored). Empty error() on success.
    SourceScene(const std::string& path, bool turn_axes);

    const std::string& error() const { return error_; }
    const aiScene& scene() const { return *scene_; }
    const aiNode* find(const std::string& name) const;
    // The node of an exported mesh: by its name, or else the node holding a mesh of that name
    // (the exporter names a mesh on a node the file leaves unnamed after the mesh itself).
    const aiNode* find_mesh_node(const std::string& name) const;

    // The vertices of every skinned triangle mesh of the node, each with its heaviest joint
    // (ties: the joint listed first by the node's meshes). mesh_in_world: the format stores
    // skinned vertices in world space at bind (glTF; COLLADA through Assimp); otherwise the
    // mesh node's rest world transform places them.
    std::vector<SourceVertex> skinned_vertices(const aiNode& node, bool mesh_in_world) const;
    size_t skinned_triangles(const aiNode& node) const;

    // The skin's joints, and every node between them and the skeleton's root (the nearest
    // node holding every joint), that root included.
    std::vector<const aiNode*> skeleton(const aiNode& node) const;

    // The world transform of a node at a host time (4800 ticks a second) of the clip.
    aiMatrix4x4 world_at(const aiNode& node, unsigned clip, TimeValue t) const;
    // The vertex moved by its heaviest joint alone at that time: world space, host axes.
    Point3 rigid_at(const SourceVertex& vertex, unsigned clip, TimeValue t) const;
    // The uniform scale of that motion from the bind pose (the cube root of its determinant).
    float skin_scale_at(const SourceVertex& vertex, unsigned clip, TimeValue t) const;

    Point3 host_point(const aiVector3D& p) const;

private:
    aiMatrix4x4 local_at(const aiNode& node, unsigned clip, TimeValue t) const;

    Assimp::Importer importer_;
    std::unique_ptr<aiScene> owned_; // the scene read, converted to metres
    const aiScene* scene_ = nullptr;
    bool turn_ = false;
    std::string error_;
};

// A node's world transform from its rest transforms alone.
aiMatrix4x4 rest_world(const aiNode& node);

} // namespace real_assets
