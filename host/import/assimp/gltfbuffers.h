#pragma once
// The bytes behind a glTF document: its buffers (the BIN chunk of a .glb, embedded data URIs,
// files beside the scene) and views of its accessors, every size checked against the bytes
// that are really there.
#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

// %XX escapes of a URI reference decoded.
std::string decode_uri(const std::string& uri);

// The elements of one accessor: count elements of components components of component_size
// bytes each, stride bytes apart from data.
struct AccessorView
{
    const unsigned char* data = nullptr;
    size_t count = 0;
    size_t stride = 0;
    size_t components = 0;
    size_t component_size = 0;
    int component_type = 0;

    // Component c of element i as a number (normalisation not applied).
    double component(size_t i, size_t c) const;
};

class GltfBuffers
{
public:
    // bin: the BIN chunk of a .glb ("" for a .gltf). External files must have been checked
    // to lie in the scene's folder.
    GltfBuffers(std::string path, const nlohmann::json& document, std::string bin);

    // The bytes of buffer index, or null when it cannot be had (a bad data URI, no BIN chunk,
    // an unreadable file).
    const std::string* buffer(size_t index);

    // A view of accessor index (no sparse storage); false with why set when the accessor or
    // its buffer view does not fit the bytes there are.
    bool view(size_t index, AccessorView& out, std::string& why);

    // count elements of width floats from a float accessor; false when it is not one or does
    // not fit.
    bool floats(size_t accessor, size_t width, std::vector<float>& out, size_t& count);

private:
    std::string path_;
    const nlohmann::json& document_;
    std::string bin_;
    std::map<size_t, std::string> loaded_;
};
