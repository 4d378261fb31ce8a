#pragma once
// The deepest node hierarchy quorv reads. Real rigs are under 100 levels (a biped with finger
// joints, a prop on a hand, a tail or a hair chain of a dozen); 256 leaves room for any of them
// while every walk over the tree, here and in the exporter, stays a few hundred frames deep.
// The exporter's walks are recursive in the order its files need: the limit is checked on the
// description before anything is presented, so no deeper tree ever reaches them.
#include "host/import/description/description.h"

#include <string>
#include <vector>

inline constexpr size_t kMaxHierarchyDepth = 256;

// The message for a hierarchy `depth` levels deep whose deepest node is `node`:
// "FILE: the node hierarchy is 60000 levels deep (at node 'B59999'), more than the 256 levels
// quorv reads".
std::string hierarchy_depth_message(const std::string& path, size_t depth, const std::string& node);

// The levels of each node whose parent comes before it (-1: a root), counting a root as 1; the
// deepest and where, in one pass.
struct HierarchyDepth
{
    size_t depth = 0;
    size_t deepest = 0; // index of a node at that depth
};
HierarchyDepth deepest_node(const std::vector<int>& parents);

// Throws SceneError for a description whose nodes lie deeper than kMaxHierarchyDepth.
void check_hierarchy_depth(const source::Description& description);
