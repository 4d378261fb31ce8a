/*
 * Flattens Assimp's node tree into the description's node list and builds the NodeIndex through
 * which meshes and clips find their nodes again. read_nodes picks where to start,
 * TreeReader::visit walks down from there, and add either enters a node or folds a pivot helper,
 * whose transform visit carries on to the children. Parents are entered before their children, and
 * the index's per-node vectors grow in step with out.nodes, so one number serves them all. The
 * index points into the aiScene, which therefore has to outlive its use.
 */
#include "host/import/assimp/assimpparts.h"

#include "host/import/description/sceneerror.h"

#include <assimp/scene.h>

#include <cmath>

namespace assimp_reader
{

namespace
{

// Assimp puts this mark inside the name, as in Hips_$AssimpFbx$_PreRotation, so the whole name is
// searched.
bool is_pivot_helper(const std::string& name)
{
    return name.find("$AssimpFbx$") != std::string::npos;
}

// FBX's "InheritType", which Assimp keeps in a node's metadata where the node's own record
// gives it (a value only a template gives is dropped: the node then composes normally).
source::Inherit inherit_type(const aiNode& node, std::vector<std::string>& unknown)
{
    int type = 1;
    if (!node.mMetaData || !node.mMetaData->Get("InheritType", type))
        return source::Inherit::normal;
    switch (type)
    {
    case 0:
        return source::Inherit::componentwise_scale;
    case 1:
        return source::Inherit::normal;
    case 2:
        return source::Inherit::ignore_parent_scale;
    }
    // Kept with its number, as in "Hips (7)", for the warning that read_nodes writes.
    unknown.push_back(std::string(node.mName.C_Str()) + " (" + std::to_string(type) + ")");
    return source::Inherit::normal;
}

struct TreeReader
{
    const std::string& path;
    source::Description& out;
    NodeIndex index;
    std::vector<std::string> folded_names;
    std::vector<std::string> unknown_inherit;

    // A node still to be entered. parent is the description's index of its nearest kept ancestor,
    // or -1, and folded the product of the helpers between the two, the identity when there are
    // none.
    struct Pending
    {
        const aiNode* node;
        int parent;
        aiMatrix4x4 folded;
        bool has_folded;
    };

    // Parents first, children in the file's order, with a list of its own rather than the
    // stack: the node hierarchy's depth is checked once the description is whole.
    void visit(const aiNode& top, int top_parent)
    {
        std::vector<Pending> pending{{&top, top_parent, aiMatrix4x4(), false}};
        while (!pending.empty())
        {
            // A copy, because pop_back destroys the element and the pushes below may move the
            // list.
            const Pending next = pending.back();
            pending.pop_back();
            const int at = add(*next.node, next.parent, next.folded, next.has_folded);
            // A folded helper passes its own parent and transform down to its children.
            const bool folded = at < 0;
            // Helpers multiply from the top down: A above B above node N makes N's local transform
            // A * B * N.
            const aiMatrix4x4 down = folded ? (next.has_folded ? next.folded * next.node->mTransformation
                                                               : next.node->mTransformation)
                                            : aiMatrix4x4();
            // Pushed last to first, so that the first child is popped next and its whole subtree
            // entered before the second child.
            for (unsigned i = next.node->mNumChildren; i-- > 0;)
                pending.push_back({next.node->mChildren[i], folded ? next.parent : at, down, folded});
        }
    }

    // The node's entry, or -1 for a pivot helper folded into its children.
    int add(const aiNode& node, int parent, const aiMatrix4x4& folded, bool has_folded)
    {
        const std::string name = node.mName.C_Str();
        require_finite(node.mTransformation, path, "node " + name);
        // Helpers above a node hold its pivot transforms: they become part of its own.
        const aiMatrix4x4 local = has_folded ? folded * node.mTransformation : node.mTransformation;
        // A helper that carries a mesh stays a node, or the mesh would have no place. The return
        // comes before anything is entered, so the index holds no folded helper.
        if (is_pivot_helper(name) && node.mNumMeshes == 0)
        {
            folded_names.push_back(name);
            return -1;
        }

        source::Node entry;
        entry.name = name;
        entry.parent = parent;
        entry.matrix = to_mat4(local);
        aiVector3D scale, position;
        aiQuaternion rotation;
        local.Decompose(scale, rotation, position);
        entry.translation = {position.x, position.y, position.z};
        // Copied member by member because aiQuaternion stores w first.
        entry.rotation = {rotation.x, rotation.y, rotation.z, rotation.w};
        entry.scale = {scale.x, scale.y, scale.z};
        if (out.format == source::Format::fbx)
            entry.inherit = inherit_type(node, unknown_inherit);
        // Finite input can still overflow on the way: a column's length squares its entries, and
        // 1e20 squared is beyond a float. Hence this second test, on the parts.
        require_finite(&entry.translation.x, 3, path, "node " + name);
        require_finite(&entry.rotation.x, 4, path, "node " + name);
        require_finite(&entry.scale.x, 3, path, "node " + name);

        const int at = int(out.nodes.size());
        out.nodes.push_back(entry);
        index.source.push_back(&node);
        // The parent's world is already there, since visit enters parents first.
        index.world.push_back(parent < 0 ? local : index.world[size_t(parent)] * local);
        index.folded.push_back(folded);
        index.has_folded.push_back(has_folded);
        index.by_name[name].push_back(at);
        index.by_node[&node] = at;
        return at;
    }
};

} // namespace

std::string name_list(const std::vector<std::string>& names)
{
    std::string text;
    for (size_t i = 0; i < names.size(); ++i)
        text += (i ? ", " : "") + names[i];
    return text;
}

// A translation in a4, b4, c4 lands in elements 12, 13, 14.
source::Mat4 to_mat4(const aiMatrix4x4& m)
{
    // Assimp stores rows; the description columns.
    return {{m.a1, m.b1, m.c1, m.d1, m.a2, m.b2, m.c2, m.d2, m.a3, m.b3, m.c3, m.d3, m.a4, m.b4, m.c4, m.d4}};
}

// A count of 0 passes without values being read.
void require_finite(const float* values, size_t count, const std::string& path, const std::string& what)
{
    for (size_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            throw SceneError(path + ": " + what + " holds a number that is not finite");
}

void require_finite(const aiMatrix4x4& m, const std::string& path, const std::string& what)
{
    require_finite(&m.a1, 16, path, what);
}

NodeIndex read_nodes(const aiScene& scene, source::Description& out)
{
    TreeReader reader{out.path, out, {}, {}, {}};
    const aiNode& root = *scene.mRootNode;
    const std::string root_name = root.mName.C_Str();
    // The root is left out only where it says nothing. With a mesh or a transform, such as a unit
    // scale, it is kept as a node so that neither is lost.
    const bool assimp_root = (root_name == "RootNode" || root_name == "ROOT") && root.mNumMeshes == 0 &&
                             root.mTransformation.IsIdentity();
    if (assimp_root)
        for (unsigned i = 0; i < root.mNumChildren; ++i)
            reader.visit(*root.mChildren[i], -1);
    else
        reader.visit(root, -1);
    if (!reader.folded_names.empty())
        out.notes.push_back("FBX pivot helper nodes folded into their nodes: " +
                            name_list(reader.folded_names));
    if (!reader.unknown_inherit.empty())
        out.warnings.push_back("nodes whose FBX inherit type is none of 0, 1, 2, composed as type 1: " +
                               name_list(reader.unknown_inherit));
    // A member is not moved implicitly on return; without std::move the whole index would be
    // copied.
    return std::move(reader.index);
}

// is_joint needs an entry for each node in the index. front() always has an element, because add
// creates a name's list by pushing into it.
int channel_node(const NodeIndex& nodes, const std::vector<bool>& is_joint, const std::string& name)
{
    auto found = nodes.by_name.find(name);
    if (found == nodes.by_name.end())
        return -1;
    for (int candidate : found->second)
        if (is_joint[size_t(candidate)])
            return candidate;
    return found->second.front();
}

} // namespace assimp_reader
