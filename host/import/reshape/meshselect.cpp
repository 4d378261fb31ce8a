#include "host/import/reshape/meshselect.h"

#include "host/import/description/sceneerror.h"
#include "host/import/reshape/clipselect.h"

namespace
{

bool excludes(const std::string& pattern)
{
    return !pattern.empty() && pattern[0] == '!';
}

const char* wildcard(const std::string& pattern)
{
    return pattern.c_str() + (excludes(pattern) ? 1 : 0);
}

std::string mesh_node_names(const source::Description& d)
{
    std::string names;
    for (const source::Node& node : d.nodes)
        if (node.mesh >= 0)
            names += (names.empty() ? "" : ", ") + node.name;
    return names.empty() ? "none" : names;
}

} // namespace

void select_meshes(source::Description& d, const std::vector<std::string>& patterns)
{
    bool any_choice = false;
    for (const std::string& pattern : patterns)
    {
        any_choice = any_choice || !excludes(pattern);
        bool matched = false;
        for (const source::Node& node : d.nodes)
            matched = matched || (node.mesh >= 0 && glob_match(wildcard(pattern), node.name.c_str()));
        if (!matched)
            throw SceneError(d.path + ": --mesh " + pattern + ": no mesh node matches (mesh nodes: " +
                             mesh_node_names(d) + ")");
    }
    std::string removed, asked;
    bool skinned_before = false, skinned_after = false;
    for (source::Node& node : d.nodes)
    {
        if (node.mesh < 0)
            continue;
        skinned_before = skinned_before || node.skin >= 0;
        // An exclusion wins over a choice, whatever their order.
        bool chosen = !any_choice, left_out = false;
        for (const std::string& pattern : patterns)
            if (glob_match(wildcard(pattern), node.name.c_str()))
                (excludes(pattern) ? left_out : chosen) = true;
        if (!chosen || left_out)
        {
            removed += (removed.empty() ? "" : ", ") + node.name;
            node.mesh = node.skin = -1;
        }
        skinned_after = skinned_after || node.skin >= 0;
    }
    // Choosing every skinned mesh away is a slip of the command line, not a scene without one.
    if (skinned_before && !skinned_after)
    {
        for (const std::string& pattern : patterns)
            asked += (asked.empty() ? "" : " --mesh ") + pattern;
        throw SceneError(d.path + ": --mesh " + asked +
                         ": leaves no skinned mesh to export (removed: " + removed + ")");
    }
}
