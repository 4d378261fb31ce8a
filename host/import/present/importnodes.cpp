/*
 * Reads a scene description into a flat table of nodes, each with its transform in host axes and
 * its scale measured apart, then makes rigid host nodes from that table. Both passes run forward
 * once and look up a node's parent by index, so a parent has to stand before its children.
 * decomp_affine does the splitting throughout: t is the translation, q the rotation, k the stretch
 * factors and f the sign. The host tree may hang a node elsewhere than the source does, and a
 * correction matrix makes up for a pinned parent.
 */
#include "host/import/present/importnodes.h"

#include "host/import/description/sourcepose.h"
#include "host/scene/scene.h"
#include "hostsdk/decomp.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>

namespace
{

// Relative spread of the stretch factors still taken as one uniform scale.
constexpr float kUniformTolerance = 1e-4f;

std::string name_list(const std::vector<std::string>& names)
{
    std::string text;
    for (size_t i = 0; i < names.size(); ++i)
        text += (i ? ", " : "") + names[i];
    return text;
}

// Stream formatting drops trailing zeros: 0.01 prints as 0.01, where std::to_string would give
// 0.010000.
std::string scale_text(float s)
{
    std::ostringstream out;
    out << s;
    return out.str();
}

} // namespace

// The ancestors' scale goes into the offset and the node's own scale is dropped: an offset of 50
// under a parent_scale of 0.01 becomes 0.5.
RigidParts rigid_local(const Matrix3& local, float parent_scale)
{
    AffineParts parts;
    decomp_affine(local, &parts);
    return {parts.t * parent_scale, parts.q};
}

Matrix3 parts_matrix(const RigidParts& parts)
{
    Matrix3 m;
    parts.rotation.MakeMatrix(m);
    m.SetTrans(parts.position);
    return m;
}

// Unlike rigid_local, this leaves the translation as it stands, with no ancestor scale applied.
Matrix3 rigid_matrix(const Matrix3& m)
{
    AffineParts parts;
    decomp_affine(m, &parts);
    return parts_matrix({parts.t, parts.q});
}

NodeTable::NodeTable(const source::Description& description, const AxisConversion& axes)
{
    nodes_.reserve(description.nodes.size());
    // A node of another FBX inherit type is not its parent's world times its matrix: its local
    // transform is what the source's own evaluation places under its parent.
    std::optional<source::Pose> rest;
    for (const source::Node& node : description.nodes)
    {
        ImportedNode entry;
        entry.name = node.name;
        entry.parent = node.parent;
        if (node.inherit != source::Inherit::normal && !rest)
            rest.emplace(description, -1, 0);
        // nodes_.size() is the index of the node in hand, because its entry is pushed at the end
        // of the loop body.
        entry.local = axes.transform(to_matrix3(
            node.inherit == source::Inherit::normal ? node.matrix : rest->local(int(nodes_.size()))));
        AffineParts parts;
        decomp_affine(entry.local, &parts);
        // The geometric mean of the three stretches: (2, 2, 2) gives 2, and so does (1, 1, 8).
        entry.scale = std::cbrt(parts.k.x * parts.k.y * parts.k.z);
        // Written as a negated test so that NaN fails it as well; a zero or non-finite scale would
        // otherwise multiply into the offsets of all descendants through parent_scale.
        if (!(entry.scale > 0.0f) || !std::isfinite(entry.scale))
            entry.scale = 1.0f;
        if (node.parent >= 0)
        {
            const ImportedNode& up = nodes_[size_t(node.parent)];
            // Under a root scaled by 100 a child gets 100 here; if that child is itself scaled by
            // 0.5, its own children get 50.
            entry.parent_scale = up.parent_scale * up.scale;
            entry.world = entry.local * up.world;
        }
        else
            entry.world = entry.local;
        nodes_.push_back(entry);
    }
}

void NodeTable::report_scales(const std::vector<bool>& relevant, const std::vector<bool>& pinned,
                              ImportReport& report) const
{
    std::vector<std::string> baked;
    std::vector<std::string> uneven;
    std::vector<std::string> mirrored;
    for (size_t i = 0; i < nodes_.size(); ++i)
    {
        const ImportedNode& node = nodes_[i];
        if (node.holder || !relevant[i])
            continue;
        AffineParts parts;
        decomp_affine(node.local, &parts);
        const float low = std::min({parts.k.x, parts.k.y, parts.k.z});
        const float high = std::max({parts.k.x, parts.k.y, parts.k.z});
        // Measured against the largest factor: 100 and 100.02 differ by 0.02, above the 0.01
        // allowed, so that scale counts as uneven.
        const bool uneven_scale = high - low > kUniformTolerance * high;
        if (pinned[i] && (uneven_scale || parts.f < 0))
            continue;
        // Mirroring is judged apart from the spread, so one node can be named here and in one of
        // the two lists below.
        if (parts.f < 0)
            mirrored.push_back(node.name);
        if (uneven_scale)
            uneven.push_back(node.name);
        else if (std::fabs(node.scale - 1.0f) > kUniformTolerance)
            baked.push_back(node.name + " (" + scale_text(node.scale) + ")");
    }
    if (!baked.empty())
        report.notes.push_back("uniform scale baked into translations and vertex positions: " +
                               name_list(baked));
    if (!uneven.empty())
        report.warnings.push_back(
            "non-uniform scale cannot be baked exactly (rotation and translation kept): " +
            name_list(uneven));
    if (!mirrored.empty())
        report.warnings.push_back(
            name_list(mirrored) +
            ": a mirroring (negative) scale cannot be exported and is taken as a rotation; a mesh bound to "
            "these nodes comes out mirrored back (unless nothing is bound to them, as to an end bone): apply "
            "the scale in the modelling program before exporting");
}

int NodeTable::add_mesh_holder(int of)
{
    ImportedNode holder;
    holder.holder = true;
    holder.name = nodes_[size_t(of)].name;
    holder.parent = nodes_[size_t(of)].parent;
    holder.local = Matrix3(1);
    holder.world = Matrix3(1);
    // Appending can move the entries in memory: a reference to an ImportedNode taken earlier goes
    // stale, while indices stay good.
    nodes_.push_back(holder);
    return int(nodes_.size()) - 1;
}

bool NodeTable::holds(int a, int b) const
{
    if (a < 0)
        return true;
    for (int n = b; n >= 0; n = nodes_[size_t(n)].parent)
        if (n == a)
            return true;
    return false;
}

int NodeTable::common_ancestor(int a, int b) const
{
    // The climb starts at a itself, so a is the answer when it already holds b; if either index is
    // -1 the result is -1.
    for (int n = a; n >= 0; n = nodes_[size_t(n)].parent)
        if (holds(n, b))
            return n;
    return -1;
}

// parent and pinned need one element per table entry, holders included, and parent[i] must be
// below i, because the parent's host node and world are read while node i is being made.
HostNodes create_host_nodes(const NodeTable& table, const std::vector<int>& parent,
                            const std::vector<bool>& pinned, Scene& scene)
{
    const std::vector<ImportedNode>& nodes = table.nodes();
    const size_t count = nodes.size();
    HostNodes host;
    host.node.resize(count);
    host.parent = parent;
    host.world.resize(count);
    host.correction.assign(count, Matrix3(1));
    host.pinned = pinned;
    // What each node's host world transform is when nothing is moved or pinned.
    std::vector<Matrix3> natural(count);
    for (size_t i = 0; i < count; ++i)
    {
        const ImportedNode& n = nodes[i];
        const int up = parent[i];
        host.node[i] = &scene.add_node(n.name, up < 0 ? nullptr : host.node[size_t(up)]);
        const Matrix3 rigid = parts_matrix(rigid_local(n.local, n.parent_scale));
        // Follows the source's parent, not parent[i], so it gives the place the source means even
        // where the host tree differs.
        natural[i] = n.parent < 0 ? rigid : rigid * natural[size_t(n.parent)];
        const Matrix3 up_world = up < 0 ? Matrix3(1) : host.world[size_t(up)];
        Matrix3 local;
        // Cancels the host parent's world, so that local * up_world below comes to the identity.
        if (pinned[i])
            local = Inverse(up_world);
        else if (up >= 0 && pinned[size_t(up)])
        {
            // Under a pinned node: the world transform the source gives, all the same.
            host.correction[i] = natural[size_t(up)] * Inverse(up_world);
            // With up_world at the identity the correction equals natural[up]. If the source puts
            // the parent at (0, 0, 10), unrotated, a child offset of (1, 0, 0) is stored as (1, 0,
            // 10).
            local = rigid * host.correction[i];
        }
        else
            local = rigid;
        host.world[i] = local * up_world;
        AffineParts parts;
        decomp_affine(local, &parts);
        host.node[i]->set_rest_transform(parts.t, parts.q, Point3(1, 1, 1));
        host.node[i]->set_controller(std::make_unique<TransformController>());
    }
    return host;
}
