// quorv_make_walker OUTPUT.glb
//
// Writes the project's sample character, "walker", as a binary glTF 2.0 file: a figure of
// 15 joints, one skinned mesh of boxes in two primitives ("Cloth" and "Skin") on one node,
// and two clips ("Walk", "Idle"). The output is the same bytes on every run; the copy in
// examples/walker.glb is this program's output.
//
// Scene layout: node 0 "Walker" is the only scene root; its children are the skeleton's
// root "Hips" and the mesh node "Body", so the parent of the mesh node holds the whole
// skeleton. Joint j of the skin is node j + 1.
#include "glbwriter.h"
#include "walker.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <optional>

namespace
{

// Insertion-ordered objects, so the file reads asset first; numbers kept as float and
// printed as the shortest text that reads back as the same float ("0.1", not
// "0.10000000149011612").
using Json = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t,
                                  std::uint64_t, float>;

// These are OpenGL's enum values, which glTF uses unchanged for component types and buffer view
// targets.
constexpr int component_unsigned_byte = 5121;
constexpr int component_unsigned_short = 5123;
constexpr int component_float = 5126;
constexpr int target_array_buffer = 34962;
constexpr int target_element_array_buffer = 34963;

// Node numbers are positions in the "nodes" array, so walker_glb must push this node first and the
// joints straight after it, in order.
constexpr int walker_node = 0;
constexpr int first_joint_node = 1;

// Maps a component count to glTF's accessor type. Whatever is not 1 to 4 becomes MAT4; the one
// such count passed here is 16, for the inverse bind matrices.
const char* type_name(int components)
{
    switch (components)
    {
    case 1:
        return "SCALAR";
    case 2:
        return "VEC2";
    case 3:
        return "VEC3";
    case 4:
        return "VEC4";
    default:
        return "MAT4";
    }
}

// Grows the JSON and buffer 0 side by side. Each add_ method appends its values to the buffer,
// describes them with one view and one accessor, and returns the accessor's index for the caller
// to put in the JSON. glb() ends the work and is called once, since it adds the entry for the
// buffer.
class Document
{
public:
    Document()
    {
        // Every top-level property in the order it is written.
        gltf_["asset"] = {{"version", "2.0"}, {"generator", "quorv_make_walker"}};
        // Creating every key here also keeps references from operator[] valid later: ordered_map
        // holds its entries in a vector, which a new key could move.
        gltf_["scene"] = 0;
        for (const char* key : {"scenes", "nodes", "meshes", "materials", "skins", "animations", "accessors",
                                "bufferViews", "buffers"})
            gltf_[key] = Json::array();
    }

    Json& operator[](const char* key) { return gltf_[key]; }

    // An accessor over a new buffer view; min and max per component when asked for (glTF
    // requires them for positions and animation inputs).
    int add_floats(std::span<const float> values, int components, std::optional<int> target, bool bounds)
    {
        // The count is in elements, not floats: 72 floats of 3 components make 24 elements and 288
        // bytes.
        const std::size_t offset = bin_.append(values);
        Json accessor = accessor_for(offset, values.size_bytes(), target, component_float,
                                     values.size() / static_cast<std::size_t>(components), components);
        if (bounds)
        {
            Json min = Json::array(), max = Json::array();
            for (int c = 0; c < components; ++c)
            {
                // Starting from the opposite extremes lets the first value replace both. The loop
                // then steps over whole elements: for c = 1 of 3 components it reads values 1, 4,
                // 7 and so on.
                float low = std::numeric_limits<float>::max(), high = std::numeric_limits<float>::lowest();
                for (std::size_t i = static_cast<std::size_t>(c); i < values.size();
                     i += static_cast<std::size_t>(components))
                {
                    low = values[i] < low ? values[i] : low;
                    high = values[i] > high ? values[i] : high;
                }
                min.push_back(low);
                max.push_back(high);
            }
            accessor["min"] = min;
            accessor["max"] = max;
        }
        return push_accessor(std::move(accessor));
    }

    int add_indices(std::span<const std::uint16_t> values)
    {
        const std::size_t offset = bin_.append(values);
        return push_accessor(accessor_for(offset, values.size_bytes(), target_element_array_buffer,
                                          component_unsigned_short, values.size(), 1));
    }

    // Takes four joint numbers per vertex, so 96 bytes describe 24 vertices. glTF reads each as a
    // position in the skin's "joints" list, not as a node number.
    int add_joint_indices(std::span<const std::uint8_t> values)
    {
        const std::size_t offset = bin_.append(values);
        return push_accessor(accessor_for(offset, values.size_bytes(), target_array_buffer,
                                          component_unsigned_byte, values.size() / 4, 4));
    }

    // The buffer's entry waits until now because its length is final only after the last add_
    // call. It gives the length without the end padding of the chunk, which glTF allows to be up
    // to 3 bytes longer.
    std::string glb()
    {
        gltf_["buffers"].push_back({{"byteLength", bin_.bytes().size()}});
        return walker::glb_file(gltf_.dump(), bin_.bytes());
    }

private:
    // Stores the view at once but only returns the accessor, so that add_floats can still put min
    // and max in it before push_accessor stores it. With one view per accessor, the accessor needs
    // no byte offset of its own, and the values are tightly packed.
    Json accessor_for(std::size_t offset, std::size_t length, std::optional<int> target, int component_type,
                      std::size_t count, int components)
    {
        Json view = {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", length}};
        if (target)
            view["target"] = *target;
        gltf_["bufferViews"].push_back(view);
        return {{"bufferView", gltf_["bufferViews"].size() - 1},
                {"componentType", component_type},
                {"count", count},
                {"type", type_name(components)}};
    }

    int push_accessor(Json accessor)
    {
        gltf_["accessors"].push_back(std::move(accessor));
        return static_cast<int>(gltf_["accessors"].size() - 1);
    }

    Json gltf_ = Json::object();
    // Only ever appended to: views already in gltf_ hold offsets into it.
    walker::BinaryBuffer bin_;
};

Json material(const char* name, float r, float g, float b)
{
    return {{"name", name},
            {"pbrMetallicRoughness",
             {{"baseColorFactor", {r, g, b, 1.0f}}, {"metallicFactor", 0.0f}, {"roughnessFactor", 0.9f}}}};
}

std::string walker_glb()
{
    Document doc;
    const auto joints = walker::joints();
    // The mesh node follows the last joint: with 15 joints it is node 16. The Walker node names it
    // before it exists, so the pushes below must keep to that order.
    const int body_node = first_joint_node + static_cast<int>(joints.size());

    doc["scenes"].push_back({{"name", "Walker"}, {"nodes", {walker_node}}});
    doc["nodes"].push_back({{"name", "Walker"}, {"children", {first_joint_node, body_node}}});
    for (std::size_t j = 0; j < joints.size(); ++j)
    {
        Json node = {{"name", joints[j].name}};
        Json children = Json::array();
        // Turns each joint's parent link into the child lists glTF wants, as node numbers. Only
        // joint 0 is listed under the Walker node, so it has to be the skeleton's root.
        for (std::size_t c = 0; c < joints.size(); ++c)
            if (joints[c].parent == static_cast<int>(j))
                children.push_back(first_joint_node + static_cast<int>(c));
        // glTF does not allow an empty "children" array, so a leaf joint goes without the
        // property.
        if (!children.empty())
            node["children"] = children;
        node["translation"] = joints[j].translation;
        doc["nodes"].push_back(node);
    }
    // Mesh 0 and skin 0 are pushed further down; references are plain indices, so only the final
    // positions matter.
    doc["nodes"].push_back({{"name", "Body"}, {"mesh", 0}, {"skin", 0}});

    Json primitives = Json::array();
    const auto parts = walker::build_primitives();
    for (std::size_t m = 0; m < parts.size(); ++m)
    {
        // The part's number m is also its material index, so the order of the parts must match the
        // two materials pushed below: 0 is Cloth, 1 is Skin. Mode 4 means a list of triangles.
        const walker::Primitive& p = parts[m];
        Json attributes = Json::object();
        // The attributes of a primitive must agree on the vertex count: 24 vertices need 72
        // position floats, 72 for normals, 48 for texture coordinates, 96 joint numbers and 96
        // weights.
        attributes["POSITION"] = doc.add_floats(p.positions, 3, target_array_buffer, true);
        attributes["NORMAL"] = doc.add_floats(p.normals, 3, target_array_buffer, false);
        attributes["TEXCOORD_0"] = doc.add_floats(p.uvs, 2, target_array_buffer, false);
        attributes["JOINTS_0"] = doc.add_joint_indices(p.joint_indices);
        attributes["WEIGHTS_0"] = doc.add_floats(p.weights, 4, target_array_buffer, false);
        primitives.push_back({{"attributes", attributes},
                              {"indices", doc.add_indices(p.indices)},
                              {"material", m},
                              {"mode", 4}});
    }
    doc["meshes"].push_back({{"name", "Body"}, {"primitives", primitives}});
    doc["materials"].push_back(material("Cloth", 0.25f, 0.35f, 0.6f));
    doc["materials"].push_back(material("Skin", 0.9f, 0.7f, 0.55f));

    // Slot j of the skin is joint j, and glTF pairs the inverse bind matrices with the slots by
    // position, so both must keep the order of walker::joints().
    Json joint_nodes = Json::array();
    for (std::size_t j = 0; j < joints.size(); ++j)
        joint_nodes.push_back(first_joint_node + static_cast<int>(j));
    doc["skins"].push_back(
        {{"name", "Walker"},
         {"inverseBindMatrices", doc.add_floats(walker::inverse_bind_matrices(), 16, std::nullopt, false)},
         {"skeleton", first_joint_node},
         {"joints", joint_nodes}});

    for (const walker::Clip& clip : walker::build_clips())
    {
        // The channels of a clip share this one time accessor, so each must bring values for every
        // time in it. With linear or step interpolation, 5 times need 20 floats for a rotation and
        // 15 for a translation.
        const int input = doc.add_floats(clip.times, 1, std::nullopt, true);
        Json channels = Json::array(), samplers = Json::array();
        for (const walker::Channel& channel : clip.channels)
        {
            // A rotation is a quaternion; any other path is taken as three components, which fits
            // translation and scale.
            const int components = channel.path == "rotation" ? 4 : 3;
            samplers.push_back({{"input", input},
                                {"interpolation", clip.interpolation},
                                {"output", doc.add_floats(channel.values, components, std::nullopt, false)}});
            // Relies on the sampler having just been pushed: its index is the last one, 0 for the
            // first channel.
            channels.push_back(
                {{"sampler", samplers.size() - 1},
                 {"target", {{"node", first_joint_node + channel.joint}, {"path", channel.path}}}});
        }
        doc["animations"].push_back({{"name", clip.name}, {"channels", channels}, {"samplers", samplers}});
    }
    return doc.glb();
}

// The whole file goes to OUTPUT.tmp first and is renamed over OUTPUT only once complete.
bool write_whole_file(const std::string& path, const std::string& bytes, std::string& error)
{
    // Kept beside the target so that the rename stays within one file system.
    const std::string partial = path + ".tmp";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (out)
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes what is still buffered, so a full disk may show only here; the stream is
        // therefore tested after it. A failed open also ends in that test.
        out.close();
        if (!out)
        {
            // Read before std::remove, which may change errno.
            error = std::strerror(errno);
            std::remove(partial.c_str());
            return false;
        }
    }
    std::error_code ec;
    // The error_code form reports failure without throwing, so the partial file can still be
    // removed; an existing OUTPUT then stays as it was.
    std::filesystem::rename(partial, path, ec);
    if (ec)
    {
        error = ec.message();
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

} // namespace

// Exits with 1 for a wrong argument count and 2 when the file cannot be written, so a caller can
// tell them apart.
int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: quorv_make_walker OUTPUT.glb\n";
        return 1;
    }
    const std::string path = argv[1];
    std::string error;
    if (!write_whole_file(path, walker_glb(), error))
    {
        std::cerr << "quorv_make_walker: error: " << path << ": cannot write: " << error << "\n";
        return 2;
    }
    return 0;
}
