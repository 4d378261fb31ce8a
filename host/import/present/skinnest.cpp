#include "host/import/present/skinnest.h"

namespace
{

// True when `root` lies at or below a joint of `outer`, inside outer's skeleton, and is not
// outer's own root: the nested skeleton hangs from a bone the outer skin itself moves.
bool nests_in(int root, const SkinPlan& outer, const NodeTable& table)
{
    if (root < 0 || outer.skeleton_root < 0 || root == outer.skeleton_root ||
        !table.holds(outer.skeleton_root, root))
        return false;
    for (int joint : outer.joints)
        if (joint >= 0 && table.holds(joint, root))
            return true;
    return false;
}

} // namespace

void join_nested_skins(std::vector<SkinPlan>& plans, const NodeTable& table, ImportReport& report)
{
    const auto name = [&](int entry) { return table.nodes()[size_t(entry)].name; };
    // The roots as planned, so that a chain (a visor in a helmet in a body) ends at the body
    // whatever the order of the plans.
    std::vector<int> planned;
    for (const SkinPlan& plan : plans)
        planned.push_back(plan.skeleton_root);
    for (size_t p = 0; p < plans.size(); ++p)
    {
        int outer = -1; // the plan whose skeleton holds this one
        for (size_t q = 0; q < plans.size() && outer < 0; ++q)
            if (q != p && nests_in(planned[p], plans[q], table))
                outer = int(q);
        if (outer < 0)
            continue;
        // The outer plan may sit inside yet another: followed out to the outermost (each step
        // goes to a root strictly above, so it ends).
        for (bool moved = true; moved;)
        {
            moved = false;
            for (size_t q = 0; q < plans.size(); ++q)
                if (q != size_t(outer) && nests_in(planned[size_t(outer)], plans[q], table))
                {
                    outer = int(q);
                    moved = true;
                    break;
                }
        }
        SkinPlan& plan = plans[p];
        const int root = planned[size_t(outer)];
        report.notes.push_back(name(plan.source) + ": its skin (root " + name(planned[p]) +
                               ") lies in the skeleton of " + name(plans[size_t(outer)].source) + " (root " +
                               name(root) +
                               "): presented with it (--separate-skeletons keeps a skeleton each)");
        plan.skeleton_root = root;
        const int source_parent = table.nodes()[size_t(plan.source)].parent;
        plan.parent =
            table.holds(source_parent, root) ? source_parent : table.common_ancestor(source_parent, root);
    }
}
