// What an FBX file's own records (fbxfacts.h) correct in the description Assimp 5.2 gave:
// - the node template's inherit type, for nodes whose record gives none;
// - geometric transforms: Assimp folds them into the node's transform (local * G), which
//   moves the node's children with its mesh; they belong to the mesh alone (G * vertex), the
//   node keeping its local transform;
// - a take's start on the file's clock (Assimp shifts the keys to begin at 0);
// - a skinned mesh instanced on several nodes, each instance placed by its node as the
//   authoring tool shows it: the skinned mesh taken back through the geometry's placement at
//   bind, then through the instance's node.
#include "host/import/assimp/assimpparts.h"

#include "host/import/description/curvesample.h"
#include "host/import/description/sourcemath.h"
#include "host/import/description/sourcepose.h"

#include <assimp/scene.h>

#include <algorithm>
#include <cmath>

namespace assimp_reader
{

// The facts of a node's name when every node of that name agrees on them, else null.
const fbx::ModelFacts* facts_of(const fbx::Facts& facts, const std::string& name)
{
    auto found = facts.models.find(name);
    if (found == facts.models.end() || found->second.size() != 1)
        return nullptr;
    return &found->second.front();
}

namespace
{

source::Mat4 axis_turn(int axis, double degrees)
{
    const double a = degrees * 3.14159265358979323846 / 180.0;
    const float c = float(std::cos(a)), s = float(std::sin(a));
    source::Mat4 m;
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    m.m[u * 4 + u] = c, m.m[u * 4 + v] = s, m.m[v * 4 + u] = -s, m.m[v * 4 + v] = c;
    return m;
}

// FBX Euler angles in the node's rotation order (0 XYZ: X turns first).
source::Mat4 euler(const std::array<double, 3>& degrees, int order)
{
    static const int kAxes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};
    const int* axes = kAxes[order >= 0 && order < 6 ? order : 0];
    source::Mat4 m;
    for (int i = 0; i < 3; ++i)
        m = source::multiply(axis_turn(axes[i], degrees[size_t(axes[i])]), m);
    return m;
}

source::Mat4 geometric(const fbx::ModelFacts& f)
{
    const std::array<double, 3>& t = f.geometric_translation;
    const std::array<double, 3>& s = f.geometric_scaling;
    source::Mat4 translate, scale;
    translate.m[12] = float(t[0]), translate.m[13] = float(t[1]), translate.m[14] = float(t[2]);
    scale.m[0] = float(s[0]), scale.m[5] = float(s[1]), scale.m[10] = float(s[2]);
    return source::multiply(translate,
                            source::multiply(euler(f.geometric_rotation, f.rotation_order), scale));
}

aiMatrix4x4 to_ai(const source::Mat4& m)
{
    const float* a = m.m;
    return aiMatrix4x4(a[0], a[4], a[8], a[12], a[1], a[5], a[9], a[13], a[2], a[6], a[10], a[14], a[3], a[7],
                       a[11], a[15]);
}

void set_local(source::Node& node, const source::Mat4& local)
{
    node.matrix = local;
    aiVector3D scale, position;
    aiQuaternion rotation;
    to_ai(local).Decompose(scale, rotation, position);
    node.translation = {position.x, position.y, position.z};
    node.rotation = {rotation.x, rotation.y, rotation.z, rotation.w};
    node.scale = {scale.x, scale.y, scale.z};
}

bool any_joint_moves(const source::Description& d, const source::Skin& skin)
{
    std::vector<bool> joint(d.nodes.size(), false);
    for (int j : skin.joints)
        joint[size_t(j)] = true;
    for (const source::Clip& clip : d.clips)
        for (const source::Curve& curve : clip.curves)
        {
            if (!joint[size_t(curve.node)])
                continue;
            const source::Node& node = d.nodes[size_t(curve.node)];
            const bool moves = curve.path == source::Path::translation ? leaves_rest(curve, node.translation)
                               : curve.path == source::Path::rotation  ? leaves_rest(curve, node.rotation)
                                                                      : leaves_rest(curve, node.scale, 1e-4f);
            if (moves)
                return true;
        }
    return false;
}

} // namespace

void apply_node_facts(const fbx::Facts& facts, NodeIndex& nodes, source::Description& out)
{
    std::vector<std::string> geometric_nodes;
    for (size_t i = 0; i < out.nodes.size(); ++i)
    {
        source::Node& node = out.nodes[i];
        const fbx::ModelFacts* f = facts_of(facts, node.name);
        if (f && f->inherit < 0 && facts.template_inherit >= 0)
            node.inherit = facts.template_inherit == 0   ? source::Inherit::componentwise_scale
                           : facts.template_inherit == 2 ? source::Inherit::ignore_parent_scale
                                                         : source::Inherit::normal;
        if (f && f->has_geometric())
        {
            const source::Mat4 g = geometric(*f);
            set_local(node, source::multiply(node.matrix, source::inverse(g)));
            geometric_nodes.push_back(node.name);
        }
        const aiMatrix4x4 local = to_ai(node.matrix);
        nodes.world[i] = node.parent < 0 ? local : nodes.world[size_t(node.parent)] * local;
    }
    if (!geometric_nodes.empty())
        out.notes.push_back("FBX geometric transforms applied to their nodes' meshes alone: " +
                            name_list(geometric_nodes));
}

void apply_mesh_facts(const fbx::Facts& facts, source::Description& out)
{
    for (const source::Node& node : out.nodes)
    {
        const fbx::ModelFacts* f = facts_of(facts, node.name);
        if (node.mesh < 0 || !f || !f->has_geometric())
            continue;
        const source::Mat4 g = geometric(*f);
        // Normals by the inverse transpose, so that a non-uniform scale keeps them normal.
        source::Mat4 normal = source::inverse(g);
        for (int r = 0; r < 3; ++r)
            for (int c = r + 1; c < 3; ++c)
                std::swap(normal.m[c * 4 + r], normal.m[r * 4 + c]);
        for (source::Primitive& p : out.meshes[size_t(node.mesh)].primitives)
        {
            for (source::Vec3& v : p.positions)
                v = source::transform_point(g, v);
            for (source::Vec3& n : p.normals)
            {
                const source::Vec3 d = source::transform_direction(normal, n);
                const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
                if (length > 0)
                    n = {d.x / length, d.y / length, d.z / length};
            }
        }
    }
}

void warn_unhonoured(const fbx::Facts& facts, source::Description& out)
{
    // Assimp keys a clip from the curves, the pre- and post-rotation folded in, but without a
    // node's pivots and offsets: such a node is named with what it loses.
    const std::vector<bool> animated = animated_nodes(out);
    std::vector<std::string> pivoted, unknown, spheric;
    for (size_t i = 0; i < out.nodes.size(); ++i)
    {
        const std::string& name = out.nodes[i].name;
        auto found = facts.models.find(name);
        if (found == facts.models.end())
            continue;
        const fbx::ModelFacts* f = facts_of(facts, name);
        if (!f)
        {
            // Several nodes of one name: the records cannot be matched to them.
            const auto& all = found->second;
            if (std::any_of(all.begin(), all.end(),
                            [](const fbx::ModelFacts& m)
                            { return m.has_geometric() || m.instances > 1 || !m.pivots.empty(); }) &&
                std::find(unknown.begin(), unknown.end(), name) == unknown.end())
                unknown.push_back(name);
            continue;
        }
        if (animated[i] && !f->pivots.empty())
            pivoted.push_back(name + " (" + name_list(f->pivots) + ")");
        if (f->has_geometric() && f->rotation_order == 6)
            spheric.push_back(name);
    }
    if (!pivoted.empty())
        out.warnings.push_back("FBX pivots and offsets of animated nodes are kept at rest but not in their "
                               "keys: " +
                               name_list(pivoted));
    if (!unknown.empty())
        out.warnings.push_back("nodes that share a name with another: their FBX geometric transforms, pivots "
                               "and instances are taken as Assimp gives them: " +
                               name_list(unknown));
    if (!spheric.empty())
        out.warnings.push_back("FBX spheric rotation order taken as XYZ for the geometric rotation of: " +
                               name_list(spheric));
}

void apply_take_starts(const fbx::Facts& facts, source::Description& out)
{
    for (source::Clip& clip : out.clips)
    {
        auto found = facts.take_start.find(clip.name);
        if (found == facts.take_start.end() || !(found->second != 0) || !std::isfinite(found->second))
            continue;
        const float start = float(found->second);
        clip.start = found->second;
        clip.end += found->second;
        for (source::Curve& curve : clip.curves)
            for (float& t : curve.times)
                t += start;
    }
}

void place_instances(const fbx::Facts& facts, source::Description& out)
{
    std::vector<std::string> bound, unplaced;
    const source::Pose rest(out, -1, 0);
    for (size_t i = 0; i < out.nodes.size(); ++i)
    {
        source::Node& node = out.nodes[i];
        const fbx::ModelFacts* f = facts_of(facts, node.name);
        if (node.skin < 0 || !f || f->instances < 2 || !f->has_bind)
            continue;
        source::Skin& skin = out.skins[size_t(node.skin)];
        if (any_joint_moves(out, skin))
        {
            unplaced.push_back(node.name);
            continue;
        }
        // The skeleton holds still: the instance is its skinned shape at rest, in the
        // geometry's space at bind, carried by its node, which becomes its one bone.
        source::Mat4 bind;
        for (size_t k = 0; k < 16; ++k)
            bind.m[k] = float(f->geometry_bind[k]);
        const source::Mat4 back = source::inverse(bind);
        for (source::Primitive& p : out.meshes[size_t(node.mesh)].primitives)
        {
            for (size_t v = 0; v < p.positions.size(); ++v)
            {
                if (v < p.normals.size() && p.influences)
                {
                    // Turned as its heaviest joint turns it.
                    size_t heaviest = v * p.influences;
                    for (size_t k = heaviest; k < (v + 1) * p.influences; ++k)
                        heaviest = p.weights[k] > p.weights[heaviest] ? k : heaviest;
                    const int joint = p.joints[heaviest];
                    const source::Mat4 turn =
                        source::multiply(back, source::multiply(rest.world(skin.joints[size_t(joint)]),
                                                                skin.inverse_bind[size_t(joint)]));
                    p.normals[v] = source::transform_direction(turn, p.normals[v]);
                }
                p.positions[v] = source::transform_point(back, rest.skinned_position(int(i), p, v));
            }
            if (p.influences == 0)
                continue;
            p.influences = 1;
            p.joints.assign(p.positions.size(), 0);
            p.weights.assign(p.positions.size(), 1.0f);
        }
        skin.joints = {int(i)};
        skin.inverse_bind = {source::Mat4{}};
        bound.push_back(node.name);
    }
    if (!bound.empty())
        out.notes.push_back("instances of one skinned mesh, each bound to its own node as a bone (the "
                            "skeleton does not move them): " +
                            name_list(bound));
    if (!unplaced.empty())
        out.warnings.push_back("instances of one skinned mesh whose skeleton moves cannot each follow their "
                               "node (FBX instanced skin); placed where the skin binds them: " +
                               name_list(unplaced));
}

} // namespace assimp_reader
