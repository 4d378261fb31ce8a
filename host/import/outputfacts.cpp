#include "host/import/outputfacts.h"

#include "host/import/gltf/gltfoutline.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

namespace
{

bool is_gltf(const std::string& path)
{
    std::string lower = path.substr(path.size() < 5 ? 0 : path.size() - 5);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return lower == ".gltf" || (lower.size() == 5 && lower.substr(1) == ".glb");
}

// The nearest node holding every joint (a joint itself when it holds the others); -1 when the
// joints lie in trees without a common node.
int common_root(const gltf::Outline& outline, const std::vector<int>& joints)
{
    const auto chain = [&](int node)
    {
        std::vector<int> up;
        for (int n = node; n >= 0; n = outline.nodes[size_t(n)].parent)
            up.push_back(n);
        return up;
    };
    std::vector<int> common = chain(joints.front());
    for (int joint : joints)
    {
        const std::vector<int> other = chain(joint);
        common.erase(std::remove_if(common.begin(), common.end(),
                                    [&](int n)
                                    { return std::find(other.begin(), other.end(), n) == other.end(); }),
                     common.end());
    }
    return common.empty() ? -1 : common.front();
}

std::string folder_of(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

std::optional<OutputFacts> outline_output_facts(const std::string& scene, const ImportOptions& options,
                                                uint64_t max_input_bytes)
{
    if (!is_gltf(scene) || !options.mesh_patterns.empty())
        return std::nullopt;
    const std::optional<gltf::Outline> outline =
        gltf::read_gltf_outline(scene, max_input_bytes ? max_input_bytes : UINT64_MAX);
    if (!outline)
        return std::nullopt;

    std::vector<int> roots;
    for (const gltf::Outline::Node& node : outline->nodes)
    {
        if (node.mesh < 0 && node.skin < 0)
            continue;
        if (node.mesh < 0 || size_t(node.mesh) >= outline->meshes.size() || node.skin < 0 ||
            size_t(node.skin) >= outline->skins.size())
            return std::nullopt; // a prop, a rigid mesh, or a file the whole read refuses
        const gltf::Outline::Mesh& mesh = outline->meshes[size_t(node.mesh)];
        const std::vector<int>& joints = outline->skins[size_t(node.skin)];
        if (mesh.primitives != 1 || mesh.weighted != 1 || joints.empty() ||
            std::find(joints.begin(), joints.end(), -1) != joints.end())
            return std::nullopt;
        const int root = common_root(*outline, joints);
        if (root < 0)
            return std::nullopt;
        if (std::find(roots.begin(), roots.end(), root) == roots.end())
            roots.push_back(root);
    }
    if (roots.empty())
        return std::nullopt; // no skinned mesh: the whole read says so

    OutputFacts facts;
    facts.clips.path = scene;
    for (const std::string& name : outline->clips)
    {
        source::Clip clip;
        clip.name = name;
        facts.clips.clips.push_back(clip);
    }
    for (int root : roots)
        facts.skeletons.push_back(outline->nodes[size_t(root)].name);
    facts.inputs.push_back(scene);
    for (const std::string& uri : outline->buffers)
    {
        // A name with escapes is the whole read's to decode.
        if (uri.find('%') != std::string::npos)
            return std::nullopt;
        char resolved[PATH_MAX];
        if (!::realpath((folder_of(scene) + "/" + uri).c_str(), resolved))
            return std::nullopt;
        if (std::find(facts.inputs.begin(), facts.inputs.end(), resolved) == facts.inputs.end())
            facts.inputs.push_back(resolved);
    }
    return facts;
}
