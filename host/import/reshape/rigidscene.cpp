#include "host/import/reshape/rigidscene.h"

#include "host/import/description/curvesample.h"
#include "host/import/reshape/rigidbind.h"
#include "host/import/reshape/sceneroot.h"

#include <algorithm>

namespace
{

// For each node, whether a clip moves it or a node above it (nodes come parents first).
std::vector<bool> moving_nodes(const source::Description& d)
{
    std::vector<bool> moves = animated_nodes(d);
    for (size_t n = 0; n < d.nodes.size(); ++n)
        if (d.nodes[n].parent >= 0 && moves[size_t(d.nodes[n].parent)])
            moves[n] = true;
    return moves;
}

// The mesh nodes bound to bones of their own: the moving ones, or all where none moves.
std::vector<int> bound_mesh_nodes(const source::Description& d)
{
    const std::vector<bool> moves = moving_nodes(d);
    std::vector<int> bound;
    for (size_t n = 0; n < d.nodes.size(); ++n)
        if (d.nodes[n].mesh >= 0 && moves[n])
            bound.push_back(int(n));
    if (bound.empty())
        for (size_t n = 0; n < d.nodes.size(); ++n)
            if (d.nodes[n].mesh >= 0)
                bound.push_back(int(n));
    return bound;
}

// The bound mesh nodes and their ancestors, in node order.
std::vector<int> joints_of(const source::Description& d, const std::vector<int>& bound)
{
    std::vector<bool> joint(d.nodes.size(), false);
    for (int n : bound)
        for (int up = n; up >= 0 && !joint[size_t(up)]; up = d.nodes[size_t(up)].parent)
            joint[size_t(up)] = true;
    std::vector<int> joints;
    for (size_t n = 0; n < joint.size(); ++n)
        if (joint[n])
            joints.push_back(int(n));
    return joints;
}

// A scene of several top-level trees gets one node above them, so that its parts form one
// skeleton (a file's animation plays its first bone tree only) and a still part beside the
// moving ones follows the root as a prop instead of being lost.
void add_root_above_trees(source::Description& d)
{
    const auto top_level =
        std::count_if(d.nodes.begin(), d.nodes.end(), [](const source::Node& n) { return n.parent < 0; });
    if (top_level >= 2)
        add_scene_root(d);
}

} // namespace

bool is_rigid_scene(const source::Description& d)
{
    return d.skins.empty() &&
           std::any_of(d.nodes.begin(), d.nodes.end(), [](const source::Node& n) { return n.mesh >= 0; });
}

void bind_rigid_parts(source::Description& d, std::vector<std::string>& notes)
{
    add_root_above_trees(d);
    const std::vector<int> bound = bound_mesh_nodes(d);
    const std::vector<int> joints = joints_of(d, bound);
    if (joints.size() > 65536)
        return; // a joint index must fit 16 bits; such a scene stays unskinned (and is refused)
    // Whatever clip is exported, the binds are taken at the first one's start, so that the one
    // mesh file fits the animation file of every clip.
    const int bind_clip = d.clips.empty() ? -1 : 0;
    const std::vector<source::Mat4> world = bind_worlds(d, bind_clip);
    std::string names;
    for (int n : bound)
    {
        source::Skin skin;
        skin.name = d.nodes[size_t(n)].name;
        skin.joints = joints;
        give_binds(skin, world, bind_clip);
        const uint16_t bone = uint16_t(std::find(joints.begin(), joints.end(), n) - joints.begin());
        d.meshes.push_back(
            wholly_bound(placed_in_world(d.meshes[size_t(d.nodes[size_t(n)].mesh)], world[size_t(n)]), bone));
        d.nodes[size_t(n)].mesh = int(d.meshes.size()) - 1;
        d.skins.push_back(std::move(skin));
        d.nodes[size_t(n)].skin = int(d.skins.size()) - 1;
        names += (names.empty() ? "" : ", ") + d.nodes[size_t(n)].name;
    }
    std::string when = "at rest";
    if (bind_clip >= 0)
        when = "where the first clip" + (d.clips[0].name.empty() ? "" : " (" + d.clips[0].name + ")") +
               " starts";
    notes.push_back("the scene has no skin: its rigid parts " + names +
                    " are bound each to a bone of its own node, bound " + when);
}
