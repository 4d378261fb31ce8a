#include "host/scene/keybudget.h"

#include <algorithm>

std::vector<double> dependent_reach(const std::vector<BudgetNode>& nodes)
{
    std::vector<double> reach(nodes.size());
    for (size_t n = 0; n < nodes.size(); ++n)
        reach[n] = nodes[n].own_reach;
    // Children come after their parents: from the last, each child is complete when it is met.
    for (size_t n = nodes.size(); n-- > 0;)
        if (nodes[n].parent >= 0)
        {
            double& above = reach[size_t(nodes[n].parent)];
            above = std::max(above, reach[n] + nodes[n].max_offset);
        }
    return reach;
}

std::vector<int> reduced_depth(const std::vector<BudgetNode>& nodes)
{
    std::vector<int> below(nodes.size(), 0); // the deepest chain under each node
    std::vector<int> depth(nodes.size(), 0);
    for (size_t n = nodes.size(); n-- > 0;)
    {
        depth[n] = below[n] + (nodes[n].reduced ? 1 : 0);
        if (nodes[n].parent >= 0)
        {
            int& up = below[size_t(nodes[n].parent)];
            up = std::max(up, depth[n]);
        }
    }
    return depth;
}
