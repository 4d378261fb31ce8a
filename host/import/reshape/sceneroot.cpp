/*
 * Finds skinned meshes whose joints do not meet in one tree and puts a single node above all the
 * top-level ones. A mesh is judged by walking parent links upward, first from the joints its
 * vertices use, then from its skin's whole joint list. Adding the root renumbers the description,
 * so node indices a caller took earlier are one too low afterwards.
 */
#include "host/import/reshape/sceneroot.h"

#include <algorithm>
#include <filesystem>

namespace
{

// Kept apart from -1, which means joints without a common node.
const int kNoWeights = -2;

bool holds(const source::Description& d, int a, int b)
{
    for (int n = b; n >= 0; n = d.nodes[size_t(n)].parent)
        if (n == a)
            return true;
    return false;
}

// The nearest node holding both; -1 where they lie in separate trees.
int common_node(const source::Description& d, int a, int b)
{
    for (int n = a; n >= 0; n = d.nodes[size_t(n)].parent)
        if (holds(d, n, b))
            return n;
    return -1;
}

// The nearest node holding every listed joint a primitive's weights use (kNoWeights for none).
int weighted_root(const source::Primitive& p, const std::vector<int>& joints, const source::Description& d)
{
    int root = kNoWeights;
    for (size_t k = 0; k < p.weights.size() && k < p.joints.size(); ++k)
        if (p.weights[k] > 0.0f && p.joints[k] < joints.size())
        {
            const int joint = joints[p.joints[k]];
            // Once -1, the root stays -1. kNoWeights is negative too, so it must be tested first.
            root = root == kNoWeights ? joint : root < 0 ? -1 : common_node(d, root, joint);
        }
    return root;
}

bool mesh_needs_root(const source::Description& d, const source::Node& node)
{
    const source::Mesh& mesh = d.meshes[size_t(node.mesh)];
    const std::vector<int>& joints = d.skins[size_t(node.skin)].joints;
    if (joints.empty())
        return false;
    std::vector<int> roots;
    for (const source::Primitive& p : mesh.primitives)
        if (p.influences)
        {
            const int root = weighted_root(p, joints, d);
            if (root == -1)
                return true; // one primitive is weighted across trees
            // Each root is kept once: the nesting test below skips equal roots, so a repeated one
            // would count as two tops.
            if (root >= 0 && std::find(roots.begin(), roots.end(), root) == roots.end())
                roots.push_back(root);
        }
    // Tops: the weighted roots no other one holds. Two or more are skeletons of their own.
    size_t tops = 0;
    for (int r : roots)
    {
        // If root 5 lies under root 2, only 2 is a top and the check goes on.
        const bool nested = std::any_of(roots.begin(), roots.end(),
                                        [&](int other) { return other != r && holds(d, other, r); });
        tops += !nested;
    }
    if (tops >= 2)
        return false;
    // Unweighted joints count here too, so one in another tree is enough to need the root.
    int root = joints.front();
    for (int joint : joints)
        root = root < 0 ? -1 : common_node(d, root, joint);
    return root < 0;
}

} // namespace

std::string add_scene_root(source::Description& d)
{
    source::Node root;
    root.name = std::filesystem::path(d.path).stem().string();
    if (root.name.empty())
        root.name = "Scene";
    // Done before the insert, so the new root's own parent is not shifted.
    for (source::Node& node : d.nodes)
        node.parent += 1; // -1 becomes the new root
    for (source::Clip& clip : d.clips)
        for (source::Curve& curve : clip.curves)
            curve.node += 1;
    for (source::Skin& skin : d.skins)
    {
        for (int& joint : skin.joints)
            joint += 1;
        // A negative value means no skeleton node; shifting -1 would name the new root.
        if (skin.skeleton >= 0)
            skin.skeleton += 1;
    }
    // Placed first, the root keeps parents ahead of their children.
    d.nodes.insert(d.nodes.begin(), root);
    return root.name;
}

bool needs_scene_root(const source::Description& d)
{
    return std::any_of(d.nodes.begin(), d.nodes.end(),
                       [&](const source::Node& n)
                       { return n.mesh >= 0 && n.skin >= 0 && mesh_needs_root(d, n); });
}

void join_skin_trees(source::Description& d, std::vector<std::string>& notes)
{
    if (!needs_scene_root(d))
        return;
    const std::string name = add_scene_root(d);
    notes.push_back("a skin's joints lie in trees without a common node: they are put under one root " +
                    name + ", a bone of the skeleton, so that they form one bone tree");
}
