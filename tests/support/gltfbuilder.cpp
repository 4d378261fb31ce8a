/*
 * Assembles a glTF 2.0 document from text fragments and one growing byte string, without a JSON
 * library. view() and the helpers built on it append bytes and record a buffer view, then an
 * accessor that names it; the index each returns is what later JSON refers to, so data goes in
 * before the text that uses it. The public string fields are copied into the output as written.
 * gltf() and glb() differ in how they describe buffer 0 and where its bytes go; both leave the
 * rest to json(), and neither changes the builder.
 */
#include "support/gltfbuilder.h"

namespace gltf_test
{

int DocBuilder::view(const std::string& bytes, int stride)
{
    const size_t offset = bin_.size();
    bin_ += bytes;
    // Padding keeps the next view's offset a multiple of 4, as float accessors need: 6 bytes of
    // indices grow the buffer by 8. The byteLength below still comes from bytes.size(), so the
    // view itself stays 6 long.
    bin_.resize((bin_.size() + 3) & ~size_t(3), '\0');
    std::string json = "{\"buffer\":0,\"byteOffset\":" + std::to_string(offset) +
                       ",\"byteLength\":" + std::to_string(bytes.size());
    if (stride != 0)
        json += ",\"byteStride\":" + std::to_string(stride);
    return view_json(json + "}");
}

int DocBuilder::view_json(const std::string& json)
{
    views_.push_back(json);
    return int(views_.size() - 1);
}

int DocBuilder::accessor_json(const std::string& json)
{
    accessors_.push_back(json);
    return int(accessors_.size() - 1);
}

int DocBuilder::accessor(int view, int component_type, int count, const char* type, const std::string& extra)
{
    return accessor_json("{\"bufferView\":" + std::to_string(view) +
                         ",\"componentType\":" + std::to_string(component_type) +
                         ",\"count\":" + std::to_string(count) + ",\"type\":\"" + type + "\"" + extra + "}");
}

int DocBuilder::floats(const std::vector<float>& values, const char* type)
{
    // Components per element. The type must be SCALAR, MAT4 or VECn, whose fourth character is its
    // digit: nine floats as VEC3 give 9 / 3 = 3 elements.
    const int width = std::string(type) == "SCALAR" ? 1 : std::string(type) == "MAT4" ? 16 : type[3] - '0';
    return accessor(view(bytes_of(values)), 5126, int(values.size()) / width, type);
}

int DocBuilder::joints(const std::vector<uint8_t>& values)
{
    return accessor(view(bytes_of(values)), 5121, int(values.size() / 4), "VEC4");
}

SkinnedTriangle DocBuilder::skinned_triangle(const std::vector<float>& positions,
                                             const std::vector<uint8_t>& joint_values,
                                             const std::vector<float>& weights)
{
    SkinnedTriangle t;
    t.positions = floats(positions, "VEC3");
    t.indices = accessor(view(bytes_of<uint16_t>({0, 1, 2})), 5123, 3, "SCALAR");
    t.joints = joints(joint_values);
    t.weights = floats(weights, "VEC4");
    return t;
}

std::string DocBuilder::mesh_json(const SkinnedTriangle& t)
{
    return "{\"primitives\":[{\"attributes\":{\"POSITION\":" + std::to_string(t.positions) +
           ",\"JOINTS_0\":" + std::to_string(t.joints) + ",\"WEIGHTS_0\":" + std::to_string(t.weights) +
           "},\"indices\":" + std::to_string(t.indices) + "}]}";
}

DocBuilder DocBuilder::triangle()
{
    DocBuilder doc;
    const int positions = doc.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
    const int indices = doc.accessor(doc.view(bytes_of<uint16_t>({0, 1, 2})), 5123, 3, "SCALAR");
    doc.meshes = "[{\"primitives\":[{\"attributes\":{\"POSITION\":" + std::to_string(positions) +
                 "},\"indices\":" + std::to_string(indices) + "}]}]";
    doc.nodes = "[{\"mesh\":0}]";
    return doc;
}

std::string DocBuilder::json(const std::string& buffer0) const
{
    std::string text = "{\"asset\":{\"version\":\"2.0\"}";
    const auto list = [&](const char* name, const std::vector<std::string>& entries)
    {
        // glTF allows no empty top-level arrays, so a list without entries leaves its member out.
        if (entries.empty())
            return;
        text += std::string(",\"") + name + "\":[";
        for (size_t i = 0; i < entries.size(); ++i)
            text += (i == 0 ? "" : ",") + entries[i];
        text += "]";
    };
    const auto member = [&](const char* name, const std::string& value)
    {
        if (!value.empty())
            text += std::string(",\"") + name + "\":" + value;
    };
    std::vector<std::string> buffers = {buffer0};
    buffers.insert(buffers.end(), extra_buffers.begin(), extra_buffers.end());
    // With extra buffers, buffer 0 stays listed even when it holds no bytes, so that the extras
    // keep their indices from 1.
    list("buffers", bin_.empty() && extra_buffers.empty() ? std::vector<std::string>() : buffers);
    list("bufferViews", views_);
    list("accessors", accessors_);
    member("scenes", scenes);
    member("nodes", nodes);
    member("meshes", meshes);
    member("skins", skins);
    member("animations", animations);
    member("materials", materials);
    return text + extra + "}";
}

std::string DocBuilder::gltf(const std::string& uri) const
{
    const std::string where = uri.empty() ? "data:application/octet-stream;base64," + base64(bin_) : uri;
    return json("{\"uri\":\"" + where + "\",\"byteLength\":" + std::to_string(bin_.size()) + "}");
}

std::string DocBuilder::glb() const
{
    std::string text = json("{\"byteLength\":" + std::to_string(bin_.size()) + "}");
    // A GLB chunk's length must be a multiple of 4; spaces are padding that a JSON parser skips.
    text.resize((text.size() + 3) & ~size_t(3), ' ');
    const auto u32 = [](uint32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); };
    // 12 bytes of file header, then 8 of chunk header before each chunk's data: 100 bytes of JSON
    // and 44 of binary give 12 + 8 + 100 + 8 + 44 = 172.
    const uint32_t total = uint32_t(12 + 8 + text.size() + (bin_.empty() ? 0 : 8 + bin_.size()));
    std::string out = "glTF" + u32(2) + u32(total) + u32(uint32_t(text.size())) + "JSON" + text;
    // The explicit length 4 keeps the zero byte that completes the chunk type.
    if (!bin_.empty())
        out += u32(uint32_t(bin_.size())) + std::string("BIN\0", 4) + bin_;
    return out;
}

} // namespace gltf_test
