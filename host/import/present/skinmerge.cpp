/*
 * Folds each plan into the first kept plan with the same skeleton root, then names and reports the
 * merged meshes in a second pass, once every group is complete. Kept plans stay in input order, as
 * do the plans folded into one holder.
 */
#include "host/import/present/skinmerge.h"

#include "host/import/present/meshname.h"

#include <algorithm>

std::vector<SkinPlan> merge_by_skeleton(const source::Description& description, std::vector<SkinPlan> plans,
                                        const NodeTable& table,
                                        std::vector<MergedMesh>& merged, ImportReport& report)
{
    std::vector<SkinPlan> kept;
    for (SkinPlan& plan : plans)
    {
        // Joints in trees without a common node may not be one skeleton at all: kept apart.
        const int root = plan.skeleton_root;
        // Searched afresh for each plan, since a push_back into kept can move its elements. Roots
        // 4, -1, 4, -1 give three plans: the first 4 holding the second, and each -1 on its own.
        auto holder = std::find_if(kept.begin(), kept.end(), [&](const SkinPlan& k) { return k.skeleton_root == root; });
        if (root < 0 || holder == kept.end())
            kept.push_back(std::move(plan));
        else
            holder->merged.push_back(std::move(plan));
    }
    const auto name = [&](int entry) { return table.nodes()[size_t(entry)].name; };
    for (const SkinPlan& plan : kept)
    {
        if (plan.merged.empty())
            continue;
        MergedMesh entry{character_mesh_name(description, plan), {name(plan.source)}, name(plan.skeleton_root)};
        std::string names = entry.meshes.front();
        for (const SkinPlan& part : plan.merged)
        {
            entry.meshes.push_back(name(part.source));
            names += ", " + entry.meshes.back();
        }
        // Built before entry is moved into merged, because it still reads entry's strings.
        report.notes.push_back(names + ": merged into one mesh " + entry.into + " (their skins share the root " +
                               entry.skeleton + "; --separate-meshes keeps a mesh each)");
        merged.push_back(std::move(entry));
    }
    return kept;
}
