/*
 * Builds one binary buffer and the glTF text that describes it by fixed offsets, so the two must
 * change together. The text either embeds the bytes or names a URI for them; a caller that passes
 * a URI has to put split_characters_bin() there itself. The triangles share one set of weights and
 * one set of indices, and differ in positions and joints.
 */
#include "support/splitcharacters.h"

#include "support/headtriangle.h"
#include "support/rawbytes.h"

#include <utility>

namespace quorv_test
{

std::string split_characters_bin()
{
    std::string bin;
    append<float>(bin, {0, 1.5f, 0, 0.1f, 1.5f, 0, 0, 1.6f, 0});
    append<float>(bin, {2, 1.5f, 0, 2.1f, 1.5f, 0, 2, 1.6f, 0});
    append<uint8_t>(bin, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
    append<uint8_t>(bin, {3, 0, 0, 0, 3, 0, 0, 0, 3, 0, 0, 0});
    append<float>(bin, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
    // The fourth index is padding: it ends the indices at 152 rather than 150, which keeps the
    // float matrices after them aligned to 4.
    append<uint16_t>(bin, {0, 1, 2, 0});
    // One matrix per skin joint, in the order of the skin's list. Each negates a joint's world
    // position: the hips stand at y = 1 and the head at 1 + 0.5 = 1.5, with the second pair at x =
    // 2.
    append_inverse_binds(bin, 0, {-1.0f, -1.5f});
    append_inverse_binds(bin, -2, {-1.0f, -1.5f});
    return bin;
}

std::string split_characters_gltf(const std::string& uri, bool prop)
{
    const std::string where =
        uri.empty() ? "data:application/octet-stream;base64," + base64(split_characters_bin()) : uri;
    // The prop flag is used twice and both uses must agree: HipsA lists child 5 only when a sixth
    // node is appended to the array.
    return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0, 1, 3]}],
  "nodes": [{"name": "Body", "mesh": 0, "skin": 0},
    {"name": "HipsA", "translation": [0, 1, 0], "children": )" +
           std::string(prop ? "[2, 5]" : "[2]") + R"(},
    {"name": "HeadA", "translation": [0, 0.5, 0]},
    {"name": "HipsB", "translation": [2, 1, 0], "children": [4]},
    {"name": "HeadB", "translation": [0, 0.5, 0]})" +
           std::string(prop ? R"(,
    {"name": "Prop", "mesh": 0})"
                            : "") +
           R"(],
  "skins": [{"joints": [1, 2, 3, 4], "inverseBindMatrices": 6}],
  "meshes": [{"primitives": [
    {"attributes": {"POSITION": 0, "JOINTS_0": 2, "WEIGHTS_0": 4}, "indices": 5},
    {"attributes": {"POSITION": 1, "JOINTS_0": 3, "WEIGHTS_0": 4}, "indices": 5}]}],
  "buffers": [{"byteLength": 408, "uri": ")" +
           where + R"("}],
  "bufferViews": [
    {"buffer": 0, "byteOffset": 0, "byteLength": 36},
    {"buffer": 0, "byteOffset": 36, "byteLength": 36},
    {"buffer": 0, "byteOffset": 72, "byteLength": 12},
    {"buffer": 0, "byteOffset": 84, "byteLength": 12},
    {"buffer": 0, "byteOffset": 96, "byteLength": 48},
    {"buffer": 0, "byteOffset": 144, "byteLength": 6},
    {"buffer": 0, "byteOffset": 152, "byteLength": 256}],
  "accessors": [
    {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 1.5, 0], "max": [0.1, 1.6, 0]},
    {"bufferView": 1, "componentType": 5126, "count": 3, "type": "VEC3", "min": [2, 1.5, 0], "max": [2.1, 1.6, 0]},
    {"bufferView": 2, "componentType": 5121, "count": 3, "type": "VEC4"},
    {"bufferView": 3, "componentType": 5121, "count": 3, "type": "VEC4"},
    {"bufferView": 4, "componentType": 5126, "count": 3, "type": "VEC4"},
    {"bufferView": 5, "componentType": 5123, "count": 3, "type": "SCALAR"},
    {"bufferView": 6, "componentType": 5126, "count": 4, "type": "MAT4"}]})";
}

} // namespace quorv_test
