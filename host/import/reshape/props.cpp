#include "host/import/reshape/props.h"

#include "host/import/description/sourcemath.h"
#include "host/import/description/sourcepose.h"
#include "host/import/reshape/rigidbind.h"

#include <algorithm>
#include <map>

namespace
{

// For each node, the skin that lists it as a joint (the first), or -1.
std::vector<int> joint_skins(const source::Description& d)
{
    std::vector<int> skin_of(d.nodes.size(), -1);
    for (size_t s = 0; s < d.skins.size(); ++s)
        for (int joint : d.skins[s].joints)
            if (joint >= 0 && size_t(joint) < skin_of.size() && skin_of[size_t(joint)] < 0)
                skin_of[size_t(joint)] = int(s);
    return skin_of;
}

// The nearest ancestor of `node` that is a joint, or -1.
int joint_above(const source::Description& d, const std::vector<int>& skin_of, int node)
{
    for (int n = d.nodes[size_t(node)].parent; n >= 0; n = d.nodes[size_t(n)].parent)
        if (skin_of[size_t(n)] >= 0)
            return n;
    return -1;
}

bool is_prop(const source::Description& d, const std::vector<int>& skin_of, size_t n)
{
    const source::Node& node = d.nodes[n];
    return node.mesh >= 0 && node.skin < 0 && skin_of[n] < 0 && joint_above(d, skin_of, int(n)) >= 0;
}

// Whether a clip moves the node or a node between it and `joint`.
bool moves_below(const source::Description& d, int node, int joint)
{
    for (const source::Clip& clip : d.clips)
        for (const source::Curve& curve : clip.curves)
            for (int n = node; n >= 0 && n != joint; n = d.nodes[size_t(n)].parent)
                if (curve.node == n)
                    return true;
    return false;
}

} // namespace

bool has_props(const source::Description& d)
{
    const std::vector<int> skin_of = joint_skins(d);
    for (size_t n = 0; n < d.nodes.size(); ++n)
        if (is_prop(d, skin_of, n))
            return true;
    return false;
}

std::vector<bool> prop_nodes(const source::Description& d)
{
    const std::vector<int> skin_of = joint_skins(d);
    std::vector<bool> props(d.nodes.size(), false);
    for (size_t n = 0; n < d.nodes.size(); ++n)
        props[n] = is_prop(d, skin_of, n);
    return props;
}

void bind_props(source::Description& d, std::vector<std::string>& notes)
{
    const std::vector<int> skin_of = joint_skins(d);
    const source::Pose rest(d, -1, 0);
    std::map<int, std::vector<source::Mat4>> given_worlds; // by clip, each made once
    const auto given_world = [&](int clip) -> const std::vector<source::Mat4>&
    {
        auto found = given_worlds.find(clip);
        if (found == given_worlds.end())
            found = given_worlds.emplace(clip, bind_worlds(d, clip)).first;
        return found->second;
    };
    for (size_t n = 0; n < d.nodes.size(); ++n)
    {
        if (!is_prop(d, skin_of, n))
            continue;
        const int joint = joint_above(d, skin_of, int(n));
        const bool animated = moves_below(d, int(n), joint);
        source::Skin skin = d.skins[size_t(skin_of[size_t(joint)])];
        skin.name = d.nodes[n].name;
        skin.skeleton = -1;
        // An animated prop is a bone of its own, so its motion is kept.
        int bone = int(std::find(skin.joints.begin(), skin.joints.end(), joint) - skin.joints.begin());
        if (animated)
        {
            skin.joints.push_back(int(n));
            skin.inverse_bind.push_back({});
            bone = int(skin.joints.size()) - 1;
        }
        // The prop's own mesh, every vertex wholly bound to the one bone.
        source::Mesh mesh = wholly_bound(d.meshes[size_t(d.nodes[n].mesh)], uint16_t(bone));
        if (skin.binds_given)
        {
            // Bound with its joint's skin, at the same moment.
            const std::vector<source::Mat4>& world = given_world(skin.bind_clip);
            give_binds(skin, world, skin.bind_clip);
            mesh = placed_in_world(std::move(mesh), world[n]);
        }
        else
        {
            // Each joint's bind matrix takes the prop's vertices (in its node's space) into the
            // joint's space at rest.
            for (size_t k = 0; k < skin.joints.size(); ++k)
                skin.inverse_bind[k] =
                    source::multiply(source::inverse(rest.world(skin.joints[k])), rest.world(int(n)));
        }
        d.meshes.push_back(std::move(mesh));
        d.nodes[n].mesh = int(d.meshes.size()) - 1;
        d.skins.push_back(std::move(skin));
        d.nodes[n].skin = int(d.skins.size()) - 1;
        notes.push_back(d.nodes[n].name + ": a prop on the joint " + d.nodes[size_t(joint)].name +
                        (animated ? ", animated, so a bone of its own" : ", bound to it"));
    }
}
