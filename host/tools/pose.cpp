/*
 * Computes where bones and vertices stand from stored local transforms and animation keys.
 * key_transforms samples one transform per bone, posed_world chains these with the bind transforms
 * down the tree, and world_vertices moves each owned vertex by its bone's result. They share one
 * index, the bone's depth-first place in its mesh, so the key list must follow the order of the
 * file's bones.
 */
#include "host/tools/pose.h"

#include "vornak/animfile.h"
#include "vornak/animobj.h"
#include "vornak/meshfile.h"

#include <algorithm>
#include <cmath>

namespace
{

using Quat4 = std::array<float, 4>;

// The Hamilton product a b: the rotation b, then a.
Quat4 hamilton(const Quat4& a, const Quat4& b)
{
    return {a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1],
            a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
            a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3],
            a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
}

RigidTransform from_bone(const MeshFileBone& bone)
{
    RigidTransform t;
    std::copy(std::begin(bone.rotation), std::end(bone.rotation), t.rotation.begin());
    std::copy(std::begin(bone.translation), std::end(bone.translation), t.translation.begin());
    return t;
}

RigidTransform from_key(const AnimKey& key)
{
    RigidTransform t;
    std::copy(std::begin(key.rotation), std::end(key.rotation), t.rotation.begin());
    std::copy(key.translation, key.translation + 3, t.translation.begin());
    return t;
}

RigidTransform blend(const RigidTransform& a, const RigidTransform& b, float s)
{
    RigidTransform out;
    float dot = 0;
    for (int i = 0; i < 4; ++i)
        dot += a.rotation[i] * b.rotation[i];
    const float sign = dot < 0 ? -1.0f : 1.0f; // q and -q are one rotation: take the shorter arc
    float length_squared = 0;
    for (int i = 0; i < 4; ++i)
    {
        out.rotation[i] = a.rotation[i] + (sign * b.rotation[i] - a.rotation[i]) * s;
        length_squared += out.rotation[i] * out.rotation[i];
    }
    // A straight blend of unit quaternions comes out short, about 0.71 long halfway between
    // perpendicular ones, and rotate needs unit length. A zero sum needs an input that was not a
    // unit quaternion; a is kept then.
    if (length_squared > 0)
        for (float& v : out.rotation)
            v /= std::sqrt(length_squared);
    else
        out.rotation = a.rotation;
    for (int i = 0; i < 3; ++i)
        out.translation[i] = a.translation[i] + (b.translation[i] - a.translation[i]) * s;
    return out;
}

} // namespace

RigidTransform key_transform(const AnimObj& bone, float time_ms)
{
    const Array<AnimKey>& keys = bone.keys();
    const int n = keys.count();
    if (n == 0)
        return {};
    if (time_ms <= float(keys.at(0).time))
        return from_key(keys.at(0));
    // Stops at the first key at or after time_ms, so key times must not decrease. With keys at 0,
    // 100 and 200, time 125 stops at k = 2 and blends keys 1 and 2 with s = 0.25.
    for (int k = 1; k < n; ++k)
    {
        const float t1 = float(keys.at(k).time);
        if (time_ms > t1)
            continue;
        const float t0 = float(keys.at(k - 1).time);
        const float s = t1 > t0 ? (time_ms - t0) / (t1 - t0) : 1.0f;
        return blend(from_key(keys.at(k - 1)), from_key(keys.at(k)), s);
    }
    return from_key(keys.at(n - 1));
}

Vec3 rotate(const Quat4& q, const Vec3& v)
{
    // q v q^-1, expanded: v + 2w (u x v) + 2 u x (u x v) with u the vector part.
    const Vec3 u{q[0], q[1], q[2]};
    // For a quarter turn about z, v = (1, 0, 0) gives c = (0, 0.71, 0) and cc = (-0.5, 0, 0),
    // hence the result (0, 1, 0).
    const Vec3 c{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const Vec3 cc{u[1] * c[2] - u[2] * c[1], u[2] * c[0] - u[0] * c[2], u[0] * c[1] - u[1] * c[0]};
    return {v[0] + 2 * (q[3] * c[0] + cc[0]), v[1] + 2 * (q[3] * c[1] + cc[1]),
            v[2] + 2 * (q[3] * c[2] + cc[2])};
}

Vec3 apply(const RigidTransform& t, const Vec3& p)
{
    Vec3 r = rotate(t.rotation, p);
    return {r[0] + t.translation[0], r[1] + t.translation[1], r[2] + t.translation[2]};
}

RigidTransform then(const RigidTransform& first, const RigidTransform& second)
{
    RigidTransform out;
    out.rotation = hamilton(second.rotation, first.rotation);
    // A point p goes to r2(r1 p + t1) + t2, so the combined offset is t1 moved by the whole second
    // transform.
    out.translation = apply(second, first.translation);
    return out;
}

std::vector<RigidTransform> bind_world(const MeshFile& file, const MeshFileMesh& mesh)
{
    return posed_world(file, mesh, std::vector<RigidTransform>(static_cast<size_t>(mesh.bone_count)));
}

std::vector<RigidTransform> posed_world(const MeshFile& file, const MeshFileMesh& mesh,
                                        const std::vector<RigidTransform>& keys)
{
    std::vector<RigidTransform> world(static_cast<size_t>(mesh.bone_count));
    for (int b = 0; b < mesh.bone_count; ++b)
    {
        const MeshFileBone& bone = file.bone(mesh.first_bone + b);
        // A bone past the end of keys gets the identity, so an empty list gives the bind pose.
        const RigidTransform key = static_cast<size_t>(b) < keys.size() ? keys[size_t(b)] : RigidTransform{};
        RigidTransform local = then(key, from_bone(bone));
        // Depth-first order puts a parent before its children.
        const int parent = bone.parent < 0 ? -1 : bone.parent - mesh.first_bone;
        // bone.parent counts over the whole file: with first_bone 10, parent 12 is world[2]. That
        // entry must be finished already, or the child would be placed against an identity.
        world[size_t(b)] = parent >= 0 ? then(local, world[size_t(parent)]) : local;
    }
    return world;
}

std::vector<RigidTransform> key_transforms(const AnimObj& tree, float time_ms)
{
    std::vector<RigidTransform> keys;
    visit_depth_first(&tree,
                      [&](const AnimObj* bone, int) { keys.push_back(key_transform(*bone, time_ms)); });
    return keys;
}

std::vector<Vec3> world_vertices(const MeshFile& file, const MeshFileMesh& mesh,
                                 const std::vector<RigidTransform>& world)
{
    std::vector<Vec3> out(static_cast<size_t>(mesh.vertex_count));
    std::vector<const RigidTransform*> owner(out.size(), nullptr);
    for (int b = 0; b < mesh.bone_count && size_t(b) < world.size(); ++b)
    {
        const MeshFileBone& bone = file.bone(mesh.first_bone + b);
        // A run reaching outside the mesh is ignored whole, such as start 90 and count 20 among
        // 100 vertices. The sum is taken in 64 bits so that it cannot overflow. Where runs
        // overlap, the later bone wins.
        if (bone.first_vertex < 0 || bone.vertex_count < 0 ||
            int64_t{bone.first_vertex} + bone.vertex_count > mesh.vertex_count)
            continue;
        for (int v = bone.first_vertex; v < bone.first_vertex + bone.vertex_count; ++v)
            owner[size_t(v)] = &world[size_t(b)];
    }
    for (int v = 0; v < mesh.vertex_count; ++v)
    {
        const MeshVertex& vertex = file.vertex(mesh, v);
        const Vec3 stored{vertex.position[0], vertex.position[1], vertex.position[2]};
        out[size_t(v)] = owner[size_t(v)] ? apply(*owner[size_t(v)], stored) : stored;
    }
    return out;
}

void Box::add(const Vec3& p)
{
    // All three axes are tested before any is merged, so a point with one NaN or infinite
    // coordinate leaves the box untouched.
    for (int i = 0; i < 3; ++i)
    {
        if (!std::isfinite(p[i]))
            return;
    }
    for (int i = 0; i < 3; ++i)
    {
        // The first point sets both corners; otherwise the initial zeros would stretch the box to
        // the origin.
        min[i] = empty ? p[i] : std::min(min[i], p[i]);
        max[i] = empty ? p[i] : std::max(max[i], p[i]);
    }
    empty = false;
}
