/*
 * Builds a light summary of a glTF file from its JSON text alone. The text is picked out of the
 * file first, by name either whole or as a GLB's first chunk, then parsed and walked into an
 * Outline. Node order, parents and fallback names must agree with what read_nodes produces, so a
 * change to the order or naming there has to be repeated here. Failures on the way, a SceneError
 * included, end as an empty result without a message.
 */
#include "host/import/gltf/gltfoutline.h"

#include "host/import/description/inputfile.h"
#include "host/import/gltf/glbcontainer.h"
#include "host/import/gltf/gltfjson.h"

#include <unistd.h>

#include <cstring>
#include <memory>
#include <string_view>

namespace gltf
{
namespace
{

// Together these put the first chunk's JSON text at byte 20 of the file.
constexpr size_t glb_header_size = 12;
constexpr size_t chunk_header_size = 8;

// Judges by name alone and ignores case, so "A.GLB" counts. The length test keeps the pointer from
// starting before the text.
bool is_glb(const std::string& path)
{
    return path.size() >= 4 && strcasecmp(path.c_str() + path.size() - 4, ".glb") == 0;
}

// Assembles the value byte by byte, so neither the host's byte order nor alignment matters. Bytes
// 10 01 00 00 (hex) give 16 + 256 = 272.
uint32_t little_endian(const unsigned char* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// Fills `into` with exactly size bytes or returns false, in which case its content is of no use.
// The offset is given to each call, so the descriptor's own position is not used or moved.
bool read_at(int fd, std::string& into, size_t size, uint64_t offset)
{
    into.resize(size);
    size_t done = 0;
    while (done < size)
    {
        // pread may return fewer bytes than asked for, so the loop goes on from where it stopped.
        // A return of 0 means the file ended early and counts as failure, like an error.
        const ssize_t got = ::pread(fd, into.data() + done, size - done, off_t(offset + done));
        if (got <= 0)
            return false;
        done += size_t(got);
    }
    return true;
}

// The JSON text: a .gltf whole, a .glb's first chunk alone. A file that is no regular file is
// left to the whole read, which refuses it (the input file's rule, inputfile.h).
std::optional<std::string> json_text(const std::string& path, uint64_t max_bytes)
{
    const InputFile file(path);
    if (!file.valid())
        return std::nullopt;
    const uint64_t size = uint64_t(file.size());
    std::string text;
    if (!is_glb(path))
    {
        // The limit is tested first, so an oversized file is turned away before memory is set
        // aside for it.
        if (size > max_bytes || !read_at(file.descriptor(), text, size_t(size), 0))
            return std::nullopt;
        return text;
    }
    std::string head;
    // A file with fewer than 20 bytes stops here, which also matters for the unsigned subtraction
    // from its size below.
    if (!read_at(file.descriptor(), head, glb_header_size + chunk_header_size, 0))
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const unsigned char*>(head.data());
    const uint32_t json_size = little_endian(bytes + glb_header_size);
    // Checks the magic, container version 2, and that the first chunk is of type JSON. The chunk
    // must also fit behind the two headers: in a file of 100 bytes it may claim 80 at most.
    if (std::memcmp(bytes, "glTF", 4) != 0 || little_endian(bytes + 4) != 2 ||
        std::memcmp(bytes + glb_header_size + 4, "JSON", 4) != 0 ||
        json_size > size - (glb_header_size + chunk_header_size) || json_size > max_bytes)
        return std::nullopt;
    if (!read_at(file.descriptor(), text, json_size, glb_header_size + chunk_header_size))
        return std::nullopt;
    return text;
}

// Gives the same order as the walk in read_nodes, but keeps its own record of visited nodes
// because no separate cycle check runs before it.
std::vector<int> preorder(const std::vector<std::vector<size_t>>& children, const std::vector<size_t>& roots)
{
    std::vector<int> order;
    std::vector<size_t> stack(roots.rbegin(), roots.rend());
    std::vector<bool> seen(children.size(), false);
    while (!stack.empty())
    {
        const size_t node = stack.back();
        stack.pop_back();
        // Scene roots arrive here without a range check, so it is made before the index is used.
        if (node >= children.size() || seen[node])
            return {}; // a cycle or a node twice: the whole read refuses it
        seen[node] = true;
        order.push_back(int(node));
        for (auto child = children[node].rbegin(); child != children[node].rend(); ++child)
            stack.push_back(*child);
    }
    return order;
}

// The whole numbers of an array member ([] when absent).
std::vector<uint64_t> uints(const Source& source, Object object, std::string_view key)
{
    // A failure carries only the member's name, because read_gltf_outline drops the message.
    std::vector<uint64_t> values;
    const std::optional<Element> list = member(object, key);
    if (!list)
        return values;
    simdjson::dom::array array;
    if (list->get_array().get(array) != simdjson::SUCCESS)
        source.fail(std::string(key));
    for (Element e : array)
    {
        uint64_t value = 0;
        if (e.get_uint64().get(value) != simdjson::SUCCESS)
            source.fail(std::string(key));
        values.push_back(value);
    }
    return values;
}

// Collects the node links first, then the order, then the nodes, and last the skins, which need
// the emitted positions.
Outline read_outline(const Source& source, Object root)
{
    Outline outline;
    const std::vector<Object> nodes = object_array(source, root, "nodes", "");
    outline.nodes_in_file = nodes.size();
    std::vector<std::vector<size_t>> children(nodes.size());
    std::vector<bool> has_parent(nodes.size(), false);
    std::vector<int> file_parent(nodes.size(), -1);
    for (size_t i = 0; i < nodes.size(); ++i)
        for (uint64_t child : uints(source, nodes[i], "children"))
        {
            // The range test comes first because it guards the lookup in has_parent. The second
            // test refuses a child claimed twice.
            if (child >= nodes.size() || has_parent[child])
                source.fail("children");
            has_parent[child] = true;
            file_parent[child] = int(i);
            children[i].push_back(size_t(child));
        }
    std::vector<size_t> roots;
    const std::vector<Object> scenes = object_array(source, root, "scenes", "");
    if (scenes.empty())
    {
        for (size_t i = 0; i < nodes.size(); ++i)
            if (!has_parent[i])
                roots.push_back(i);
    }
    else
    {
        const int64_t chosen = index_or_none(source, root, "scene", scenes.size(), "scenes", "");
        for (uint64_t node : uints(source, scenes[size_t(chosen < 0 ? 0 : chosen)], "nodes"))
            roots.push_back(size_t(node));
    }
    const std::vector<int> order = preorder(children, roots);
    // An empty order is a failure only if there were roots to walk. A scene without nodes is valid
    // and gives an outline with an empty node list.
    if (order.empty() && !roots.empty())
        source.fail("nodes");
    std::vector<int> emitted(nodes.size(), -1);
    for (size_t i = 0; i < order.size(); ++i)
        emitted[size_t(order[i])] = int(i);
    for (int file_index : order)
    {
        const Object object = nodes[size_t(file_index)];
        Outline::Node node;
        node.name = std::string(string_or(source, object, "name", "", ""));
        // Must be the same text as node_name gives in the node reader, or the outline would
        // announce other names than the read produces.
        if (node.name.empty())
            node.name = "nodes[" + std::to_string(file_index) + "]";
        if (file_parent[size_t(file_index)] >= 0)
            node.parent = emitted[size_t(file_parent[size_t(file_index)])];
        // The bound is half the range of size_t rather than the length of a list, so mesh and skin
        // are not compared with the outline's own meshes and skins.
        node.mesh = int(index_or_none(source, object, "mesh", ~size_t(0) >> 1, "meshes", ""));
        node.skin = int(index_or_none(source, object, "skin", ~size_t(0) >> 1, "skins", ""));
        outline.nodes.push_back(node);
    }
    for (Object skin : object_array(source, root, "skins", ""))
    {
        std::vector<int> joints;
        // Joints outside the scene are kept as -1 instead of being dropped, so positions in the
        // list still match the file's joint order. An index beyond the file's nodes becomes -1
        // too.
        for (uint64_t joint : uints(source, skin, "joints"))
            joints.push_back(joint < nodes.size() ? emitted[size_t(joint)] : -1);
        outline.skins.push_back(joints);
    }
    for (Object mesh : object_array(source, root, "meshes", ""))
    {
        Outline::Mesh counts;
        for (Object primitive : object_array(source, mesh, "primitives", ""))
        {
            ++counts.primitives;
            const std::optional<Object> attributes = object_member(source, primitive, "attributes", "");
            // Both attributes are needed; a primitive with only one of them counts as unweighted.
            if (attributes && member(*attributes, "JOINTS_0") && member(*attributes, "WEIGHTS_0"))
                ++counts.weighted;
        }
        outline.meshes.push_back(counts);
    }
    // Unnamed animations are kept as empty strings, so a clip's position stays the animation's
    // index.
    for (Object animation : object_array(source, root, "animations", ""))
        outline.clips.emplace_back(string_or(source, animation, "name", "", ""));
    for (Object buffer : object_array(source, root, "buffers", ""))
    {
        const std::string uri(string_or(source, buffer, "uri", "", ""));
        // Leaves out embedded data and buffers without a URI, so only references to other files
        // remain.
        if (!uri.empty() && uri.compare(0, 5, "data:") != 0)
            outline.buffers.push_back(uri);
    }
    return outline;
}

} // namespace

std::optional<Outline> read_gltf_outline(const std::string& path, uint64_t max_bytes)
{
    const std::optional<std::string> text = json_text(path, max_bytes);
    if (!text)
        return std::nullopt;
    try
    {
        // The parsed elements live in the parser's memory, so it must outlast the walk. The
        // outline copies its strings and can be returned after the parser is gone.
        simdjson::dom::parser parser;
        simdjson::dom::element document;
        if (parser.parse(text->data(), text->size()).get(document) != simdjson::SUCCESS)
            return std::nullopt;
        Object root;
        if (document.get_object().get(root) != simdjson::SUCCESS)
            return std::nullopt;
        return read_outline(Source(path, max_bytes), root);
    }
    catch (const SceneError&)
    {
        return std::nullopt;
    }
}

} // namespace gltf
