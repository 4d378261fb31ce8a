#pragma once
// The bytes behind a glTF document: its buffers (the BIN chunk of a .glb, base64 data URIs,
// files beside the scene) and its buffer views, each loaded on first use and checked once
// against the bytes that are really there. A buffer no used view needs is never read: that is
// how a buffer that is only EXT_meshopt_compression's fallback stays untouched.
#include "host/import/gltf/glbcontainer.h"
#include "host/import/gltf/gltffile.h"

#include <optional>
#include <vector>

namespace gltf
{

// %XX escapes decoded; throws SceneError for a broken escape.
std::string percent_decode(const Source& source, std::string_view uri, const std::string& where);

// Standard base64 (RFC 4648, '=' padding optional); false for any other character.
bool decode_base64(std::string_view text, std::vector<unsigned char>& out);

struct ViewBytes
{
    Bytes bytes;
    uint64_t stride = 0; // 0: tightly packed
};

class GltfBinary
{
public:
    // bin: the BIN chunk of a .glb (data == nullptr for a .gltf). folder: where external buffers
    // may be read from, resolved to a real path; "" refuses every external buffer.
    GltfBinary(const Source& source, Object root, Bytes bin, std::string folder);

    size_t view_count() const { return views_.size(); }

    // The bytes of buffer view index (decoded where the view is compressed).
    ViewBytes view(size_t index);

    // The external files read so far, by their real paths.
    const std::vector<std::string>& files_read() const { return files_read_; }

private:
    struct Buffer
    {
        bool loaded = false;
        Bytes bytes;
        std::vector<unsigned char> decoded; // a data URI's bytes
        FileBytes file;                     // an external file's bytes
    };
    struct View
    {
        bool loaded = false;
        ViewBytes result;
        std::vector<unsigned char> decoded; // an EXT_meshopt_compression view's bytes
    };

    Bytes buffer(size_t index);
    void load_buffer(size_t index, Buffer& buffer);
    void load_external(size_t index, std::string_view uri, Buffer& buffer);
    // The real path of an external buffer's file; refuses one outside the folder or missing.
    std::string resolve_external(size_t index, std::string_view uri) const;
    Bytes slice(size_t buffer_index, Object object, const std::string& where);
    void load_view(size_t index, View& view);

    const Source& source_;
    Bytes bin_;
    std::string folder_;
    std::vector<Object> buffer_objects_;
    std::vector<Object> view_objects_;
    std::vector<std::string> files_read_;
    std::vector<Buffer> buffers_;
    std::vector<View> views_;
};

} // namespace gltf
