#include "host/tools/sourceplace.h"

#include "host/import/description/sourcemath.h"

SourcePlacer::SourcePlacer(const SourceRecord& record, bool bind, double seconds)
    : record_(record), bind_(bind), pose_(*record.description, bind ? -1 : record.clip, seconds)
{
}

Vec3 SourcePlacer::host_point(const source::Vec3& p) const
{
    return record_.turned ? Vec3{p.x, -p.z, p.y} : Vec3{p.x, p.y, p.z};
}

const source::Skin& SourcePlacer::skin_of(int node) const
{
    const source::Description& d = *record_.description;
    return d.skins[size_t(d.nodes[size_t(node)].skin)];
}

Vec3 SourcePlacer::vertex(int node, const source::Primitive& primitive, size_t vertex) const
{
    const source::Description& d = *record_.description;
    const source::Vec3& p = primitive.positions[vertex];
    // A skin with given binds is stored as it is presented at bind.
    if (bind_ && d.nodes[size_t(node)].skin >= 0 && skin_of(node).binds_given)
        return host_point(p);
    // A glTF skin is presented in the pose its skinning gives at rest (docs/importing.md).
    if (!bind_ || d.format == source::Format::gltf)
        return host_point(pose_.skinned_position(node, primitive, vertex));
    return host_point(d.bind_shape == source::BindShape::mesh_node_world
                          ? source::transform_point(pose_.world(node), p)
                          : p);
}

Vec3 SourcePlacer::joint(int node, size_t joint) const
{
    const source::Description& d = *record_.description;
    const source::Skin& skin = skin_of(node);
    if (!bind_ || (d.format == source::Format::gltf && !skin.binds_given))
    {
        const source::Mat4& world = pose_.world(skin.joints[joint]);
        return host_point({world.m[12], world.m[13], world.m[14]});
    }
    // The inverse bind matrix takes the mesh at rest into the joint's space: its inverse
    // places the joint, through the mesh node where the format binds from there.
    source::Mat4 bind = source::inverse(skin.inverse_bind[joint]);
    if (d.bind_shape == source::BindShape::mesh_node_world && !skin.binds_given)
        bind = source::multiply(pose_.world(node), bind);
    return host_point({bind.m[12], bind.m[13], bind.m[14]});
}
