#pragma once
// Poses rebuilt from the written files alone, as the engine rebuilds them: a bone's world
// transform is its local transform followed by its parent's world transform, and a vertex
// stored in its bone's space lands at that point moved by the bone's world transform.
//
// Conventions are the files': row vectors (in "A then B", A applies first) and unit
// quaternions (x, y, z, w) rotating p to q p q^-1 (Hamilton product).
#include <array>
#include <vector>

class AnimFile;
class AnimObj;
class MeshFile;
struct MeshFileMesh;

using Vec3 = std::array<float, 3>;

struct RigidTransform
{
    std::array<float, 4> rotation{0, 0, 0, 1}; // x, y, z, w
    Vec3 translation{0, 0, 0};
};

Vec3 rotate(const std::array<float, 4>& q, const Vec3& v);
Vec3 apply(const RigidTransform& t, const Vec3& p);
// `first`, then `second`.
RigidTransform then(const RigidTransform& first, const RigidTransform& second);

// World transforms of the mesh's bones in the bind pose, indexed like its bones (depth first).
std::vector<RigidTransform> bind_world(const MeshFile& file, const MeshFileMesh& mesh);

// Local key transforms of a tree's bones at `time_ms` (engine times: key k at the sum of its
// durations truncated to milliseconds), in the depth-first order of the mesh file's bones.
// Between two keys the translation is interpolated linearly and the rotation by normalised
// linear interpolation along the shorter arc; before the first key a bone holds its first,
// after the last its last; a bone without keys holds the identity.
std::vector<RigidTransform> key_transforms(const AnimObj& tree, float time_ms);
// The same for one bone.
RigidTransform key_transform(const AnimObj& bone, float time_ms);

// World transforms of the mesh's bones posed by `keys` (one per bone, as key_transforms
// gives them): each bone's local transform is its key, then its bind local transform.
std::vector<RigidTransform> posed_world(const MeshFile& file, const MeshFileMesh& mesh,
                                        const std::vector<RigidTransform>& keys);

// Every vertex of the mesh in world space under the bone transforms `world`. A vertex that
// no bone owns stays where it is stored.
std::vector<Vec3> world_vertices(const MeshFile& file, const MeshFileMesh& mesh,
                                 const std::vector<RigidTransform>& world);

struct Box
{
    Vec3 min{0, 0, 0};
    Vec3 max{0, 0, 0};
    bool empty = true;
    void add(const Vec3& p);
};
