/*
 * Turns the skins of a glTF document into the description's skins, then holds the vertex
 * influences of the meshes against them. read_skins maps joint and skeleton entries from file node
 * indices to emitted ones through NodeMap and copies the inverse bind matrices out of their
 * accessor. check_skinned_meshes works on the description itself, so meshes, nodes and skins must
 * already be in it, and it rewrites influences of weight zero in place. Faults go to source.fail,
 * and the code after those calls relies on it not returning.
 */
#include "host/import/gltf/gltfskins.h"

#include <algorithm>
#include <cstring>

namespace gltf
{
namespace
{

// The result keeps the order of the file's list, because a vertex influence selects a joint by its
// position there. nodes.emitted is indexed by file node and is negative for a node outside the
// scene: with emitted {0, -1, 1}, joints [2, 0] give {1, 0}, while [1] is refused.
std::vector<int> read_joints(const Source& source, Object skin, const NodeMap& nodes,
                             const std::string& where)
{
    const std::optional<Element> value = member(skin, "joints");
    simdjson::dom::array array;
    if (!value || value->get_array().get(array) != simdjson::SUCCESS || array.size() == 0)
        source.fail(where + ".joints: must be a non-empty array of node indices");
    std::vector<int> joints;
    std::vector<bool> used(nodes.emitted.size(), false);
    for (Element entry : array)
    {
        uint64_t node = 0;
        // The range check has to come before used and emitted are indexed with node; a negative or
        // fractional number already fails get_uint64.
        if (entry.get_uint64().get(node) != simdjson::SUCCESS || node >= nodes.emitted.size())
            source.fail(where + ".joints[" + std::to_string(joints.size()) + "]: names no node (" +
                        std::to_string(nodes.emitted.size()) + " nodes)");
        if (used[node])
            source.fail(where + ".joints: lists nodes[" + std::to_string(node) + "] twice");
        if (nodes.emitted[node] < 0)
            source.fail(where + ".joints: nodes[" + std::to_string(node) + "] is not in the scene");
        used[node] = true;
        joints.push_back(nodes.emitted[node]);
    }
    return joints;
}

} // namespace

std::vector<source::Skin> read_skins(const Source& source, Object root, GltfAccessors& accessors,
                                     const NodeMap& nodes)
{
    const std::vector<Object> skins = object_array(source, root, "skins", "");
    std::vector<source::Skin> out(skins.size());
    for (size_t s = 0; s < skins.size(); ++s)
    {
        const std::string where = "skins[" + std::to_string(s) + "]";
        source::Skin& skin = out[s];
        skin.name = std::string(string_or(source, skins[s], "name", "", where));
        skin.joints = read_joints(source, skins[s], nodes, where);
        const int64_t skeleton =
            index_or_none(source, skins[s], "skeleton", nodes.emitted.size(), "nodes", where);
        // A skeleton outside the scene is not refused as a joint would be: the negative entry of
        // emitted is passed on.
        skin.skeleton = skeleton < 0 ? -1 : nodes.emitted[size_t(skeleton)];
        // Sized before the accessor is looked at, so a skin without matrices still leaves the loop
        // with one default entry per joint.
        skin.inverse_bind.resize(skin.joints.size());
        const int64_t matrices =
            index_or_none(source, skins[s], "inverseBindMatrices", accessors.size(), "accessors", where);
        if (matrices < 0)
            continue;
        const std::string use = where + ".inverseBindMatrices";
        const AccessorLayout& layout = accessors.layout(size_t(matrices));
        if (layout.components != 16 || layout.component_type != kFloat)
            source.fail(use + ": " + accessor_name(size_t(matrices)) + " is not MAT4 of floats");
        // Surplus matrices are accepted and ignored; too few would let the copy below read past
        // the end of values.
        if (layout.count < skin.joints.size())
            source.fail(use + ": " + accessor_name(size_t(matrices)) + " has " +
                        std::to_string(layout.count) + " matrices for " + std::to_string(skin.joints.size()) +
                        " joints");
        const std::vector<float> values = accessors.floats(size_t(matrices), use);
        for (size_t j = 0; j < skin.joints.size(); ++j)
            std::memcpy(skin.inverse_bind[j].m, values.data() + j * 16, sizeof(skin.inverse_bind[j].m));
    }
    return out;
}

void check_skinned_meshes(const Source& source, source::Description& description)
{
    // One pass over each mesh, however many nodes use it: an influence of weight zero names no
    // joint (its index is set to 0), and the highest joint an influence with weight names is
    // what each skin using the mesh is held against.
    std::vector<int> highest_joint(description.meshes.size(), -1);
    // A mesh without joint data stays at -1, below any joint count. One whose influences all weigh
    // zero ends at 0, which fits every skin because read_joints refuses an empty list.
    for (size_t m = 0; m < description.meshes.size(); ++m)
        for (source::Primitive& primitive : description.meshes[m].primitives)
            for (size_t i = 0; i < primitive.joints.size(); ++i)
            {
                if (primitive.weights[i] == 0)
                    primitive.joints[i] = 0;
                highest_joint[m] = std::max(highest_joint[m], int(primitive.joints[i]));
            }
    for (const source::Node& node : description.nodes)
    {
        if (node.skin < 0)
            continue;
        const size_t joint_count = description.skins[size_t(node.skin)].joints.size();
        // With a highest joint of 4, a skin of 5 joints passes here; one of 4 joints goes on to
        // the search for the vertex to name.
        if (highest_joint[size_t(node.mesh)] < int(joint_count))
            continue;
        const source::Mesh& mesh = description.meshes[size_t(node.mesh)];
        for (size_t p = 0; p < mesh.primitives.size(); ++p)
        {
            const source::Primitive& primitive = mesh.primitives[p];
            for (size_t i = 0; i < primitive.joints.size(); ++i)
                if (primitive.joints[i] >= joint_count)
                    source.fail("meshes[" + std::to_string(node.mesh) + "].primitives[" + std::to_string(p) +
                                "]: vertex " + std::to_string(i / primitive.influences) + " names joint " +
                                std::to_string(primitive.joints[i]) + " of skins[" +
                                std::to_string(node.skin) + "], which has " + std::to_string(joint_count) +
                                " joints");
        }
    }
}

} // namespace gltf
