/*
 * Turns the buffers and accessors of a glTF document into memory that can be read by element and
 * component. view() looks up an accessor and its buffer view in the JSON, has buffer() fetch the
 * bytes, and sets the data pointer only once the last element is known to fit. That pointer leads
 * into loaded_, the cache buffer() fills on demand, so a view is good only as long as the
 * GltfBuffers it came from. floats() builds on view() and copies a float accessor into a packed
 * vector.
 */
#include "host/import/assimp/gltfbuffers.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace
{

// Characters outside the alphabet, '=' padding and line breaks among them, are skipped rather than
// refused. Fewer than eight bits left at the end are dropped: "TQ==" carries 12 bits, which give
// the byte 'M' and 4 spare bits.
std::string decode_base64(const std::string& text)
{
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (unsigned char c : text)
    {
        int value;
        if (c >= 'A' && c <= 'Z')
            value = c - 'A';
        else if (c >= 'a' && c <= 'z')
            value = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            value = c - '0' + 52;
        else if (c == '+')
            value = 62;
        else if (c == '/')
            value = 63;
        else
            continue;
        // Bits already written out are not cleared; they shift off the top of the unsigned value,
        // and the 0xFF mask keeps them out of the next byte.
        buffer = (buffer << 6) | unsigned(value);
        bits += 6;
        if (bits >= 8)
        {
            bits -= 8;
            out += char((buffer >> bits) & 0xFF);
        }
    }
    return out;
}

// A size of 0 marks an unknown type. view() refuses it, which is why component() can treat
// whatever its cases leave over as a float.
size_t component_size_of(int type)
{
    switch (type)
    {
    case 5120: // BYTE
    case 5121: // UNSIGNED_BYTE
        return 1;
    case 5122: // SHORT
    case 5123: // UNSIGNED_SHORT
        return 2;
    case 5125: // UNSIGNED_INT
    case 5126: // FLOAT
        return 4;
    default:
        return 0;
    }
}

size_t components_of(const std::string& type)
{
    static const std::map<std::string, size_t> counts = {{"SCALAR", 1}, {"VEC2", 2}, {"VEC3", 3}, {"VEC4", 4},
                                                         {"MAT2", 4},   {"MAT3", 9}, {"MAT4", 16}};
    auto it = counts.find(type);
    return it == counts.end() ? 0 : it->second;
}

// A non-negative integer member, or fallback when absent; false when present but not one.
bool size_member(const json& object, const char* key, size_t fallback, size_t& out)
{
    if (!object.contains(key))
    {
        out = fallback;
        return true;
    }
    // Only a number the JSON holds as an unsigned integer passes, so a parsed -1 or 4.0 is refused
    // before the conversion to size_t could change its value.
    if (!object[key].is_number_unsigned())
        return false;
    out = object[key].get<size_t>();
    return true;
}

} // namespace

// %XX escapes of a URI reference decoded.
std::string decode_uri(const std::string& uri)
{
    std::string out;
    for (size_t i = 0; i < uri.size(); ++i)
    {
        // Both digits must be present and hexadecimal, so stoi cannot throw; any other '%' is
        // copied as it stands. "%20" becomes one space, "50%" stays unchanged. The casts matter
        // because isxdigit is undefined for negative char values.
        if (uri[i] == '%' && i + 2 < uri.size() && std::isxdigit((unsigned char)uri[i + 1]) &&
            std::isxdigit((unsigned char)uri[i + 2]))
        {
            out += char(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
            i += 2;
        }
        else
            out += uri[i];
    }
    return out;
}

// Nothing is checked here: the view must come from a successful view() call, with i below count
// and c below components. A double holds every value of these types exactly, so callers can
// compare indices without rounding.
double AccessorView::component(size_t i, size_t c) const
{
    // With a stride of 16 and 4-byte components, component 1 of element 2 starts at byte 2 * 16 +
    // 1 * 4 = 36. Offsets come from the file and p may be unaligned, hence the memcpy below
    // instead of a cast.
    const unsigned char* p = data + i * stride + c * component_size;
    switch (component_type)
    {
    case 5120:
        return double(int8_t(p[0]));
    case 5121:
        return double(p[0]);
    case 5122:
    {
        int16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    case 5123:
    {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    case 5125:
    {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    default:
    {
        float v;
        std::memcpy(&v, p, 4);
        return v;
    }
    }
}

// The document is kept by reference and must outlive this object; path and bin are owned.
GltfBuffers::GltfBuffers(std::string path, const json& document, std::string bin)
    : path_(std::move(path)), document_(document), bin_(std::move(bin))
{
}

const std::string* GltfBuffers::buffer(size_t index)
{
    // A failed load is not remembered, so it is tried again on the next call.
    auto found = loaded_.find(index);
    if (found != loaded_.end())
        return &found->second;
    if (!document_.contains("buffers") || !document_["buffers"].is_array() ||
        index >= document_["buffers"].size())
        return nullptr;
    const json& buffer = document_["buffers"][index];
    if (!buffer.is_object())
        return nullptr;
    std::string bytes;
    if (!buffer.contains("uri"))
    {
        if (index != 0)
            return nullptr; // only the first buffer may be the BIN chunk
        bytes = bin_;
    }
    else if (!buffer["uri"].is_string())
        return nullptr;
    else
    {
        const std::string uri = buffer["uri"].get<std::string>();
        if (uri.rfind("data:", 0) == 0)
        {
            const size_t comma = uri.find(',');
            // The marker has to start before the comma, so a ";base64" inside the payload does not
            // count. Data URIs in any other encoding are refused.
            if (comma == std::string::npos || uri.rfind(";base64", comma) == std::string::npos)
                return nullptr;
            bytes = decode_base64(uri.substr(comma + 1));
        }
        else
        {
            std::ifstream in(fs::path(path_).parent_path() / decode_uri(uri), std::ios::binary);
            if (!in)
                return nullptr;
            std::ostringstream text;
            text << in.rdbuf();
            bytes = text.str();
        }
    }
    // Map elements stay where they are when others are added, so pointers handed out earlier
    // survive later loads.
    return &(loaded_[index] = std::move(bytes));
}

bool GltfBuffers::view(size_t index, AccessorView& out, std::string& why)
{
    const std::string name = "accessor " + std::to_string(index);
    if (!document_.contains("accessors") || !document_["accessors"].is_array() ||
        index >= document_["accessors"].size() || !document_["accessors"][index].is_object())
    {
        why = name + " does not exist";
        return false;
    }
    const json& a = document_["accessors"][index];
    out.component_type = a.value("componentType", 0);
    out.component_size = component_size_of(out.component_type);
    out.components =
        a.contains("type") && a["type"].is_string() ? components_of(a["type"].get<std::string>()) : 0;
    size_t view_index = 0;
    size_t offset = 0;
    // bufferView needs its own contains() test, since size_member() would take a missing one as
    // view 0. The count of at least 1 is what lets the range check below compute count - 1.
    if (!out.component_size || !out.components || !size_member(a, "count", 0, out.count) || out.count == 0 ||
        !size_member(a, "byteOffset", 0, offset) || !a.contains("bufferView") ||
        !size_member(a, "bufferView", 0, view_index))
    {
        why = name + " is malformed (component type, type, count or buffer view)";
        return false;
    }
    if (!document_.contains("bufferViews") || !document_["bufferViews"].is_array() ||
        view_index >= document_["bufferViews"].size() || !document_["bufferViews"][view_index].is_object())
    {
        why = name + " names buffer view " + std::to_string(view_index) + ", which does not exist";
        return false;
    }
    const json& view = document_["bufferViews"][view_index];
    size_t buffer_index = 0;
    size_t view_offset = 0;
    size_t view_length = 0;
    const size_t element = out.components * out.component_size;
    // A missing byteStride means packed elements: three floats give 3 * 4 = 12 bytes. A missing
    // byteLength becomes 0, which no element fits, so the range check refuses it.
    if (!size_member(view, "buffer", 0, buffer_index) || !size_member(view, "byteOffset", 0, view_offset) ||
        !size_member(view, "byteLength", 0, view_length) ||
        !size_member(view, "byteStride", element, out.stride))
    {
        why = "buffer view " + std::to_string(view_index) + " is malformed";
        return false;
    }
    const std::string* bytes = buffer(buffer_index);
    if (!bytes)
    {
        why = "buffer " + std::to_string(buffer_index) + " cannot be read";
        return false;
    }
    // Every size is checked against the buffer before any sum or product of them.
    const size_t size = bytes->size();
    // Subtracting only after view_offset is known to be within size keeps the difference from
    // wrapping, where view_offset + view_length could overflow.
    if (view_offset > size || view_length > size - view_offset)
    {
        why = "buffer view " + std::to_string(view_index) + " runs past the end of buffer " +
              std::to_string(buffer_index) + " (" + std::to_string(size) + " bytes)";
        return false;
    }
    // The order matters: a stride of at least one element rules out division by zero, and the
    // bound on count keeps the product within view_length. The last element needs no padding after
    // it, so 3 elements of 12 bytes at stride 16 take 2 * 16 + 12 = 44 bytes, not 48.
    if (out.stride < element || (out.stride > view_length && out.count > 1) || offset > view_length ||
        out.count > view_length / out.stride + 1 ||
        (out.count - 1) * out.stride + element > view_length - offset)
    {
        why = name + " runs past the end of buffer view " + std::to_string(view_index);
        return false;
    }
    out.data = reinterpret_cast<const unsigned char*>(bytes->data()) + view_offset + offset;
    return true;
}

bool GltfBuffers::floats(size_t accessor, size_t width, std::vector<float>& out, size_t& count)
{
    AccessorView view;
    std::string why;
    // The reason is dropped, and out and count are left untouched on failure.
    if (!this->view(accessor, view, why) || view.component_type != 5126 || view.components != width)
        return false;
    count = view.count;
    out.resize(count * width);
    // Copying element by element removes the stride: at stride 16 and width 3, element 2 is read
    // from byte 32 and lands at out[6].
    for (size_t i = 0; i < count; ++i)
        std::memcpy(&out[i * width], view.data + i * view.stride, width * 4);
    return true;
}
