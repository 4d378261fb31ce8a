/*
 * Writes the triangle's bytes and, separately, the JSON that locates them, so a change to the size
 * or order of a field here must be made in the view offsets too.
 */
#include "support/headtriangle.h"

#include "support/rawbytes.h"

namespace quorv_test
{

std::string head_triangle_bin(std::array<uint8_t, 3> joints)
{
    std::string bin;
    append<float>(bin, {0, 1.5f, 0, 0.1f, 1.5f, 0, 0, 1.6f, 0});
    append<uint8_t>(bin, {joints[0], 0, 0, 0, joints[1], 0, 0, 0, joints[2], 0, 0, 0});
    append<float>(bin, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
    append<uint16_t>(bin, {0, 1, 2, 0}); // the last index pads the view to 8 bytes
    return bin;
}

// x and y go unnegated into the translation of a column-major matrix, its last four values, so a
// joint at height 1.5 needs y = -1.5 to be undone.
void append_inverse_binds(std::string& bin, float x, std::initializer_list<float> ys)
{
    for (float y : ys)
        append<float>(bin, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, 0, 1});
}

const char* const kHeadTriangleViews = R"({"buffer": 0, "byteOffset": 0, "byteLength": 36},
    {"buffer": 0, "byteOffset": 36, "byteLength": 12},
    {"buffer": 0, "byteOffset": 48, "byteLength": 48},
    {"buffer": 0, "byteOffset": 96, "byteLength": 6})";

const char* const kHeadTriangleAccessors =
    R"({"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 1.5, 0], "max": [0.1, 1.6, 0]},
    {"bufferView": 1, "componentType": 5121, "count": 3, "type": "VEC4"},
    {"bufferView": 2, "componentType": 5126, "count": 3, "type": "VEC4"},
    {"bufferView": 3, "componentType": 5123, "count": 3, "type": "SCALAR"})";

} // namespace quorv_test
