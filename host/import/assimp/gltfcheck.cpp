/*
 * Walks a parsed glTF document and throws SceneError at the first reference, count or index that
 * does not hold, so that a reader coming after it can follow them. check_gltf_document() runs one
 * Checker, whose run() first makes sure the top-level lists are lists and then goes through nodes,
 * meshes, skins, animations, textures and scenes. References go through a few shared helpers, and
 * accessors are opened through GltfBuffers, which also proves that their bytes exist. Meshes must
 * come before skins, because the joint indices gathered from primitives are held in joints_ until
 * the joint counts are known.
 */
#include "host/import/assimp/gltfcheck.h"

#include "host/import/json/jsonscene.h"

#include <set>
#include <vector>

using json = nlohmann::json;

namespace
{

// Path, document and buffers are held by reference, so a Checker must not outlive them. joints_
// only grows, so one object is meant for one run().
class Checker
{
public:
    Checker(const std::string& path, const json& document, GltfBuffers& buffers)
        : path_(path), document_(document), buffers_(buffers)
    {
    }

    void run()
    {
        // count() reports a list of the wrong type as empty, which would let its entries go
        // unchecked, so the types are settled first. An absent list is fine.
        for (const char* list :
             {"nodes", "meshes", "skins", "animations", "accessors", "bufferViews", "buffers", "materials",
              "textures", "images", "samplers", "scenes", "cameras"})
            if (document_.contains(list) && !document_[list].is_array())
                fail(std::string("'") + list + "' is not a list");
        check_nodes();
        check_meshes();
        check_skins();
        check_animations();
        check_textures();
        // The returned indices are not needed here; the call is made for its checks.
        if (document_.contains("scenes"))
            for (size_t s = 0; s < document_["scenes"].size(); ++s)
                for_each_index(document_["scenes"][s], "nodes", "nodes", "scene " + std::to_string(s));
        index(document_, "scene", "scenes", "the document");
    }

private:
    // Being noreturn, it lets the callers go on as if the tested condition held.
    [[noreturn]] void fail(const std::string& what) const { throw SceneError(path_ + ": " + what); }

    // An absent list counts as 0, so every reference into it is out of range and refused.
    size_t count(const char* list) const
    {
        return document_.contains(list) && document_[list].is_array() ? document_[list].size() : 0;
    }

    // object[key], when present, must index list; returns it (or SIZE_MAX when absent).
    size_t index(const json& object, const char* key, const char* list, const std::string& owner) const
    {
        if (!object.is_object() || !object.contains(key))
            return SIZE_MAX;
        const json& value = object[key];
        // The type is tested before the value, because get<size_t>() would turn -1 into a huge
        // number. With 3 meshes, 2 passes while 3, -1 and 1.0 are refused.
        if (!value.is_number_unsigned() || value.get<size_t>() >= count(list))
            fail(owner + ": " + key + " " + value.dump() + " names no entry of '" + list + "' (" +
                 std::to_string(count(list)) + ")");
        return value.get<size_t>();
    }

    // Checks a whole list of references and returns them in file order, duplicates included. An
    // absent key gives an empty result, so a caller that needs entries has to test for that
    // itself.
    std::vector<size_t> for_each_index(const json& object, const char* key, const char* list,
                                       const std::string& owner) const
    {
        std::vector<size_t> out;
        if (!object.is_object() || !object.contains(key))
            return out;
        if (!object[key].is_array())
            fail(owner + ": " + key + " is not a list");
        for (const json& value : object[key])
        {
            if (!value.is_number_unsigned() || value.get<size_t>() >= count(list))
                fail(owner + ": " + key + " entry " + value.dump() + " names no entry of '" + list + "'");
            out.push_back(value.get<size_t>());
        }
        return out;
    }

    // Turns a false from view() into a SceneError. The result points into bytes held by buffers_,
    // so it can be stored for as long as they live.
    AccessorView accessor(size_t index)
    {
        AccessorView view;
        std::string why;
        if (!buffers_.view(index, view, why))
            fail(why);
        return view;
    }

    void check_nodes()
    {
        const size_t n = count("nodes");
        // -1 marks a node that no other node has listed as a child, that is, a root.
        std::vector<int> parent(n, -1);
        for (size_t i = 0; i < n; ++i)
        {
            const json& node = document_["nodes"][i];
            const std::string owner = "node " + std::to_string(i);
            if (!node.is_object())
                fail(owner + " is not an object");
            for (size_t child : for_each_index(node, "children", "nodes", owner))
            {
                // This also catches a child listed twice by the same node, as its parent is
                // already set the second time. A node that lists itself is refused here too.
                if (parent[child] >= 0 || child == i)
                    fail(owner + ": node " + std::to_string(child) + " has more than one parent");
                parent[child] = int(i);
            }
            index(node, "mesh", "meshes", owner);
            index(node, "skin", "skins", owner);
            index(node, "camera", "cameras", owner);
        }
        // With one parent each, a cycle is a chain that comes back to where it started.
        for (size_t i = 0; i < n; ++i)
        {
            size_t steps = 0;
            // A chain without a cycle has at most n - 1 steps. If nodes 0 and 1 are each other's
            // parent, n is 2 and the walk from 0 goes 1, 0, 1 and stops at step 3. Without the
            // step limit it would not end.
            for (int p = parent[i]; p >= 0; p = parent[size_t(p)])
                if (++steps > n)
                    fail("node " + std::to_string(i) + " is its own ancestor");
        }
    }

    void check_meshes()
    {
        for (size_t m = 0; m < count("meshes"); ++m)
        {
            const json& mesh = document_["meshes"][m];
            const std::string owner = "mesh " + std::to_string(m);
            if (!mesh.is_object() || !mesh.contains("primitives") || !mesh["primitives"].is_array())
                fail(owner + " has no list of primitives");
            for (size_t p = 0; p < mesh["primitives"].size(); ++p)
                check_primitive(mesh["primitives"][p], owner + " primitive " + std::to_string(p));
        }
    }

    // Checks one primitive in an order that builds on itself: the attributes settle the vertex
    // count, which the morph targets and the indices are then measured against.
    void check_primitive(const json& primitive, const std::string& owner)
    {
        if (!primitive.is_object() || !primitive.contains("attributes") ||
            !primitive["attributes"].is_object())
            fail(owner + " has no attributes");
        // SIZE_MAX means no attribute has been seen. The first one sets the count and the rest
        // must match it, so 24 positions with 20 normals are refused.
        size_t vertices = SIZE_MAX;
        for (const auto& attribute : primitive["attributes"].items())
        {
            const json& value = attribute.value();
            if (!value.is_number_unsigned() || value.get<size_t>() >= count("accessors"))
                fail(owner + ": attribute " + attribute.key() + " names no accessor");
            const AccessorView view = accessor(value.get<size_t>());
            if (vertices == SIZE_MAX)
                vertices = view.count;
            else if (view.count != vertices)
                fail(owner + ": attribute " + attribute.key() + " has " + std::to_string(view.count) +
                     " elements, the others " + std::to_string(vertices));
            const std::string& key = attribute.key();
            // Only these two have their layout checked; other attributes are held to the vertex
            // count alone.
            if ((key == "POSITION" || key == "NORMAL") &&
                (view.component_type != 5126 || view.components != 3))
                fail(owner + ": " + key + " is not three floats");
            // The skins have not been looked at yet, so the view is put aside for check_skins().
            // The prefix takes in every set, JOINTS_0 and JOINTS_1 alike.
            if (key.rfind("JOINTS_", 0) == 0)
                joints_.push_back(view);
        }
        if (primitive.contains("targets"))
        {
            if (!primitive["targets"].is_array())
                fail(owner + ": targets is not a list");
            for (const json& target : primitive["targets"])
                if (target.is_object())
                    for (const auto& attribute : target.items())
                    {
                        if (!attribute.value().is_number_unsigned() ||
                            attribute.value().get<size_t>() >= count("accessors"))
                            fail(owner + ": a morph target names no accessor");
                        // A morph target holds one displacement per vertex, so its count has to be
                        // equal, not just large enough.
                        if (accessor(attribute.value().get<size_t>()).count != vertices)
                            fail(owner + ": a morph target's count differs from the vertices'");
                    }
        }
        index(primitive, "material", "materials", owner);
        const size_t indices = index(primitive, "indices", "accessors", owner);
        // Without indices the vertices are drawn in order, so there is nothing to range-check.
        if (indices == SIZE_MAX)
            return;
        const AccessorView view = accessor(indices);
        // accessor() has already refused unknown component types, so ruling out float and the two
        // signed types leaves unsigned byte, short and int.
        if (view.components != 1 || view.component_type == 5126 || view.component_type == 5120 ||
            view.component_type == 5122)
            fail(owner + ": indices are not unsigned integers");
        // Every index is read, not just a declared maximum. With 24 vertices, 23 is the last that
        // passes.
        for (size_t i = 0; i < view.count; ++i)
            if (view.component(i, 0) >= double(vertices))
                fail(owner + ": index " + std::to_string(size_t(view.component(i, 0))) + " out of range (" +
                     std::to_string(vertices) + " vertices)");
    }

    // Relies on check_meshes() having filled joints_; run earlier, it would find no joint indices
    // to test.
    void check_skins()
    {
        // The joint indices of every primitive must name joints of the skin that uses it; the
        // smallest skin bounds them all (a mesh may be instanced by several nodes).
        size_t fewest_joints = SIZE_MAX;
        for (size_t s = 0; s < count("skins"); ++s)
        {
            const json& skin = document_["skins"][s];
            const std::string owner = "skin " + std::to_string(s);
            const std::vector<size_t> joints = for_each_index(skin, "joints", "nodes", owner);
            if (joints.empty())
                fail(owner + " has no joints");
            // With skins of 30 and 12 joints, every joint index in the document has to be below
            // 12. Empty skins were refused above, so the minimum is at least 1.
            fewest_joints = std::min(fewest_joints, joints.size());
            index(skin, "skeleton", "nodes", owner);
            const size_t matrices = index(skin, "inverseBindMatrices", "accessors", owner);
            // glTF lets a skin leave them out (identity matrices), but Assimp 5.2 reads such a
            // skin through a null pointer.
            if (matrices == SIZE_MAX)
                fail(owner + " has no inverseBindMatrices (skins without them are not read)");
            {
                const AccessorView view = accessor(matrices);
                // Each joint needs its own 4 by 4 matrix, 16 floats; spare matrices at the end are
                // accepted.
                if (view.component_type != 5126 || view.components != 16 || view.count < joints.size())
                    fail(owner + ": inverseBindMatrices holds fewer than " + std::to_string(joints.size()) +
                         " float matrices");
            }
        }
        // Without skins there is no joint list to measure the joint indices against.
        if (fewest_joints == SIZE_MAX)
            return;
        for (const AccessorView& view : joints_)
            for (size_t i = 0; i < view.count; ++i)
                for (size_t c = 0; c < view.components; ++c)
                    if (view.component(i, c) >= double(fewest_joints))
                        fail("joint index " + std::to_string(size_t(view.component(i, c))) +
                             " out of range (" + std::to_string(fewest_joints) + " joints)");
    }

    // Samplers are checked through the channels that use them, so one that no channel names is not
    // looked at.
    void check_animations()
    {
        for (size_t a = 0; a < count("animations"); ++a)
        {
            const json& animation = document_["animations"][a];
            const std::string owner = "animation " + std::to_string(a);
            if (!animation.is_object() || !animation.contains("samplers") ||
                !animation["samplers"].is_array() || !animation.contains("channels") ||
                !animation["channels"].is_array())
                fail(owner + " has no samplers or channels");
            // These samplers belong to the animation, while index() looks only in the document's
            // top-level lists, where "samplers" are those of the textures. That is why the
            // channel's sampler is range-checked by hand.
            const json& samplers = animation["samplers"];
            for (const json& channel : animation["channels"])
            {
                if (!channel.is_object() || !channel.contains("sampler") ||
                    !channel["sampler"].is_number_unsigned() ||
                    channel["sampler"].get<size_t>() >= samplers.size())
                    fail(owner + ": a channel names no sampler");
                if (!channel.contains("target") || !channel["target"].is_object())
                    fail(owner + ": a channel has no target");
                // The node may be absent; when given, it must exist.
                index(channel["target"], "node", "nodes", owner);
                const json& sampler = samplers[channel["sampler"].get<size_t>()];
                const size_t input = index(sampler, "input", "accessors", owner);
                const size_t output = index(sampler, "output", "accessors", owner);
                // index() returns SIZE_MAX for a missing key and for a sampler that is not an
                // object, so both end here, before the accessors are opened.
                if (input == SIZE_MAX || output == SIZE_MAX)
                    fail(owner + ": a sampler lacks its input or output");
                const AccessorView times = accessor(input);
                const AccessorView values = accessor(output);
                const bool cubic =
                    sampler.is_object() && sampler.value("interpolation", std::string()) == "CUBICSPLINE";
                const std::string path = channel["target"].value("path", std::string());
                // A cubic spline stores an in-tangent, a value and an out-tangent per key, so 5
                // keys need 15 values instead of 5. Morph weights are left out because their count
                // also depends on the number of targets. Extra values are accepted.
                if (path != "weights" && values.count < times.count * (cubic ? 3 : 1))
                    fail(owner + ": a sampler has " + std::to_string(times.count) + " keys but " +
                         std::to_string(values.count) + " values");
                if (times.component_type != 5126 || times.components != 1)
                    fail(owner + ": key times are not floats");
            }
        }
    }

    void check_textures()
    {
        for (size_t t = 0; t < count("textures"); ++t)
        {
            index(document_["textures"][t], "source", "images", "texture " + std::to_string(t));
            index(document_["textures"][t], "sampler", "samplers", "texture " + std::to_string(t));
        }
        // An image given by a URI has no bufferView and passes.
        for (size_t i = 0; i < count("images"); ++i)
            index(document_["images"][i], "bufferView", "bufferViews", "image " + std::to_string(i));
        // Texture references sit at any depth of a material ({"index": n, ...}).
        for (size_t m = 0; m < count("materials"); ++m)
            check_texture_references(document_["materials"][m], "material " + std::to_string(m), 0);
    }

    // Any "index" member found in nested objects is taken as a texture reference, whatever its
    // parent is called. A base colour texture, for example, sits at depth 2: material,
    // pbrMetallicRoughness, baseColorTexture. Arrays are not entered, and the depth limit bounds
    // the recursion on a deeply nested material.
    void check_texture_references(const json& value, const std::string& owner, int depth)
    {
        if (depth > 8 || !value.is_object())
            return;
        if (value.contains("index"))
            index(value, "index", "textures", owner);
        for (const auto& item : value.items())
            check_texture_references(item.value(), owner, depth + 1);
    }

    const std::string& path_;
    const json& document_;
    GltfBuffers& buffers_;
    // Filled by check_primitive() and read by check_skins(); the views point into bytes that
    // buffers_ owns.
    std::vector<AccessorView> joints_;
};

} // namespace

// Returns normally only when every check has passed. The buffers loaded on the way stay cached in
// the caller's GltfBuffers, so later reads of them need no second load.
void check_gltf_document(const std::string& path, const json& document, GltfBuffers& buffers)
{
    Checker(path, document, buffers).run();
}
