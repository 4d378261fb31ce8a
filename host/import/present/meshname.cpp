/*
 * Picks a character's mesh name from the scene path, the mesh or the node.
 */
#include "host/import/present/meshname.h"

#include <filesystem>

std::string character_mesh_name(const source::Description& description, const SkinPlan& plan)
{
    if (!plan.merged.empty())
    {
        const std::string stem = std::filesystem::path(description.path).stem().string();
        if (!stem.empty())
            return stem;
    }
    const source::Node& node = description.nodes[size_t(plan.source)];
    const std::string& mesh = description.meshes[size_t(plan.mesh)].name;
    // A merged plan whose path has no stem skips the mesh's name and takes the node's.
    if (plan.merged.empty() && !node.named && !mesh.empty())
        return mesh;
    return node.name;
}
