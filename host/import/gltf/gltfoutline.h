#pragma once
// A glTF file's outline: what its JSON says of the files an export makes of it (the node tree,
// the skins, which primitives carry weights, the clips' names, the buffers' files), read from
// the JSON alone: a .glb's JSON chunk (its binary chunk is never read), a .gltf's text without
// its buffers. For a build that asks which files an export will write before it runs.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gltf
{

struct Outline
{
    struct Node
    {
        std::string name; // as the reader names it ("nodes[3]" for an unnamed node)
        int parent = -1;  // in this list
        int mesh = -1;
        int skin = -1;
    };
    std::vector<Node> nodes;             // the reader's order: the scene's tree, depth first
    std::vector<std::vector<int>> skins; // each skin's joints, as entries of `nodes` (-1: outside the scene)
    struct Mesh
    {
        size_t primitives = 0;
        size_t weighted = 0; // primitives with JOINTS_0 and WEIGHTS_0
    };
    std::vector<Mesh> meshes;
    std::vector<std::string> clips;   // each animation's name, in order
    std::vector<std::string> buffers; // the buffers' file names (URIs that are not data:), as written
    size_t nodes_in_file = 0;         // every node of the file, the scene's or not
};

// Null when the JSON cannot be read as a glTF document (the whole read says why).
std::optional<Outline> read_gltf_outline(const std::string& path, uint64_t max_bytes);

} // namespace gltf
