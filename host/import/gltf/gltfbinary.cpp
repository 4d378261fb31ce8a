/*
 * Supplies the bytes behind buffers and buffer views, from the BIN chunk, a base64 data URI or a
 * file in the scene's folder. The constructor resolves the external file names but reads nothing;
 * buffers and views are loaded on first request and kept. A view is a slice of its buffer, or its
 * own decoded copy when it is meshopt-compressed. The spans handed out own nothing, so this object
 * and the BIN bytes must outlive them.
 */
#include "host/import/gltf/gltfbinary.h"

#include "host/import/gltf/meshoptdecode.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace gltf
{
namespace
{

// Has the top bit set, which no valid value (0 to 63) has; decode_base64() finds bad characters by
// that bit.
constexpr unsigned char kNotBase64 = 0xFF;

constexpr std::array<unsigned char, 256> make_base64_table()
{
    std::array<unsigned char, 256> table{};
    for (unsigned char& entry : table)
        entry = kNotBase64;
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (unsigned char value = 0; value < 64; ++value)
        table[static_cast<unsigned char>(alphabet[value])] = value;
    return table;
}

constexpr std::array<unsigned char, 256> kBase64 = make_base64_table();

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// True for a URI that names a scheme ("file:", "http:") rather than a relative path.
bool has_scheme(std::string_view uri)
{
    const size_t colon = uri.find(':');
    // Only a colon ahead of the first slash marks a scheme: "file:x" has one, "a/b:c" does not.
    // With no slash at all, find() gives npos, which is greater than any position.
    return colon != std::string_view::npos && uri.find('/') > colon;
}

} // namespace

// Undoes %-escapes: "my%20mesh.bin" becomes "my mesh.bin". The result may hold any byte, zero and
// slashes included, so callers have to check the decoded text.
std::string percent_decode(const Source& source, std::string_view uri, const std::string& where)
{
    std::string decoded;
    decoded.reserve(uri.size());
    for (size_t i = 0; i < uri.size(); ++i)
    {
        if (uri[i] != '%')
        {
            decoded += uri[i];
            continue;
        }
        // Both digits must lie inside the text, so "%2" at the end fails. A bad first digit makes
        // low negative as well, and the one test below covers both.
        const int high = i + 2 < uri.size() ? hex_value(uri[i + 1]) : -1;
        const int low = high >= 0 ? hex_value(uri[i + 2]) : -1;
        if (low < 0)
            source.fail(where + ": '" + std::string(uri) + "' has a broken %-escape");
        decoded += char(high * 16 + low);
        i += 2;
    }
    return decoded;
}

// Decodes into out and returns false for bad input, in which case out may hold meaningless bytes.
// Padding is stripped first, so text with or without it is accepted.
bool decode_base64(std::string_view text, std::vector<unsigned char>& out)
{
    while (!text.empty() && text.back() == '=')
        text.remove_suffix(1);
    const size_t whole = text.size() / 4;
    const size_t rest = text.size() % 4;
    // One character left over carries only 6 bits, too few for a byte.
    if (rest == 1)
        return false;
    // A rest of 2 characters adds 1 byte and a rest of 3 adds 2. "TWE=" is stripped to "TWE", with
    // no whole group and a rest of 3, and gives the 2 bytes "Ma".
    out.resize(whole * 3 + (rest == 0 ? 0 : rest - 1));
    const unsigned char* in = reinterpret_cast<const unsigned char*>(text.data());
    unsigned char* to = out.data();
    unsigned char bad = 0;
    for (size_t group = 0; group < whole; ++group, in += 4, to += 3)
    {
        const uint32_t a = kBase64[in[0]], b = kBase64[in[1]], c = kBase64[in[2]], d = kBase64[in[3]];
        // Faults are collected and tested once at the end instead of branching for each group.
        bad |= (a | b | c | d) & 0x80;
        const uint32_t bits = a << 18 | b << 12 | c << 6 | d;
        to[0] = static_cast<unsigned char>(bits >> 16);
        to[1] = static_cast<unsigned char>(bits >> 8);
        to[2] = static_cast<unsigned char>(bits);
    }
    if (rest != 0)
    {
        uint32_t bits = 0;
        for (size_t i = 0; i < 4; ++i)
        {
            // Missing characters count as zero bits, so the rest is shifted like a full group and
            // its bytes come from the same positions.
            const uint32_t value = i < rest ? kBase64[in[i]] : 0;
            bad |= value & 0x80;
            bits = bits << 6 | (value & 0x3F);
        }
        to[0] = static_cast<unsigned char>(bits >> 16);
        if (rest == 3)
            to[1] = static_cast<unsigned char>(bits >> 8);
    }
    return bad == 0;
}

GltfBinary::GltfBinary(const Source& source, Object root, Bytes bin, std::string folder)
    : source_(source), bin_(bin), folder_(std::move(folder)),
      buffer_objects_(object_array(source, root, "buffers", "")),
      view_objects_(object_array(source, root, "bufferViews", "")), buffers_(buffer_objects_.size()),
      views_(view_objects_.size())
{
    // Every external file a document names is checked at once, used or not: a document that
    // points outside its folder, or at a file that is not there, is refused as a whole.
    for (size_t i = 0; i < buffer_objects_.size(); ++i)
    {
        const std::string where = "buffers[" + std::to_string(i) + "]";
        const std::string_view uri = string_or(source_, buffer_objects_[i], "uri", "", where);
        // Called for its checks alone; the path it returns is dropped and worked out again when
        // the buffer is loaded.
        if (!uri.empty() && uri.substr(0, 5) != "data:")
            resolve_external(i, uri);
    }
}

// The flag is set only after loading succeeds, so a buffer whose loading threw is not taken for a
// loaded one.
Bytes GltfBinary::buffer(size_t index)
{
    Buffer& buffer = buffers_[index];
    if (!buffer.loaded)
    {
        load_buffer(index, buffer);
        buffer.loaded = true;
    }
    return buffer.bytes;
}

void GltfBinary::load_buffer(size_t index, Buffer& buffer)
{
    const Object object = buffer_objects_[index];
    const std::string where = "buffers[" + std::to_string(index) + "]";
    const uint64_t length = required_uint(source_, object, "byteLength", where);
    const std::optional<Object> extensions = object_member(source_, object, "extensions", where);
    const std::optional<Object> meshopt =
        extensions ? object_member(source_, *extensions, "EXT_meshopt_compression", where + ".extensions")
                   : std::nullopt;
    if (meshopt && bool_or(source_, *meshopt, "fallback", false, where))
        source_.fail(where +
                     ": is only the fallback of compressed views and holds no data, yet a view that is "
                     "not compressed reads it");

    // Looks for the member itself, since only a buffer with no uri at all may stand for the BIN
    // chunk; an empty uri goes on to the external path and is refused there.
    const std::optional<Element> uri_member = member(object, "uri");
    if (!uri_member)
    {
        if (bin_.data == nullptr || index != 0)
            source_.fail(where + ": has no uri" +
                         (bin_.data == nullptr ? "" : " and only buffer 0 is the BIN chunk"));
        buffer.bytes = bin_;
    }
    else
    {
        const std::string_view uri = string_or(source_, object, "uri", "", where);
        if (uri.substr(0, 5) == "data:")
        {
            const size_t comma = uri.find(',');
            if (comma == std::string_view::npos ||
                uri.substr(0, comma).find(";base64") == std::string_view::npos)
                source_.fail(where + ".uri: a data URI that is not base64 is not supported");
            if (!decode_base64(uri.substr(comma + 1), buffer.decoded))
                source_.fail(where + ".uri: the data URI is not valid base64");
            buffer.bytes = Bytes{buffer.decoded.data(), buffer.decoded.size()};
        }
        else
            load_external(index, uri, buffer);
    }
    // The source may hold more than byteLength, such as padding at the end of a BIN chunk, and is
    // cut to it below, so slices cannot reach the surplus.
    if (buffer.bytes.size < length)
        source_.fail(where + ": byteLength is " + std::to_string(length) + " but only " +
                     std::to_string(buffer.bytes.size) + " bytes are there");
    buffer.bytes.size = size_t(length);
}

// Turns a uri into the real path of an existing file under the scene's folder, or throws. The text
// is checked first, then the resolved path, because ".." and symbolic links show where they lead
// only once resolved.
std::string GltfBinary::resolve_external(size_t index, std::string_view uri) const
{
    const std::string where = "buffers[" + std::to_string(index) + "].uri";
    const std::string quoted = std::string(1, '\'').append(uri).append(1, '\'');
    if (folder_.empty())
        source_.fail(where + ": the external file " + quoted + " cannot be read here");
    // Decoded before the checks, so that an escaped character counts as what it stands for:
    // "%2Fdata.bin" is seen as "/data.bin" and refused. A zero byte is refused too, since c_str()
    // would end the path there.
    const std::string relative = percent_decode(source_, uri, where);
    if (relative.empty() || relative[0] == '/' || has_scheme(relative) ||
        relative.find('\0') != std::string::npos)
        source_.fail(where + ": " + quoted + " lies outside the scene's folder");

    const std::string joined = folder_ + "/" + relative;
    char resolved[PATH_MAX];
    // realpath() also fails for a file that does not exist, which is how a missing file is noticed
    // here.
    if (::realpath(joined.c_str(), resolved) == nullptr)
    {
        const bool missing = errno == ENOENT;
        source_.fail(where + ": " + quoted + (missing ? " is missing" : " cannot be resolved"));
    }
    const std::string real(resolved);
    // The slash at the end keeps a sibling from matching: "/a/scene2/x" starts with "/a/scene" but
    // not with "/a/scene/". The comparison is textual, so folder_ has to be a resolved path
    // itself, or files inside it would be refused.
    const std::string prefix = folder_.back() == '/' ? folder_ : folder_ + "/";
    if (real.size() <= prefix.size() || real.compare(0, prefix.size(), prefix) != 0)
        source_.fail(where + ": " + quoted + " lies outside the scene's folder");
    return real;
}

void GltfBinary::load_external(size_t index, std::string_view uri, Buffer& buffer)
{
    const std::string where = "buffers[" + std::to_string(index) + "].uri";
    const std::string real = resolve_external(index, uri);
    // Opens the resolved path that was checked, not the uri; the uri serves only for messages.
    buffer.file = read_whole_file(source_, real, where + " '" + std::string(uri) + "'", 0);
    files_read_.push_back(real);
    // Many buffers may name one large file: what is read counts against the limit for the scene.
    source_.take_in(buffer.file.size);
    source_.charge(buffer.file.size, where + " '" + std::string(uri) + "'");
    buffer.bytes = Bytes{buffer.file.data.get(), buffer.file.size};
}

Bytes GltfBinary::slice(size_t buffer_index, Object object, const std::string& where)
{
    const uint64_t offset = uint_or(source_, object, "byteOffset", 0, where);
    const uint64_t length = required_uint(source_, object, "byteLength", where);
    const Bytes bytes = buffer(buffer_index);
    // Compared by subtraction, as offset + length could overflow. In a buffer of 12 bytes, offset
    // 8 leaves 4, so a length of 8 is refused.
    if (offset > bytes.size || length > bytes.size - offset)
        source_.fail(where + ": " + std::to_string(length) + " bytes at offset " + std::to_string(offset) +
                     " run past the end of buffer " + std::to_string(buffer_index) + " (" +
                     std::to_string(bytes.size) + " bytes)");
    return Bytes{bytes.data + offset, size_t(length)};
}

ViewBytes GltfBinary::view(size_t index)
{
    View& view = views_[index];
    if (!view.loaded)
    {
        load_view(index, view);
        view.loaded = true;
    }
    return view.result;
}

void GltfBinary::load_view(size_t index, View& view)
{
    const Object object = view_objects_[index];
    const std::string where = "bufferViews[" + std::to_string(index) + "]";
    view.result.stride = uint_or(source_, object, "byteStride", 0, where);
    // 0 means that no stride was given and is let through; the accessor then uses its element
    // size.
    if (view.result.stride != 0 && (view.result.stride < 4 || view.result.stride > 252))
        source_.fail(where + ": byteStride " + std::to_string(view.result.stride) + " is outside 4..252");
    const size_t buffer_index = required_index(source_, object, "buffer", buffers_.size(), "buffers", where);

    const std::optional<Object> extensions = object_member(source_, object, "extensions", where);
    const std::string meshopt_where = where + ".extensions.EXT_meshopt_compression";
    const std::optional<Object> meshopt =
        extensions ? object_member(source_, *extensions, "EXT_meshopt_compression", where + ".extensions")
                   : std::nullopt;
    if (!meshopt)
    {
        // Shares the buffer's memory, so plain views cost no copy.
        view.result.bytes = slice(buffer_index, object, where);
        return;
    }
    // The compressed bytes live in the extension's buffer; the view's own buffer is the
    // fallback for readers without the extension and is not read.
    const MeshoptView parameters = read_meshopt_view(source_, *meshopt, meshopt_where);
    const size_t source_buffer =
        required_index(source_, *meshopt, "buffer", buffers_.size(), "buffers", meshopt_where);
    // The view keeps the decoded bytes, and the result below points into them. The slice loads
    // only the extension's buffer, so one marked as a fallback is never requested for this view.
    view.decoded =
        decode_meshopt(source_, parameters, slice(source_buffer, *meshopt, meshopt_where), meshopt_where);
    const uint64_t length = required_uint(source_, object, "byteLength", where);
    // byteLength may be less than what was decoded, and the result is then cut to it; more would
    // let accessors read past the decoded bytes.
    if (length > view.decoded.size())
        source_.fail(where + ": byteLength " + std::to_string(length) + " is more than the " +
                     std::to_string(view.decoded.size()) + " bytes it decodes to");
    view.result.bytes = Bytes{view.decoded.data(), size_t(length)};
}

} // namespace gltf
