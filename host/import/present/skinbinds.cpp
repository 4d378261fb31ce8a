#include "host/import/present/skinbinds.h"

#include "hostsdk/decomp.h"

#include <algorithm>
#include <cmath>

namespace
{

// Relative difference of two uniform scales still taken as one.
constexpr float kScaleTolerance = 1e-4f;

float uniform_scale(const Matrix3& m)
{
    AffineParts parts;
    decomp_affine(m, &parts);
    return std::cbrt(std::fabs(parts.k.x * parts.k.y * parts.k.z));
}

// The binds and placements of one plan's own joints (members, bind and placement[0]).
Binds joint_binds(source::Format format, const source::Skin& skin, const SkinPlan& plan,
                  const NodeTable& table, const HostNodes& host, const AxisConversion& axes,
                  const Matrix3& mesh_world)
{
    Binds binds;
    binds.placement.resize(1);
    std::unordered_map<int, Matrix3>& placement = binds.placement[0];
    const bool rest_pose_binds = format == source::Format::gltf;
    for (size_t j = 0; j < plan.joints.size(); ++j)
    {
        if (plan.joints[j] < 0)
            continue; // another skeleton's
        binds.members.push_back(plan.joints[j]);
        // The inverse bind matrix is inverted once per joint, in host axes.
        const int joint = plan.joints[j];
        const Matrix3 inverse_bind = axes.transform(to_matrix3(skin.inverse_bind[j]));
        const Matrix3 bind = Inverse(inverse_bind) * mesh_world;
        // The source moves a vertex by world(joint) * inverse_bind. The host's joints are rigid,
        // their scale baked into translations, so a vertex's offset from its joint must carry
        // the joint's world scale s: offset = s * inverse_bind * v. The bind pose is presented
        // where the source's skinning puts the mesh at rest (the joint at its rest pose, the
        // vertex at rest_world * inverse_bind * v) for glTF, whose viewers show that pose, and
        // for any skin whose bind matrices do not hold the joints' scale (an armature scaled
        // by 100 that they do not undo, bind matrices carrying a dequantization). An FBX or
        // COLLADA skin whose bind matrices are the joints' world at bind keeps the file's own
        // bind pose, the vertices as it places them, and so does a skin whose binds the host
        // gave it (the moment it chose, scale and all).
        const ImportedNode& node = table.nodes()[size_t(joint)];
        const float world_scale = node.parent_scale * node.scale;
        const float bind_scale = uniform_scale(bind);
        const bool holds_scale =
            std::fabs(world_scale - bind_scale) <= kScaleTolerance * std::max(world_scale, bind_scale);
        if (skin.binds_given || (holds_scale && !rest_pose_binds))
        {
            binds.bind.emplace(joint, rigid_matrix(bind));
            placement.emplace(joint, mesh_world);
        }
        else
        {
            const Matrix3& rest = host.world[size_t(joint)];
            binds.bind.emplace(joint, rest);
            placement.emplace(joint,
                              inverse_bind * ScaleMatrix(Point3(world_scale, world_scale, world_scale)) * rest);
        }
    }
    return binds;
}

// Takes a merged plan's own binds into the mesh's: a joint bound already keeps that bind, and
// the plan's vertices bound to it keep their offsets from it (placed through the plan's own
// bind, then posed by the mesh's).
void merge_binds(Binds& own, Binds& binds)
{
    std::unordered_map<int, Matrix3>& placement = own.placement[0];
    for (int joint : own.members)
    {
        const Matrix3& bind = own.bind.at(joint);
        const auto [kept, added] = binds.bind.try_emplace(joint, bind);
        if (added)
            binds.members.push_back(joint);
        else if (!(kept->second == bind))
            placement[joint] = placement[joint] * Inverse(bind) * kept->second;
    }
    binds.placement.push_back(std::move(placement));
}

// Nodes between the skeleton's root and each joint, placed from the joint below them by their
// host rest transforms.
void add_between(const std::vector<int>& joints, int skeleton_root, const HostNodes& host, Binds& binds)
{
    for (int joint : joints)
    {
        Matrix3 below(1); // from the joint's space to the current node's
        for (int n = joint; n != skeleton_root && n >= 0;)
        {
            const int up = host.parent[size_t(n)];
            below = below * (host.world[size_t(n)] * Inverse(up < 0 ? Matrix3(1) : host.world[size_t(up)]));
            n = up;
            if (n >= 0 && !binds.bind.count(n))
            {
                binds.bind[n] = Inverse(below) * binds.bind[joint];
                binds.members.push_back(n);
            }
        }
    }
}

} // namespace

std::vector<const SkinPlan*> plan_parts(const SkinPlan& plan)
{
    std::vector<const SkinPlan*> parts{&plan};
    for (const SkinPlan& merged : plan.merged)
        parts.push_back(&merged);
    return parts;
}

Matrix3 mesh_world_of(const source::Description& description, const SkinPlan& plan, const NodeTable& table)
{
    // A skin with given binds is stored in world space at bind, whatever the format.
    const bool placed_by_node = description.bind_shape == source::BindShape::mesh_node_world &&
                                !description.skins[size_t(plan.skin)].binds_given;
    return placed_by_node ? table.nodes()[size_t(plan.source)].world : Matrix3(1);
}

Binds compute_binds(const source::Description& description, const SkinPlan& plan, const NodeTable& table,
                    const HostNodes& host, const AxisConversion& axes)
{
    const std::vector<const SkinPlan*> parts = plan_parts(plan);
    std::vector<Matrix3> mesh_world;
    Binds binds;
    for (const SkinPlan* part : parts)
    {
        mesh_world.push_back(mesh_world_of(description, *part, table));
        Binds own = joint_binds(description.format, description.skins[size_t(part->skin)], *part, table, host,
                                axes, mesh_world.back());
        if (part == parts.front())
            binds = std::move(own);
        else
            merge_binds(own, binds);
    }
    binds.joint_count = binds.members.size();
    for (const SkinPlan* part : parts)
        add_between(part->joints, plan.skeleton_root, host, binds);
    // A vertex without weights follows the skeleton's root, as stored.
    for (size_t k = 0; k < parts.size(); ++k)
        for (int member : binds.members)
            binds.placement[k].emplace(member, mesh_world[k]);
    for (const auto& [node, bind] : binds.bind)
        binds.inverse.emplace(node, Inverse(bind));
    return binds;
}
