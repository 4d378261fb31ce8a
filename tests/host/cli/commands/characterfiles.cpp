/*
 * Builds glTF scenes by pasting JSON around fixed binary layouts. characters_bin lays out the
 * bytes and characters_gltf describes them with literal offsets, lengths and indices, so a change
 * to one needs the matching change in the other. write_characters puts both into one folder,
 * because the JSON names its buffer by a relative path. motion_gltf carries its bytes inside the
 * JSON as base64 and returns the text, leaving the writing to its caller.
 */
#include "characterfiles.h"

#include "support/headtriangle.h"
#include "support/rawbytes.h"

namespace cli_test
{
namespace
{

// Positions at 0, joints at 36, weights at 48, indices at 96, the first skin's inverse binds
// at 104 and the second's at 232.
std::string characters_bin()
{
    std::string bin = quorv_test::head_triangle_bin({1, 1, 1});
    // The offsets undo the joints' rest positions in the scene: the root at height 1 and HeroHead
    // at 1 + 0.5 give -1 and -1.5.
    quorv_test::append_inverse_binds(bin, 0, {-1.0f, -1.5f});
    // The second character stands at x = 2, with joints at heights 1, 1.25 and 1.5. The total is
    // now 104 + 2 * 64 + 3 * 64 = 424 bytes, the byteLength given in the JSON.
    quorv_test::append_inverse_binds(bin, -2, {-1.0f, -1.25f, -1.5f});
    return bin;
}

// The scene with both characters, their roots named `first` and `second`; with `second`
// empty, the first character alone.
std::string characters_gltf(const std::string& first, const std::string& second)
{
    // Nodes are referred to by their place in this list: 0 to 2 are Hero, its root and HeroHead,
    // and 3 to 6 the second character's. The names are pasted in unescaped, so they must not hold
    // quotes or backslashes.
    std::string nodes = R"({"name": "Hero", "mesh": 0, "skin": 0},
    {"name": ")" + first +
                        R"(", "translation": [0, 1, 0], "children": [2]},
    {"name": "HeroHead", "translation": [0, 0.5, 0]})";
    std::string skins = R"({"joints": [1, 2], "inverseBindMatrices": 4})";
    std::string roots = "[0, 1]";
    // Only nodes, skins and scene roots depend on `second`; the buffer, its views and the
    // accessors stay the same, with the second skin's matrices unused when it is empty.
    if (!second.empty())
    {
        // Mount draws the same mesh 0 as Hero; its skin makes the same joint numbers pick from
        // nodes 4, 5 and 6.
        nodes += R"(,
    {"name": "Mount", "mesh": 0, "skin": 1},
    {"name": ")" +
                 second + R"(", "translation": [2, 1, 0], "children": [5]},
    {"name": "Spine", "translation": [0, 0.25, 0], "children": [6]},
    {"name": "Head", "translation": [0, 0.25, 0]})";
        skins += R"(, {"joints": [4, 5, 6], "inverseBindMatrices": 5})";
        roots = "[0, 1, 3, 4]";
    }
    return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": )" + roots + R"(}],
  "nodes": [)" +
           nodes + R"(],
  "skins": [)" +
           skins + R"(],
  "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "JOINTS_0": 1, "WEIGHTS_0": 2}, "indices": 3}]}],
  "buffers": [{"byteLength": 424, "uri": "characters.bin"}],
  "bufferViews": [
    )" + std::string(quorv_test::kHeadTriangleViews) +
           R"(,
    {"buffer": 0, "byteOffset": 104, "byteLength": 128},
    {"buffer": 0, "byteOffset": 232, "byteLength": 192}],
  "accessors": [
    )" + std::string(quorv_test::kHeadTriangleAccessors) +
           R"(,
    {"bufferView": 4, "componentType": 5126, "count": 2, "type": "MAT4"},
    {"bufferView": 5, "componentType": 5126, "count": 3, "type": "MAT4"}]})";
}

} // namespace

std::string write_characters(const quorv_test::TempDir& dir, const std::string& first,
                             const std::string& second)
{
    quorv_test::write_file(dir.file("characters.bin"), characters_bin());
    const std::string path = dir.file("characters.gltf");
    quorv_test::write_file(path, characters_gltf(first, second));
    return path;
}

// `nodes` is the inside of a JSON array, and `turned` holds places in it. Node 0 is the scene's
// only root, so the others belong to the scene only as its descendants.
std::string motion_gltf(const std::string& nodes, const std::vector<int>& turned)
{
    std::string bin;
    quorv_test::append<float>(bin, {0, 1});
    // Quaternions in x, y, z, w order: no turn, then sin 45° and cos 45° in y and w, which is 90°
    // about Y. With the two times before them that makes 8 + 32 = 40 bytes, as the views below
    // state.
    quorv_test::append<float>(bin, {0, 0, 0, 1, 0, 0.70710678f, 0, 0.70710678f});
    std::string channels;
    for (int node : turned)
        channels += (channels.empty() ? "" : ", ") + std::string(R"({"sampler": 0, "target": {"node": )") +
                    std::to_string(node) + R"(, "path": "rotation"}})";
    return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
  "nodes": [)" +
           nodes + R"(],
  "animations": [{"name": "turn", "channels": [)" +
           channels + R"(], "samplers": [{"input": 0, "output": 1}]}],
  "buffers": [{"byteLength": 40, "uri": "data:application/octet-stream;base64,)" +
           quorv_test::base64(bin) + R"("}],
  "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 8}, {"buffer": 0, "byteOffset": 8, "byteLength": 32}],
  "accessors": [
    {"bufferView": 0, "componentType": 5126, "count": 2, "type": "SCALAR", "min": [0], "max": [1]},
    {"bufferView": 1, "componentType": 5126, "count": 2, "type": "VEC4"}]})";
}

} // namespace cli_test
