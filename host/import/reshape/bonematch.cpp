#include "host/import/reshape/bonematch.h"

#include "host/import/description/curvesample.h"
#include "host/import/description/sceneerror.h"

#include <algorithm>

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

// One side of the match: a description with its children, the nodes that matter, the names
// to match by, and the nodes --bone-map has placed already (never matched by name again).
struct Side
{
    const source::Description& d;
    Children children;
    std::vector<bool> relevant;
    MatchNames names;
    std::vector<bool> mapped;

    bool any_relevant(const std::vector<int>& nodes) const
    {
        for (int n : nodes)
            if (relevant[size_t(n)])
                return true;
        return false;
    }
};

// A node's name under one rule: as it stands, without its namespace, without the shared prefix.
const std::string& name_under(const Side& side, int n, NameRule rule)
{
    if (rule == NameRule::same)
        return side.d.nodes[size_t(n)].name;
    return rule == NameRule::namespace_removed ? side.names.bare[size_t(n)] : side.names.stem[size_t(n)];
}

// Among `candidates` of `motion`, those named as `c` of `character` by the first rule that
// finds any: the same name, the same without namespace, the same without shared prefix.
std::vector<int> named_as(const Side& character, int c, const Side& motion,
                          const std::vector<int>& candidates, NameRule& rule)
{
    std::vector<int> found;
    if (is_made_up_name(character.d.nodes[size_t(c)].name))
        return found;
    for (NameRule tried : {NameRule::same, NameRule::namespace_removed, NameRule::prefix_removed})
    {
        const std::string& name = name_under(character, c, tried);
        for (int m : candidates)
            if (!motion.mapped[size_t(m)] && !is_made_up_name(motion.d.nodes[size_t(m)].name) &&
                name_under(motion, m, tried) == name)
                found.push_back(m);
        if (!found.empty())
        {
            rule = tried;
            return found;
        }
    }
    return found;
}

struct Matcher
{
    const Side& character;
    const Side& motion;
    std::vector<int> bone_map; // per character node: its motion node by the map, or -1
    BoneMatch& result;

    void set(int c, int m, NameRule rule)
    {
        result.motion_node[size_t(c)] = m;
        result.rule[size_t(c)] = rule;
    }

    // Matches the children of (c, m), and theirs, down both trees.
    void below(int c, int m)
    {
        std::vector<std::pair<int, int>> pending{{c, m}};
        while (!pending.empty())
        {
            const auto [c_parent, m_parent] = pending.back();
            pending.pop_back();
            for (int child : character.children[size_t(c_parent + 1)])
            {
                if (bone_map[size_t(child)] >= 0)
                {
                    set(child, bone_map[size_t(child)], NameRule::bone_map);
                    pending.emplace_back(child, bone_map[size_t(child)]);
                    continue;
                }
                const std::string& name = character.d.nodes[size_t(child)].name;
                std::vector<int> twins;
                for (int sibling : character.children[size_t(c_parent + 1)])
                    if (character.d.nodes[size_t(sibling)].name == name)
                        twins.push_back(sibling);
                NameRule rule = NameRule::none;
                const std::vector<int> found =
                    named_as(character, child, motion, motion.children[size_t(m_parent + 1)], rule);
                const bool matters = character.any_relevant(twins) || motion.any_relevant(found);
                if (twins.size() > 1 && matters && !found.empty())
                    throw_twice(character.d, c_parent, name);
                if (found.size() > 1 && matters)
                    throw_twice(motion.d, m_parent, motion.d.nodes[size_t(found[0])].name);
                if (twins.size() == 1 && found.size() == 1)
                {
                    set(child, found[0], rule);
                    pending.emplace_back(child, found[0]);
                }
            }
        }
    }

    // The motion's node named as the character's skeleton root, the only one of that name; -1
    // where there is none.
    int root_of(int root, NameRule& rule) const
    {
        if (bone_map[size_t(root)] >= 0)
        {
            rule = NameRule::bone_map;
            return bone_map[size_t(root)];
        }
        std::vector<int> every(motion.d.nodes.size());
        for (size_t n = 0; n < every.size(); ++n)
            every[n] = int(n);
        const std::vector<int> found = named_as(character, root, motion, every, rule);
        if (found.size() > 1)
            throw SceneError(motion.d.path + ": " + std::to_string(found.size()) + " nodes are named '" +
                             motion.d.nodes[size_t(found[0])].name + "', the root of " + character.d.path +
                             "'s skeleton: across two files a node is known by its name alone (--skeleton); "
                             "rename all but one");
        return found.empty() ? -1 : found[0];
    }

    // Up from the root while the parents' names agree, then down both trees from there.
    void from_root(int root, int motion_root, NameRule rule)
    {
        int c = root, m = motion_root;
        set(c, m, rule);
        result.roots.emplace_back(c, m);
        while (c >= 0 && m >= 0)
        {
            const int cp = character.d.nodes[size_t(c)].parent, mp = motion.d.nodes[size_t(m)].parent;
            NameRule up = NameRule::same;
            if ((cp < 0) != (mp < 0) || (cp >= 0 && named_as(character, cp, motion, {mp}, up).empty()))
                break;
            c = cp, m = mp;
            if (c >= 0)
                set(c, m, up);
        }
        below(c, m);
    }
};

// The character's skeleton roots: bones whose parent is none. A top root with a made-up name
// stands for the scene: the skeletons are its bone children's.
std::vector<int> skeleton_roots(const source::Description& d, const std::vector<bool>& bones,
                                std::vector<int>& scene_nodes)
{
    std::vector<int> roots;
    for (size_t n = 0; n < d.nodes.size(); ++n)
    {
        const int parent = d.nodes[n].parent;
        if (!bones[n] ||
            (parent >= 0 && bones[size_t(parent)] &&
             !(d.nodes[size_t(parent)].parent < 0 && is_made_up_name(d.nodes[size_t(parent)].name))))
            continue;
        if (parent < 0 && is_made_up_name(d.nodes[n].name))
            scene_nodes.push_back(int(n));
        else
            roots.push_back(int(n));
    }
    return roots;
}

// The nodes whose shared prefix counts: the skins' joints, or where a file has no skin, its
// animated nodes and the nodes below them (the skeleton a motion file moves).
std::vector<bool> prefix_joints(const source::Description& d, const std::vector<bool>& animated)
{
    if (d.skins.empty())
    {
        std::vector<bool> moved = animated;
        for (size_t n = 0; n < d.nodes.size(); ++n) // parents come first (description.h)
            if (d.nodes[n].parent >= 0 && moved[size_t(d.nodes[n].parent)] && d.nodes[n].mesh < 0)
                moved[n] = true;
        return moved;
    }
    std::vector<bool> joints(d.nodes.size(), false);
    for (const source::Skin& skin : d.skins)
        for (int j : skin.joints)
            if (j >= 0 && size_t(j) < joints.size())
                joints[size_t(j)] = true;
    return joints;
}

// What the walk found, counted: the character's bones matched and those of the skeletons the
// motion reaches, the bones it lacks, and its animated nodes that have nowhere to go.
void count_matches(BoneMatch& result, const source::Description& character, const std::vector<bool>& bones,
                   const source::Description& motion, const std::vector<bool>& animated,
                   const std::vector<int>& roots, const std::vector<int>& scene_nodes)
{
    std::vector<bool> matched(motion.nodes.size(), false);
    for (const auto& [c, m] : result.roots)
        for (int above = motion.nodes[size_t(m)].parent; above >= 0;
             above = motion.nodes[size_t(above)].parent)
            matched[size_t(above)] = true;
    // Each bone's skeleton root (a scene node is a skeleton of its own), and which skeletons the
    // motion reaches.
    std::vector<int> group(character.nodes.size(), -1);
    for (size_t n = 0; n < character.nodes.size(); ++n)
        for (int up = int(n); up >= 0 && bones[n]; up = character.nodes[size_t(up)].parent)
            if (std::find(roots.begin(), roots.end(), up) != roots.end() ||
                std::find(scene_nodes.begin(), scene_nodes.end(), up) != scene_nodes.end())
            {
                group[n] = up;
                break;
            }
    std::vector<bool> reached(character.nodes.size(), false);
    for (size_t n = 0; n < character.nodes.size(); ++n)
    {
        const bool stands_for_scene = result.rule[n] == NameRule::scene;
        if (result.motion_node[n] >= 0 || stands_for_scene)
        {
            if (!stands_for_scene)
                matched[size_t(result.motion_node[n])] = true;
            result.matched_bones += bones[n] ? 1 : 0;
            if (bones[n] && group[n] >= 0)
                reached[size_t(group[n])] = true;
        }
        else if (bones[n])
            result.missing.push_back(character.nodes[n].name);
    }
    for (size_t n = 0; n < character.nodes.size(); ++n)
        result.reached_bones += bones[n] && group[n] >= 0 && reached[size_t(group[n])] ? 1 : 0;
    for (size_t n = 0; n < motion.nodes.size(); ++n)
        if (animated[n] && !matched[n])
            result.extra.push_back(motion.nodes[n].name);
}

} // namespace

BoneMatch match_bones(const source::Description& character, const std::vector<bool>& bones,
                      const source::Description& motion, const BoneMap* map)
{
    const std::vector<bool> animated = animated_nodes(motion);
    const std::vector<std::pair<int, int>> pairs =
        map ? resolve_bone_map(*map, character, motion) : std::vector<std::pair<int, int>>();
    std::vector<int> bone_map(character.nodes.size(), -1);
    std::vector<bool> c_mapped(character.nodes.size(), false), m_mapped(motion.nodes.size(), false);
    for (const auto& [c, m] : pairs)
    {
        bone_map[size_t(c)] = m;
        c_mapped[size_t(c)] = true;
        m_mapped[size_t(m)] = true;
    }
    // Names the map pairs cannot collide: two that come out the same are told apart by it.
    auto unless_mapped = [](std::vector<bool> relevant, const std::vector<bool>& mapped)
    {
        for (size_t n = 0; n < relevant.size(); ++n)
            relevant[n] = relevant[n] && !mapped[n];
        return relevant;
    };
    const std::vector<bool> c_relevant = with_ancestors(character, bones);
    const std::vector<bool> m_relevant = with_ancestors(motion, animated);
    const Side c_side{
        character, children_of(character), c_relevant,
        match_names(character, prefix_joints(character, bones), unless_mapped(c_relevant, c_mapped)),
        c_mapped};
    const Side m_side{
        motion, children_of(motion), m_relevant,
        match_names(motion, prefix_joints(motion, animated), unless_mapped(m_relevant, m_mapped)), m_mapped};

    BoneMatch result;
    result.motion_node.assign(character.nodes.size(), -1);
    result.rule.assign(character.nodes.size(), NameRule::none);
    result.bone = bones;
    Matcher matcher{c_side, m_side, bone_map, result};

    std::vector<int> scene_nodes;
    const std::vector<int> roots = skeleton_roots(character, bones, scene_nodes);
    if (roots.empty() && scene_nodes.empty())
        throw SceneError(character.path + ": no skinned mesh, so no skeleton to put the motion on");
    for (int node : scene_nodes)
        result.rule[size_t(node)] = NameRule::scene;
    for (int root : roots)
    {
        NameRule rule = NameRule::none;
        // A second skeleton the motion lacks is missing bone for bone.
        if (const int m = matcher.root_of(root, rule); m >= 0)
            matcher.from_root(root, m, rule);
    }
    // Pairs the walk did not reach (their parents unmatched) are placed as the map says.
    for (const auto& [c, m] : pairs)
        if (result.motion_node[size_t(c)] != m)
        {
            matcher.set(c, m, NameRule::bone_map);
            matcher.below(c, m);
        }
    if (result.roots.empty() &&
        std::none_of(result.motion_node.begin(), result.motion_node.end(), [](int m) { return m >= 0; }))
    {
        const int first_root = roots.empty() ? scene_nodes.front() : roots.front();
        throw SceneError(motion.path + ": no node is named '" + character.nodes[size_t(first_root)].name +
                         "', the root of " + character.path +
                         "'s skeleton: the motion is matched to the skeleton by its names (--bone-map "
                         "pairs names that differ)");
    }

    count_matches(result, character, bones, motion, animated, roots, scene_nodes);
    return result;
}
