/*
 * Measures the depth of a tree of parent indices in one forward pass, without recursion, and
 * throws with the deepest node's name when a description exceeds the limit.
 */
#include "host/import/description/hierarchydepth.h"

#include "host/import/description/sceneerror.h"

std::string hierarchy_depth_message(const std::string& path, size_t depth, const std::string& node)
{
    return path + ": the node hierarchy is " + std::to_string(depth) + " levels deep (at node '" + node +
           "'), more than the " + std::to_string(kMaxHierarchyDepth) + " levels quorv reads";
}

HierarchyDepth deepest_node(const std::vector<int>& parents)
{
    HierarchyDepth out;
    std::vector<size_t> depth(parents.size(), 1);
    for (size_t i = 0; i < parents.size(); ++i)
    {
        const int parent = parents[i];
        // A parent not listed earlier has no depth yet, so its child counts as a root. Parents -1,
        // 0, 1 give depths 1, 2, 3.
        if (parent >= 0 && size_t(parent) < i)
            depth[i] = depth[size_t(parent)] + 1;
        if (depth[i] > out.depth)
            out = {depth[i], i};
    }
    return out;
}

void check_hierarchy_depth(const source::Description& description)
{
    std::vector<int> parents;
    parents.reserve(description.nodes.size());
    for (const source::Node& node : description.nodes)
        parents.push_back(node.parent);
    const HierarchyDepth found = deepest_node(parents);
    // No nodes give depth 0, which passes, so the list is indexed only when it holds a deepest
    // node.
    if (found.depth > kMaxHierarchyDepth)
        throw SceneError(
            hierarchy_depth_message(description.path, found.depth, description.nodes[found.deepest].name));
}
