/*
 * Turns a count past its limit into a fault text, which check_description_counts throws with the
 * description's path in front, stopping at the first one.
 */
#include "host/import/description/countlimits.h"

#include "host/import/description/sceneerror.h"

std::string count_fault(uint64_t count, uint64_t limit, const char* what, const std::string& where)
{
    // A count equal to the limit still passes.
    if (count <= limit)
        return "";
    return std::to_string(count) + " " + what + (where.empty() ? "" : " in " + where) + ", more than the " +
           std::to_string(limit) + " quorv reads";
}

void check_description_counts(const source::Description& description)
{
    const auto check = [&](uint64_t count, uint64_t limit, const char* what, const std::string& where)
    {
        const std::string fault = count_fault(count, limit, what, where);
        if (!fault.empty())
            throw SceneError(description.path + ": " + fault);
    };
    check(description.nodes.size(), kMaxNodes, "nodes", "the scene");
    for (const source::Mesh& mesh : description.meshes)
    {
        // Summed over the mesh's primitives: two of 3,000,000 vertices each pass alone but are
        // refused together at 6,000,000. Keys, below, are counted for each curve separately.
        uint64_t vertices = 0;
        for (const source::Primitive& primitive : mesh.primitives)
            vertices += primitive.positions.size();
        check(vertices, kMaxVertices, "vertices", "mesh '" + mesh.name + "'");
    }
    for (const source::Clip& clip : description.clips)
        for (const source::Curve& curve : clip.curves)
            check(curve.times.size(), kMaxKeys, "keys", "clip '" + clip.name + "'");
}
