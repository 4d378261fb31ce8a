#pragma once
// Small glTF documents made by the tests: the binary data appended view by view, the JSON
// written around it, and the whole written as a .gltf (data URI or a file beside it) or a .glb.
#include "support/rawbytes.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace gltf_test
{

using quorv_test::base64;

template <typename T> std::string bytes_of(const std::vector<T>& values)
{
    std::string bytes(values.size() * sizeof(T), '\0');
    if (!values.empty())
        std::memcpy(&bytes[0], values.data(), bytes.size());
    return bytes;
}

// The accessors of one skinned triangle's primitive.
struct SkinnedTriangle
{
    int positions, indices, joints, weights;
};

class DocBuilder
{
public:
    // Appends bytes (padded to 4) as a new buffer view of buffer 0; its index.
    int view(const std::string& bytes, int stride = 0);
    // A raw buffer view or accessor object, as JSON; its index.
    int view_json(const std::string& json);
    int accessor_json(const std::string& json);
    // An accessor over a whole view; `extra` is more members (",\"normalized\":true").
    int accessor(int view, int component_type, int count, const char* type, const std::string& extra = "");
    // Values of floats into a new view and an accessor over them.
    int floats(const std::vector<float>& values, const char* type);
    // Joint indices, four unsigned bytes a vertex, into a new view and a VEC4 accessor over them.
    int joints(const std::vector<uint8_t>& values);
    // A triangle's three positions (VEC3), its indices 0 1 2, its joints (four a vertex) and
    // weights (VEC4), as new views and accessors in that order.
    SkinnedTriangle skinned_triangle(const std::vector<float>& positions, const std::vector<uint8_t>& joints,
                                     const std::vector<float>& weights);
    // A mesh of one primitive over those accessors, as a JSON object.
    static std::string mesh_json(const SkinnedTriangle& triangle);

    // A triangle mesh of three vertices (0,0,0), (1,0,0), (0,1,0), one node using it: the
    // minimal scene most tests start from. Its members are in the fields below.
    static DocBuilder triangle();

    // Members of the document, as JSON text ("" leaves a member out).
    std::string nodes, meshes, skins, animations, materials, scenes = "[{\"nodes\":[0]}]", extra;
    std::vector<std::string> extra_buffers; // buffers after buffer 0, as JSON objects

    const std::string& bin() const { return bin_; }
    // The document with buffer 0 at `uri` (a data URI of the bytes when "").
    std::string gltf(const std::string& uri = "") const;
    // The document as a .glb, buffer 0 in its BIN chunk.
    std::string glb() const;

private:
    std::string json(const std::string& buffer0) const;

    std::string bin_;
    std::vector<std::string> views_;
    std::vector<std::string> accessors_;
};

} // namespace gltf_test
