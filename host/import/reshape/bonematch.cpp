#include "host/import/reshape/bonematch.h"

#include "host/import/description/curvesample.h"
#include "host/import/description/sceneerror.h"

namespace
{

// Children per node, at index node + 1; index 0 holds the scene's top nodes.
using Children = std::vector<std::vector<int>>;

Children children_of(const source::Description& d)
{
    Children children(d.nodes.size() + 1);
    for (size_t n = 0; n < d.nodes.size(); ++n)
        children[size_t(d.nodes[n].parent + 1)].push_back(int(n));
    return children;
}

// Nodes that matter to the match: those flagged, and every ancestor of one.
std::vector<bool> with_ancestors(const source::Description& d, std::vector<bool> flagged)
{
    for (size_t n = d.nodes.size(); n-- > 0;)
        if (flagged[n] && d.nodes[n].parent >= 0)
            flagged[size_t(d.nodes[n].parent)] = true;
    return flagged;
}

std::string under_words(const source::Description& d, int parent)
{
    return parent < 0 ? "at the top of the scene" : "under '" + d.nodes[size_t(parent)].name + "'";
}

[[noreturn]] void throw_twice(const source::Description& d, int parent, const std::string& name)
{
    throw SceneError(d.path + ": two nodes named '" + name + "' " + under_words(d, parent) +
                     ": across two files a node is known by its name alone (--skeleton); rename one of them");
}

// One side of the match: a description with its children and the nodes that matter.
struct Side
{
    const source::Description& d;
    Children children;
    std::vector<bool> relevant;

    std::vector<int> named(int parent, const std::string& name) const
    {
        std::vector<int> found;
        for (int child : children[size_t(parent + 1)])
            if (d.nodes[size_t(child)].name == name)
                found.push_back(child);
        return found;
    }
    bool any_relevant(const std::vector<int>& nodes) const
    {
        for (int n : nodes)
            if (relevant[size_t(n)])
                return true;
        return false;
    }
};

// Matches the children of (c, m) by name, and theirs, down both trees.
void match_below(const Side& character, const Side& motion, int c, int m, std::vector<int>& match)
{
    std::vector<std::pair<int, int>> pending{{c, m}};
    while (!pending.empty())
    {
        const auto [c_parent, m_parent] = pending.back();
        pending.pop_back();
        for (int child : character.children[size_t(c_parent + 1)])
        {
            const std::string& name = character.d.nodes[size_t(child)].name;
            const std::vector<int> twins = character.named(c_parent, name);
            const std::vector<int> found = motion.named(m_parent, name);
            const bool matters = character.any_relevant(twins) || motion.any_relevant(found);
            if (twins.size() > 1 && matters && !found.empty())
                throw_twice(character.d, c_parent, name);
            if (found.size() > 1 && matters)
                throw_twice(motion.d, m_parent, name);
            if (twins.size() == 1 && found.size() == 1)
            {
                match[size_t(child)] = found[0];
                pending.emplace_back(child, found[0]);
            }
        }
    }
}

// The motion's node named as the character's skeleton root, the only one of that name; -1
// where there is none.
int motion_root(const source::Description& character, const source::Description& motion, int root)
{
    const std::string& name = character.nodes[size_t(root)].name;
    int found = -1, count = 0;
    for (size_t n = 0; n < motion.nodes.size(); ++n)
        if (motion.nodes[n].name == name)
            found = int(n), ++count;
    if (count > 1)
        throw SceneError(motion.path + ": " + std::to_string(count) + " nodes are named '" + name +
                         "', the root of " + character.path +
                         "'s skeleton: across two files a node is known by its name alone (--skeleton); "
                         "rename all but one");
    return found;
}

// Up from the root while the parents' names agree, then down both trees from there.
void match_from_root(const Side& character, const Side& motion, int root, int motion_root, BoneMatch& result)
{
    int c = root, m = motion_root;
    result.motion_node[size_t(c)] = m;
    result.roots.emplace_back(c, m);
    while (c >= 0 && m >= 0)
    {
        const int cp = character.d.nodes[size_t(c)].parent, mp = motion.d.nodes[size_t(m)].parent;
        if ((cp < 0) != (mp < 0) ||
            (cp >= 0 && character.d.nodes[size_t(cp)].name != motion.d.nodes[size_t(mp)].name))
            break;
        c = cp, m = mp;
    }
    if (c >= 0)
        result.motion_node[size_t(c)] = m;
    match_below(character, motion, c, m, result.motion_node);
}

} // namespace

BoneMatch match_bones(const source::Description& character, const std::vector<bool>& bones,
                      const source::Description& motion)
{
    const std::vector<bool> animated = animated_nodes(motion);
    const Side c_side{character, children_of(character), with_ancestors(character, bones)};
    const Side m_side{motion, children_of(motion), with_ancestors(motion, animated)};

    BoneMatch result;
    result.motion_node.assign(character.nodes.size(), -1);
    result.bone = bones;
    int first_root = -1;
    for (size_t root = 0; root < character.nodes.size(); ++root)
    {
        const int parent = character.nodes[root].parent;
        if (!bones[root] || (parent >= 0 && bones[size_t(parent)]))
            continue;
        first_root = first_root < 0 ? int(root) : first_root;
        // A second skeleton the motion lacks is missing bone for bone.
        if (const int m = motion_root(character, motion, int(root)); m >= 0)
            match_from_root(c_side, m_side, int(root), m, result);
    }
    if (first_root < 0)
        throw SceneError(character.path + ": no skinned mesh, so no skeleton to put the motion on");
    if (result.roots.empty())
        throw SceneError(motion.path + ": no node is named '" + character.nodes[size_t(first_root)].name +
                         "', the root of " + character.path +
                         "'s skeleton: the motion is matched to the skeleton by its names");

    std::vector<bool> matched(motion.nodes.size(), false);
    for (const auto& [c, m] : result.roots)
        for (int above = motion.nodes[size_t(m)].parent; above >= 0;
             above = motion.nodes[size_t(above)].parent)
            matched[size_t(above)] = true;
    for (size_t n = 0; n < character.nodes.size(); ++n)
    {
        if (result.motion_node[n] >= 0)
        {
            matched[size_t(result.motion_node[n])] = true;
            result.matched_bones += bones[n] ? 1 : 0;
        }
        else if (bones[n])
            result.missing.push_back(character.nodes[n].name);
    }
    for (size_t n = 0; n < motion.nodes.size(); ++n)
        if (animated[n] && !matched[n])
            result.extra.push_back(motion.nodes[n].name);
    return result;
}
