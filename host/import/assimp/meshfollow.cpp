#include "host/import/assimp/assimpparts.h"

#include "host/import/description/sourcemath.h"
#include "host/import/description/sourcepose.h"

#include <algorithm>
#include <cmath>

namespace assimp_reader
{

namespace
{

bool holds(const source::Description& d, int a, int b)
{
    for (int n = b; n >= 0; n = d.nodes[size_t(n)].parent)
        if (n == a)
            return true;
    return false;
}

// The nearest node holding every joint of a skin, or -1.
int skeleton_root(const source::Description& d, const source::Skin& skin)
{
    int root = skin.joints.empty() ? -1 : skin.joints.front();
    for (int joint : skin.joints)
        while (root >= 0 && !holds(d, root, joint))
            root = d.nodes[size_t(root)].parent;
    return root;
}

// Equal up to float rounding, relative to the matrices' own size (an armature scaled by 100).
bool near(const source::Mat4& a, const source::Mat4& b)
{
    double size = 1;
    for (int k = 0; k < 15; ++k)
        size = std::max({size, double(std::fabs(a.m[k])), double(std::fabs(b.m[k]))});
    for (int k = 0; k < 16; ++k)
        if (std::fabs(double(a.m[k]) - double(b.m[k])) > 1e-5 * size)
            return false;
    return true;
}

// Whether a clip animates the node or any node above it.
bool moves(const source::Description& d, const source::Clip& clip, int node)
{
    for (const source::Curve& curve : clip.curves)
        if (holds(d, curve.node, node))
            return true;
    return false;
}

// Node `added` put at index `at`, every index from there on moved up by one.
void insert_node(source::Description& d, int at, source::Node added)
{
    const auto shift = [&](int& index)
    {
        if (index >= at)
            ++index;
    };
    for (source::Node& node : d.nodes)
        shift(node.parent);
    for (source::Skin& skin : d.skins)
    {
        for (int& joint : skin.joints)
            shift(joint);
        shift(skin.skeleton);
    }
    for (source::Clip& clip : d.clips)
        for (source::Curve& curve : clip.curves)
            shift(curve.node);
    d.nodes.insert(d.nodes.begin() + at, std::move(added));
}

struct Parts
{
    source::Vec3 translation;
    source::Quat rotation;
    source::Vec3 scale{1, 1, 1};
};

// The carrier's local transform at one moment: the skeleton's world turned by L = M * G^-1
// (M the mesh node's world then, G the geometry's world at bind), seen from the root's parent.
Parts carrier_at(const source::Pose& pose, int mesh_node, int above, const source::Mat4& bind_inverse)
{
    const source::Mat4 follow = source::multiply(pose.world(mesh_node), bind_inverse);
    source::Mat4 local = follow;
    if (above >= 0)
        local =
            source::multiply(source::inverse(pose.world(above)), source::multiply(follow, pose.world(above)));
    Parts parts;
    source::decompose(local, parts.translation, parts.rotation, parts.scale);
    return parts;
}

// The carrier's motion through one clip, sampled at every 1/30 s and at its end (the host
// bakes on that grid; --source-keys keeps these times): translation, rotation and scale.
std::vector<source::Curve> carrier_curves(const source::Description& d, int clip_index, int mesh_node,
                                          int above, const source::Mat4& bind_inverse)
{
    const source::Clip& clip = d.clips[size_t(clip_index)];
    source::Curve paths[3];
    paths[0].path = source::Path::translation;
    paths[1].path = source::Path::rotation;
    paths[2].path = source::Path::scale;
    const double length = clip.end - clip.start;
    const int steps = int(std::ceil(length * 30 - 1e-9));
    source::Quat last;
    for (int k = 0; k <= steps; ++k)
    {
        const double seconds = std::min(k / 30.0, length);
        const Parts parts = carrier_at(source::Pose(d, clip_index, seconds), mesh_node, above, bind_inverse);
        source::Quat q = parts.rotation;
        if (k > 0 && q.x * last.x + q.y * last.y + q.z * last.z + q.w * last.w < 0)
            q = {-q.x, -q.y, -q.z, -q.w}; // the shorter way from the sample before
        last = q;
        for (source::Curve& curve : paths)
            curve.times.push_back(float(clip.start + seconds));
        paths[0].values.insert(paths[0].values.end(),
                               {parts.translation.x, parts.translation.y, parts.translation.z});
        paths[1].values.insert(paths[1].values.end(), {q.x, q.y, q.z, q.w});
        paths[2].values.insert(paths[2].values.end(), {parts.scale.x, parts.scale.y, parts.scale.z});
    }
    return std::vector<source::Curve>(std::begin(paths), std::end(paths));
}

} // namespace

void follow_skinned_mesh_nodes(const fbx::Facts& facts, source::Description& out)
{
    std::vector<std::string> followed;
    for (size_t i = 0; i < out.nodes.size(); ++i)
    {
        const source::Node& node = out.nodes[i];
        const fbx::ModelFacts* f = facts_of(facts, node.name);
        if (node.skin < 0 || !f || !f->has_bind || f->instances > 1)
            continue;
        const int root = skeleton_root(out, out.skins[size_t(node.skin)]);
        if (root < 0 || holds(out, int(i), root) || holds(out, root, int(i)))
            continue; // a mesh node inside its own skeleton moves with it already
        source::Mat4 bind;
        for (size_t k = 0; k < 16; ++k)
            bind.m[k] = float(f->geometry_bind[k]);
        const source::Mat4 bind_inverse = source::inverse(bind);
        const source::Pose rest(out, -1, 0);
        bool animated = false;
        for (const source::Clip& clip : out.clips)
            animated = animated || moves(out, clip, int(i));
        if (!animated && near(rest.world(int(i)), bind))
            continue;
        const int above = out.nodes[size_t(root)].parent;

        // The carrier's motion in each clip that moves the mesh node.
        std::vector<std::vector<source::Curve>> curves(out.clips.size());
        for (size_t c = 0; c < out.clips.size(); ++c)
            if (moves(out, out.clips[c], int(i)))
                curves[c] = carrier_curves(out, int(c), int(i), above, bind_inverse);

        source::Node carrier;
        carrier.name = node.name + "_follow";
        carrier.parent = above;
        const Parts at_rest = carrier_at(rest, int(i), above, bind_inverse);
        carrier.translation = at_rest.translation;
        carrier.rotation = at_rest.rotation;
        carrier.scale = at_rest.scale;
        carrier.matrix = source::compose(at_rest.translation, at_rest.rotation, at_rest.scale);
        insert_node(out, root, carrier);
        out.nodes[size_t(root) + 1].parent = root;
        for (size_t c = 0; c < out.clips.size(); ++c)
            for (source::Curve& curve : curves[c])
            {
                curve.node = root;
                out.clips[c].curves.push_back(std::move(curve));
            }
        followed.push_back(out.nodes[i >= size_t(root) ? i + 1 : i].name);
        if (i >= size_t(root))
            ++i;
    }
    if (!followed.empty())
        out.notes.push_back("skinned meshes whose node moved or moves since binding, followed as the "
                            "authoring tool shows them (their skeleton carried by the node's motion): " +
                            name_list(followed));
}

} // namespace assimp_reader
