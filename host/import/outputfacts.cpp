#include "host/import/outputfacts.h"

#include "host/import/description/sceneerror.h"
#include "host/import/fbx/fbxfacts.h"
#include "host/import/gltf/gltfoutline.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace
{

std::string folder_of(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The node tree and its skinned meshes, from either outline: enough to count skeletons.
struct SkinnedTree
{
    std::vector<std::string> names;
    std::vector<int> parents;
    std::vector<std::vector<int>> skinned; // each skinned mesh's joints, in the file's order
};

int common_root(const SkinnedTree& tree, const std::vector<int>& joints)
{
    const auto chain = [&](int node)
    {
        std::vector<int> up;
        for (int n = node; n >= 0 && up.size() <= tree.parents.size(); n = tree.parents[size_t(n)])
            up.push_back(n);
        return up;
    };
    std::vector<int> common = chain(joints.front());
    for (int joint : joints)
    {
        const std::vector<int> other = chain(joint);
        common.erase(std::remove_if(common.begin(), common.end(),
                                    [&](int n) { return std::find(other.begin(), other.end(), n) == other.end(); }),
                     common.end());
    }
    return common.empty() ? -1 : common.front();
}

// The roots' names in the order of their first skinned mesh; empty when one cannot be told.
std::vector<std::string> skeleton_roots(const SkinnedTree& tree)
{
    std::vector<int> roots;
    for (const std::vector<int>& joints : tree.skinned)
    {
        if (joints.empty() || std::find(joints.begin(), joints.end(), -1) != joints.end())
            return {};
        const int root = common_root(tree, joints);
        if (root < 0)
            return {};
        if (std::find(roots.begin(), roots.end(), root) == roots.end())
            roots.push_back(root);
    }
    std::vector<std::string> names;
    for (int root : roots)
        names.push_back(tree.names[size_t(root)]);
    return names;
}

std::optional<SkinnedTree> gltf_tree(const gltf::Outline& outline)
{
    SkinnedTree tree;
    for (const gltf::Outline::Node& node : outline.nodes)
    {
        tree.names.push_back(node.name);
        tree.parents.push_back(node.parent);
        if (node.mesh < 0 && node.skin < 0)
            continue;
        if (node.mesh < 0 || size_t(node.mesh) >= outline.meshes.size() || node.skin < 0 ||
            size_t(node.skin) >= outline.skins.size())
            return std::nullopt; // a prop, a rigid mesh, or a file the whole read refuses
        const gltf::Outline::Mesh& mesh = outline.meshes[size_t(node.mesh)];
        // Several primitives may split a skin by their weights.
        if (mesh.primitives != 1 || mesh.weighted != 1)
            return std::nullopt;
        tree.skinned.push_back(outline.skins[size_t(node.skin)]);
    }
    return tree;
}

std::optional<SkinnedTree> fbx_tree(const fbx::Outline& outline)
{
    SkinnedTree tree;
    for (const fbx::Outline::Model& model : outline.models)
    {
        // Two nodes of one name are told apart by the Assimp route as it sees fit.
        if (std::find(tree.names.begin(), tree.names.end(), model.name) != tree.names.end())
            return std::nullopt;
        tree.names.push_back(model.name);
        tree.parents.push_back(model.parent);
        if (!model.mesh && model.geometries == 0)
            continue;
        // A mesh of several materials is split into several, whose weights may split the skin.
        // An instanced geometry is bound once for every model that shows it.
        if (!model.mesh || model.geometries != 1 || model.shared || model.skins != 1 || model.materials > 1)
            return std::nullopt;
        tree.skinned.push_back(model.joints);
    }
    return tree;
}

bool ends_in(const std::string& path, const char* extension)
{
    const size_t length = std::strlen(extension);
    return path.size() >= length && strcasecmp(path.c_str() + path.size() - length, extension) == 0;
}

uint64_t file_size(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? uint64_t(info.st_size) : UINT64_MAX;
}

} // namespace

std::optional<OutputFacts> outline_output_facts(const std::string& scene, const ImportOptions& options,
                                                uint64_t max_input_bytes)
{
    if (!options.mesh_patterns.empty())
        return std::nullopt;
    const uint64_t limit = max_input_bytes ? max_input_bytes : UINT64_MAX;
    OutputFacts facts;
    facts.clips.path = scene;
    facts.inputs.push_back(scene);
    std::optional<SkinnedTree> tree;
    std::vector<std::string> clips;
    if (ends_in(scene, ".gltf") || ends_in(scene, ".glb"))
    {
        const std::optional<gltf::Outline> outline = gltf::read_gltf_outline(scene, limit);
        if (!outline)
            return std::nullopt;
        tree = gltf_tree(*outline);
        clips = outline->clips;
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
    }
    else if (ends_in(scene, ".fbx"))
    {
        if (file_size(scene) > limit)
            return std::nullopt;
        try
        {
            const fbx::Outline outline = fbx::read_outline(scene);
            tree = fbx_tree(outline);
            clips = outline.takes;
        }
        catch (const SceneError&)
        {
            return std::nullopt; // the whole read says what is wrong
        }
    }
    if (!tree)
        return std::nullopt;
    facts.skeletons = skeleton_roots(*tree);
    if (facts.skeletons.empty())
        return std::nullopt; // no skinned mesh, or joints the whole read must place
    for (const std::string& name : clips)
    {
        source::Clip clip;
        clip.name = name;
        facts.clips.clips.push_back(clip);
    }
    return facts;
}
