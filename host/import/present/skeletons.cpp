/*
 * Groups skin plans by skeleton root, and derives from the same plans the skeletons' names and the
 * nodes that become bones. The two description queries build their own node table and plan the
 * skins afresh, discarding the planning report.
 */
#include "host/import/present/skeletons.h"

#include "host/import/present/importaxes.h"
#include "host/import/present/importskin.h"

#include <algorithm>

std::vector<Skeleton> group_skeletons(const std::vector<SkinPlan>& plans, const NodeTable& table)
{
    std::vector<Skeleton> skeletons;
    for (size_t p = 0; p < plans.size(); ++p)
    {
        const int root = plans[p].skeleton_root;
        // Plans whose root is -1 match each other here, so they share one skeleton, named from the
        // first of them.
        auto found = std::find_if(skeletons.begin(), skeletons.end(),
                                  [&](const Skeleton& s) { return s.root == root; });
        if (found == skeletons.end())
        {
            Skeleton skeleton;
            skeleton.root = root;
            // Without a common node the bone walk starts at the scene's root and meets the
            // top of the first joint's tree first.
            int top = root;
            for (size_t j = 0; top < 0 && j < plans[p].joints.size(); ++j)
                top = plans[p].joints[j];
            // Climbs only when there is no common root; otherwise top is already the root.
            while (table.nodes()[size_t(top)].parent >= 0 && root < 0)
                top = table.nodes()[size_t(top)].parent;
            skeleton.name = table.nodes()[size_t(top)].name;
            skeletons.push_back(std::move(skeleton));
            // push_back may reallocate, so the iterator is taken again.
            found = skeletons.end() - 1;
        }
        found->plans.push_back(p);
    }
    return skeletons;
}

std::vector<std::string> skeleton_names(const source::Description& description, bool join_nested)
{
    // The axes do not change which node holds which.
    const NodeTable table(description, AxisConversion(false));
    ImportReport unused;
    std::vector<std::string> names;
    for (const Skeleton& skeleton :
         group_skeletons(plan_skins(description, table, join_nested, unused), table))
        names.push_back(skeleton.name);
    return names;
}

std::vector<bool> skeleton_bones(const source::Description& description, bool join_nested)
{
    const NodeTable table(description, AxisConversion(false));
    ImportReport unused;
    std::vector<bool> bone(description.nodes.size(), false);
    // Each climb marks the joint and its ancestors, ending at the plan's root, at a node already
    // marked, or past the top of the tree. With joint 5 under 3 under root 1, it marks 5, 3 and 1;
    // joint 4 under 3 then adds only 4.
    for (const SkinPlan& plan : plan_skins(description, table, join_nested, unused))
        for (int joint : plan.joints)
            for (int n = joint; n >= 0 && !bone[size_t(n)]; n = description.nodes[size_t(n)].parent)
            {
                bone[size_t(n)] = true;
                if (n == plan.skeleton_root)
                    break;
            }
    return bone;
}
